/*
 * Checks the simulated board itself, since other tests trust its files, timers and keyboard host.
 * Timer tests drive the driver through Control and ControlValue and collect expired ids by polling
 * and reading the descriptor. The keyboard test feeds key reports to a host and compares the text
 * it types.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "sim/simulated_board.h"
#include "sim/temporary_folder.h"

namespace kestro::sim {
namespace {

class SimulatedBoardTest : public testing::Test {
 protected:
  static bool Readable(int fd, int waitMs = 0) {
    pollfd watch{.fd = fd, .events = POLLIN};
    // A time-out gives 0 and an error -1, so both count as not readable.
    return poll(&watch, 1, waitMs) == 1;
  }

  TemporaryFolder folder;
  SimulatedBoard board{folder.Path()};
};

TEST_F(SimulatedBoardTest, KeepsEveryPathInsideItsFolder) {
  // The surplus ".." steps stop at the folder instead of climbing out of it.
  EXPECT_EQ(board.Resolve("/data/../../../etc/passwd"), folder.Path() / "etc/passwd");
  EXPECT_EQ(board.Open("/dev/null", O_RDWR), -1);
  board.RunShell("touch " + (folder.Path() / "ran").string());
  EXPECT_FALSE(exists(folder.Path() / "ran"));
}

TEST_F(SimulatedBoardTest, AStopDropsAWaitingExpiry) {
  using namespace timer_driver;
  const int fd = board.Open(kPath, O_RDWR);
  // Each timer has expired before the next is created, so 3 waits in front of 7 when it is
  // stopped.
  for (const uint32_t id : {3, 7}) {
    Creation creation{.id = id};
    Start start{.id = id, .ms = 1};
    board.Control(fd, kCreate, &creation);
    board.Control(fd, kStart, &start);
    while (board.ControlValue(fd, kHasExpired, id) == 0) Readable(fd, 1);
  }
  board.ControlValue(fd, kStop, 3);
  ASSERT_TRUE(Readable(fd, 60'000));
  std::array<uint8_t, 16> ids{};
  // The buffer has room for 16 ids, so a result of 1 shows that the expiry of 3 was withdrawn and
  // not merely left for a later read.
  EXPECT_EQ(board.Read(fd, ids), 1);
  EXPECT_EQ(ids[0], 7);
  EXPECT_FALSE(Readable(fd));
  board.Close(fd);
}

// The read statistics time a decode by the time since its time-out timer's last start, read after the stop.
TEST_F(SimulatedBoardTest, AStoppedTimerStillTellsTheTimeSinceItsLastStart) {
  using namespace timer_driver;
  constexpr uint32_t kId = 5;
  const int fd = board.Open(kPath, O_RDWR);
  Creation creation{.id = kId};
  Start start{.id = kId, .ms = 60'000};
  board.Control(fd, kCreate, &creation);
  board.Control(fd, kStart, &start);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  board.ControlValue(fd, kStop, kId);
  EXPECT_NE(board.ControlValue(fd, kIsStopped, kId), 0);
  EXPECT_GE(board.ControlValue(fd, kElapsedMs, kId), 20);
  // Nothing remains after a stop, though most of the 60 seconds had not yet passed.
  EXPECT_EQ(board.ControlValue(fd, kRemainingMs, kId), 0);
  board.Close(fd);
}

TEST(KeyboardHost, TypesKeysAltCodesAndDeadKeys) {
  struct Key {
    uint8_t modifiers;
    uint8_t usage;
  };
  const auto type = [](const char* layout, const std::vector<Key>& keys) {
    KeyboardHost host(layout);
    std::string text;
    for (const Key key : keys) {
      // A report is the modifiers, a zero byte and the keys held down; the array's remaining bytes
      // are zero.
      for (const auto& stroke : host.Receive(std::array<uint8_t, 8>{key.modifiers, 0, key.usage})) text += stroke.text;
    }
    return text;
  };
  EXPECT_EQ(type("us", {{0x02, 0x04}, {0, 0x39}, {0, 0x05}, {0, 0x28}}), "AB\n");
  // Alt with 0, 2, 3, 3 on the keypad types character 233. The report without a key releases the
  // first 3, so that the second counts as a new press.
  EXPECT_EQ(type("us", {{4, 0x62}, {4, 0x5A}, {4, 0x5B}, {4, 0}, {4, 0x5B}, {0, 0}}), "é");
  // The German layout swaps Y and Z, its circumflex waits for the space, and AltGr with Q gives
  // the at sign.
  EXPECT_EQ(type("de", {{0, 0x1C}, {0, 0x35}, {0, 0x2C}, {0x40, 0x14}}), "z^@");
}

}  // namespace
}  // namespace kestro::sim
