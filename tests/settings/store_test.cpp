/*
 * Checks that settings survive restarts, damaged files, a change of firmware, failed saves and
 * requests that overlap. The tests change the active profile, save it through a background task
 * and call Restart, which wipes the profile in memory so that what is read afterwards comes from
 * the files in a temporary folder. AwaitSaves has to come between a save and a look at its final
 * result. Hooks count failed saves and host port changes.
 */
#include "settings/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <semaphore>

#include "base/console.h"
#include "runtime/task.h"
#include "settings/custom_data.h"
#include "settings/defaults.h"
#include "settings/fields/output_format.h"
#include "settings/fields/system.h"
#include "settings/files.h"
#include "settings/identity.h"
#include "settings/reset.h"
#include "sim/simulated_board.h"
#include "sim/temporary_folder.h"

namespace kestro {
namespace {

// Atomic because the hooks run in the saving task while the test thread goes on.
std::atomic<int> failures;
std::atomic<int> portChanges;

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    InstallBoard(board);
    SetConsoleSink([](std::string_view) {});
    failures = portChanges = 0;
    InstallHooks(StoreHooks{.saveFailed = [] { ++failures; }, .applyHostPort = [] { ++portChanges; }});
    // The folder is still empty, so the first start-up finds no stored settings and reports false.
    EXPECT_FALSE(Restart());
  }

  static void AwaitSaves() {
    while (TaskCount() > 0) TaskSleep(1);
    TaskJoinEnded();
  }
  static void Save(SaveMode mode = SaveMode::Save) {
    SettingsSave(mode);
    AwaitSaves();
  }
  bool Restart() {
    // Without this a value left over from the test would pass for one that was loaded.
    live = SettingsProfile();
    return SettingsStartUp();
  }
  std::string Read(std::string_view path) {
    std::ifstream file(board.Resolve(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  void Write(std::string_view path, const std::string& contents) {
    std::ofstream(board.Resolve(path), std::ios::binary) << contents;
  }

  sim::TemporaryFolder folder;
  sim::SimulatedBoard board{folder.Path()};
  // A reference to the one active profile, which outlives the fixture; the Restart in the
  // constructor clears what an earlier test left in it.
  SettingsProfile& live = ActiveProfile();
};

TEST(Profile, AFieldNeverSpillsIntoTheNextByte) {
  SettingsProfile profile;
  profile.Set({.byte = 10, .firstBit = 6, .width = 3}, 0xFF);
  profile.Set({.byte = 11, .width = 0}, 0xFF);
  // Bits 6 to 8 are asked for, but bit 8 would lie in byte 11, so just bits 6 and 7 are set: 0xC0.
  // A width of 0 writes nothing.
  EXPECT_EQ(profile.CopyOut({10, 2}), (Bytes{0xC0, 0}));
}

// Stored profiles and prepared files rest on these bytes.
TEST(Profile, TheFactoryImageDoesNotDrift) {
  SettingsProfile profile;
  SettingsDefaults(profile);
  uint32_t hash = 0;
  // The sum wraps at 32 bits and depends on the order of the bytes, so two swapped values change
  // it as well.
  for (const uint8_t byte : profile.Image()) hash = hash * 31 + byte;
  EXPECT_EQ(hash, 0xCA2C4561U);
}

TEST_F(StoreTest, ASettingSurvivesARestart) {
  live.Set(kSuffix1, 9);
  Save();
  EXPECT_TRUE(Restart());
  EXPECT_EQ(live[kSuffix1], 9);
  EXPECT_EQ(Read("/data/nvram").size(), 784U);
  EXPECT_EQ(Read("/data/sys"), "RB-77161301");
}

TEST_F(StoreTest, ADamagedFileGivesTheDefaults) {
  live.Set(kSuffix1, 9);
  Save();
  const std::string good = Read("/data/nvram");
  // Flips the lowest bit of one byte in a fresh copy, so the cases do not add up.
  const auto flipped = [&](size_t at) { return std::string(good).replace(at, 1, 1, static_cast<char>(good[at] ^ 1)); };
  for (const std::string& damaged : {flipped(3), flipped(100), flipped(782), good.substr(0, 783), std::string()}) {
    Write("/data/nvram", damaged);
    EXPECT_FALSE(Restart());
    EXPECT_EQ(live[kSuffix1], '\r');
    // The start-up that fell back to the defaults has also written a file that loads again.
    EXPECT_TRUE(SettingsLoad());
  }
  Write("/data/nvram", flipped(783));  // the end mark is not checked
  EXPECT_TRUE(Restart());
}

TEST_F(StoreTest, AnotherFirmwaresSettingsAreDroppedButForTheIdentity) {
  SetDeviceIdentity(live, AsBytes("12345678901234"));
  live.Apply({{kSuffix1, 9}, {kDefaultSet, 2}});
  Save();
  Write("/data/sys", "RB-77161201");
  EXPECT_FALSE(Restart());
  // The first start-up stored the cleaned settings under the current firmware, so the second
  // accepts them. The checks below therefore see what reached the file, the identity included.
  EXPECT_TRUE(Restart());
  EXPECT_EQ(live[kSuffix1], '\r');
  EXPECT_EQ(live[kDefaultSet], 0);
  EXPECT_EQ(DeviceIdentityText(), "12345678901234");
}

TEST_F(StoreTest, CustomDefaultsOutliveARestartAndAReset) {
  live.Apply({{kSuffix1, 9}, {kCustomDefaultsMark, 1}});
  Save();
  // The mark is a request that the save uses up: it is cleared in memory and, as the restart
  // shows, in the file too.
  EXPECT_EQ(live[kCustomDefaultsMark], 0);
  EXPECT_TRUE(Restart());
  EXPECT_EQ(live[kCustomDefaultsMark], 0);

  // Custom data follows the profile as a four-byte length, lowest byte first, and then the data.
  // The length of 2 covers "AB" and leaves out the "C". The explicit 7 keeps the zero bytes in the
  // string.
  Write("/data/customnvram", Read("/data/customnvram") + std::string("\2\0\0\0ABC", 7));
  live.Set(kSuffix1, 1);
  SettingsReset(live);
  EXPECT_EQ(live[kSuffix1], 9);
  EXPECT_EQ(AsText(CustomData()), "AB");

  DeleteCustomDefaults();
  SettingsReset(live);
  EXPECT_EQ(live[kSuffix1], '\r');
  EXPECT_TRUE(CustomData().empty());
}

TEST_F(StoreTest, AFailedSaveIsSignalledAndLeavesTheOldSettings) {
  live.Set(kSuffix1, 9);
  Save();
  live.Set(kSuffix1, 10);
  for (const auto fault : {sim::FlashFault::Full, sim::FlashFault::ReadOnly}) {
    board.SetFlashFault(fault);
    Save(SaveMode::Save);
    Save(SaveMode::SaveAndReconfigure);
  }
  // Two faults times two modes make four failures. SaveAndReconfigure leaves the port alone when
  // its save fails.
  EXPECT_EQ(failures, 4);
  EXPECT_EQ(portChanges, 0);
  board.SetFlashFault(sim::FlashFault::None);
  EXPECT_TRUE(Restart());
  EXPECT_EQ(live[kSuffix1], 9);
}

// What a reader finds at any moment is what a power cut at that moment would leave.
TEST_F(StoreTest, TheFileIsWholeAtEveryMomentOfASave) {
  Write("/data/novram.tmp", std::string(2000, 'x'));  // left by an earlier cut
  for (unsigned value = 1; value <= 20; ++value) {
    live.Set(kSuffix2, value);
    SettingsSave(SaveMode::Save);
    do {
      const auto image = SettingsLoad();
      // The file may hold this value or the one before: at 7, a stored 6 gives 1 and a stored 7
      // gives 0. A stored 8 would wrap round to a huge unsigned number and fail.
      EXPECT_TRUE(image && value - (*image)[kSuffix2.byte] <= 1);
    } while (TaskCount() > 0);
  }
  AwaitSaves();
  EXPECT_EQ(Read("/data/nvram").size(), 784U);
}

TEST_F(StoreTest, RequestsBehindABusyTaskAreNotLost) {
  static std::counting_semaphore<> goOn(0);
  // The hook holds the task inside the first request until goOn is released, so the three saves
  // below pile up behind it.
  InstallHooks(StoreHooks{.applyHostPort = [] { goOn.acquire(), ++portChanges; }});
  SettingsSave(SaveMode::Reconfigure);
  live.Apply({{kSuffix1, 1}, {kCustomDefaultsMark, 1}});
  SettingsSave(SaveMode::Save);
  live.Set(kSuffix1, 2);
  SettingsSave(SaveMode::SaveAndReconfigure);
  live.Set(kSuffix1, 3);
  SettingsSave(SaveMode::Save);
  goOn.release(2);
  AwaitSaves();

  EXPECT_EQ(portChanges, 2);
  EXPECT_TRUE(Restart());
  EXPECT_EQ(live[kSuffix1], 3);
  SettingsReset(live);
  // The custom defaults are those of the marked request, made when the suffix was 1, although
  // later requests stored 2 and 3.
  EXPECT_EQ(live[kSuffix1], 1);
}

}  // namespace
}  // namespace kestro
