#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "decoders/qvo/protocol/library.h"
#include "decoders/qvo/protocol/persistence.h"

namespace kestro::qvo {
namespace {

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Replace(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct LineCase {
  std::string_view file;
  std::string_view key;
  std::optional<std::string> value;
};

TEST(StoreFile, ReadsTheFirstValidEntryOfAKey) {
  const LineCase cases[] = {
      {"Key:00FF\n", "Key", std::string("\x00\xFF", 2)},
      {"Key = 0G\n", "Key", std::nullopt},
      {"Key = 012\n", "Key", std::nullopt},
      {"Key = 01 ;a comment\n", "Key", std::string("\x01")},
      {"Key = 01\nKey = 02\n", "Key", std::string("\x01")},
      {"  Key  =  0a0B  \n", "Key", std::string("\x0A\x0B")},
      {"# Key = 01\n;Key = 01\n[Key = 01\n", "Key", std::nullopt},
      {"Key = 01", "Key", std::nullopt},        // no line feed
      {"Key = 010203\n", "Key", std::nullopt},  // longer than the capacity of 2
      {"key = 01\n", "Key", std::nullopt},
  };
  FileRoot root;
  QvoStore store(root.Path());
  ASSERT_EQ(store.Enable("/data", true), 0);
  for (const LineCase& c : cases) {
    Replace(store.HostPath(), std::string(c.file));
    auto transaction = store.Begin(StoreMode::Read);
    ASSERT_TRUE(transaction);
    EXPECT_EQ(store.Read(*transaction, c.key, 2), c.value) << c.file;
    EXPECT_EQ(store.End(*transaction), 0);
  }
}

TEST(StoreFile, AnUpdatePutsItsEntriesFirstAndLeavesNothingOfTheOldTextBehind) {
  FileRoot root;
  QvoStore store(root.Path());
  ASSERT_EQ(store.Enable("/data", true), 0);
  Replace(store.HostPath(), "# settings\nA = 0101010101\nB = 02\nC = 03\n");
  auto transaction = store.Begin(StoreMode::Update);
  ASSERT_TRUE(transaction);
  const uint8_t value[] = {0x0B};
  ASSERT_EQ(store.Write(*transaction, "B", value), 0);
  ASSERT_EQ(store.End(*transaction), 0);
  EXPECT_EQ(Contents(store.HostPath()), "B = 0B\nA = 0101010101\nC = 03\n");
  EXPECT_FALSE(std::filesystem::exists(store.HostPath().string() + ".tmp"));
}

// Every directory the store makes on its way is 0755, whatever the process's file mask; a file in the way fails.
TEST(StoreFile, MakesEachMissingDirectoryWithItsOwnMode) {
  FileRoot root;
  const mode_t mask = umask(0);
  const int made = QvoMakeDirs(root.Path() / "a/b/c");
  umask(mask);
  ASSERT_EQ(made, 0);
  for (const char* directory : {"a", "a/b", "a/b/c"}) {
    const auto perms = std::filesystem::status(root.Path() / directory).permissions();
    EXPECT_EQ(perms, std::filesystem::perms(0755)) << directory;
  }
  EXPECT_EQ(QvoMakeDirs(root.Path() / "a/b"), 0);
  Replace(root.Path() / "a/file", "");
  EXPECT_NE(QvoMakeDirs(root.Path() / "a/file"), 0);
  EXPECT_NE(QvoMakeDirs(root.Path() / "a/file/d"), 0);
}

// A store of two entries whose first one, "Big", holds `size` bytes of `fill`.
std::string TwoEntryStore(uint8_t fill, size_t size) {
  const char digits[] = {"0123456789ABCDEF"[fill >> 4], "0123456789ABCDEF"[fill & 0xF]};
  std::string text = "Big = ";
  for (size_t i = 0; i < size; ++i) text.append(digits, 2);
  return text + "\nSmall = 01\n";
}

int UpdateBig(const QvoStore& store, uint8_t fill, size_t size) {
  auto transaction = store.Begin(StoreMode::Update);
  if (!transaction) return 1;
  const std::vector<uint8_t> value(size, fill);
  const int written = store.Write(*transaction, "Big", value);
  return store.End(*transaction) != 0 || written != 0 ? 1 : 0;
}

class StoreUpdate : public ::testing::Test {
 protected:
  static constexpr size_t kBigSize = 256 * 1024;  // many buffers long, so that a stop can fall inside the writing

  void SetUp() override {
    ASSERT_EQ(store.Enable("/data", true), 0);
    Replace(store.HostPath(), TwoEntryStore(0x11, 16));
  }

  FileRoot root;
  QvoStore store{root.Path()};
};

TEST_F(StoreUpdate, AWriteThatFailsPartWayLeavesTheOldStoreWhole) {
  const std::string before = Contents(store.HostPath());
  // Files may grow no further than a quarter of the new store: every write past that fails.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = kBigSize / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int updated = UpdateBig(store, 0x22, kBigSize);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(updated, 0);
  EXPECT_TRUE(Contents(store.HostPath()) == before) << Contents(store.HostPath()).size() << " bytes";
  EXPECT_FALSE(std::filesystem::exists(store.HostPath().string() + ".tmp"));
}

TEST_F(StoreUpdate, AKillDuringAnUpdateLeavesTheOldStoreOrTheNew) {
  using Clock = std::chrono::steady_clock;
  constexpr int kKills = 20;
  const std::string stores[] = {TwoEntryStore(0x11, kBigSize), TwoEntryStore(0x22, kBigSize)};
  for (int kill = 0; kill < kKills; ++kill) {
    std::array<int, 2> report{};
    ASSERT_EQ(pipe(report.data()), 0);
    const pid_t child = fork();
    if (child == 0) {
      // Writes the two stores in turn, saying when each is done, until it is killed.
      for (uint8_t update = 0;; ++update) {
        if (UpdateBig(store, update % 2 == 0 ? 0x11 : 0x22, kBigSize) != 0) _exit(EXIT_FAILURE);
        if (write(report[1], &update, 1) != 1) _exit(EXIT_FAILURE);
      }
    }
    close(report[1]);
    // The kills fall at moments spread over the length of one update, as this machine takes it.
    uint8_t update = 0;
    ASSERT_EQ(read(report[0], &update, 1), 1);
    const auto started = Clock::now();
    ASSERT_EQ(read(report[0], &update, 1), 1);
    const auto oneUpdate = Clock::now() - started;
    std::this_thread::sleep_for(oneUpdate * kill / kKills);
    ::kill(child, SIGKILL);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string after = Contents(store.HostPath());
    ASSERT_TRUE(after == stores[0] || after == stores[1]) << "after kill " << kill << ": " << after.size() << " bytes";
  }
}

class Persistence : public ::testing::Test {
 protected:
  FileRoot root;
};

TEST_F(Persistence, SavedSettingsComeBackAfterARestart) {
  bool restored = true;
  auto first = Started(root, &restored);
  EXPECT_FALSE(restored);  // an empty directory: the defaults, written to the store
  Send(*first, 65, {'q', 0x43, 4});
  ASSERT_EQ(QvoSaveSettings(*first), 0);
  auto second = Started(root, &restored);
  EXPECT_TRUE(restored);
  EXPECT_EQ(ReadByte(*second, 'q', 0x43), 4);
}

TEST_F(Persistence, OneAlteredDigitMakesTheNextStartUseTheDefaults) {
  auto first = Started(root);
  Send(*first, 65, {'q', 0x43, 4});
  ASSERT_EQ(QvoSaveSettings(*first), 0);
  std::string text = Contents(root.StoreFile());
  const size_t line = text.find("1.00.40 = ");
  ASSERT_NE(line, std::string::npos);
  text[line + 10] = text[line + 10] == '0' ? '1' : '0';
  Replace(root.StoreFile(), text);
  bool restored = true;
  auto second = Started(root, &restored);
  EXPECT_FALSE(restored);
  EXPECT_EQ(ReadByte(*second, 'q', 0x43), 1);
}

TEST_F(Persistence, AStoredValueOutsideItsRangeIsNotLoaded) {
  auto first = Started(root);
  // 'q' keeps C, the symbols collected per read (1..10), in byte 6 of its store.
  const auto store = SetupStore(*first, 'q');
  store[6] = 200;
  ASSERT_EQ(SaveConfigToNvm(*first), 0);
  bool restored = true;
  auto second = Started(root, &restored);
  EXPECT_FALSE(restored);
  EXPECT_EQ(ReadByte(*second, 'q', 0x43), 1);
}

TEST_F(Persistence, ADifferentIdentityRejectsTheStore) {
  auto first = Started(root);
  first->identity = "KV3Mcode 9.9.9.9";
  ASSERT_EQ(SaveConfigToNvm(*first), 0);
  bool restored = true;
  Started(root, &restored);
  EXPECT_FALSE(restored);
}

TEST_F(Persistence, AFailedSaveIsReported) {
  auto protocol = Started(root);
  std::filesystem::remove_all(root.Path() / "tmp");
  EXPECT_NE(QvoSaveSettings(*protocol), 0);
  EXPECT_EQ(QvoPdWrite(*protocol, "X", AsBytes("abc")), 1);
}

TEST_F(Persistence, WithoutAStoreTheDefaultsAreInForceAndTheErrorIsReported) {
  Replace(root.Path() / "tmp", "a file where the directory should be");
  QvoProtocol protocol(root.Path());
  bool restored = true;
  EXPECT_NE(QvoProtocolInit(protocol, kConfigPath, true, restored), 0);
  EXPECT_FALSE(restored);
  EXPECT_EQ(ReadByte(protocol, 'q', 0x43), 1);
  EXPECT_EQ(Send(protocol, 64, {'q', 0x80}).reply, (Bytes{'q', 0x80, 0x03, 0xE8}));
}

// "CCMD" 'P' 0xC1: a NUL-terminated name, a 16-bit length and the item's bytes.
Bytes StoreItemRequest(std::string_view name, ByteView item) {
  Bytes data(name.begin(), name.end());
  data.push_back(0);
  data.push_back(uint8_t(item.size() >> 8));
  data.push_back(uint8_t(item.size()));
  data.insert(data.end(), item.begin(), item.end());
  Bytes request = {'P', 0xC1, uint8_t(data.size() >> 8), uint8_t(data.size())};
  request.insert(request.end(), data.begin(), data.end());
  return request;
}

TEST_F(Persistence, NamedItemsAreStoredAndReadBack) {
  auto protocol = Started(root);
  const uint8_t item[] = {7, 8, 9};
  EXPECT_EQ(Send(*protocol, 66, StoreItemRequest("X", item)), (Answer{0, {0x00}}));
  EXPECT_EQ(Send(*protocol, 66, {'P', 0xC2, 0x00, 0x02, 'X', 0}), (Answer{0, {0x00}}));
  EXPECT_EQ(Send(*protocol, 67, {'P', 0xC2}).reply, (Bytes{'P', 0xC2, 0, 3, 7, 8, 9}));
  // The name is released by the read.
  EXPECT_EQ(Send(*protocol, 67, {'P', 0xC2}).reply, (Bytes{'P', 0xC2, 0, 0}));
  // A name must end at its first NUL.
  EXPECT_EQ(Send(*protocol, 66, {'P', 0xC2, 0x00, 0x03, 'X', 0, 'Y'}).reply, (Bytes{0x83, 'P', 0xC2}));
  EXPECT_EQ(Send(*protocol, 66, {'P', 0xC2, 0x00, 0x01, 'X'}).reply, (Bytes{0x83, 'P', 0xC2}));
  Bytes longName(100, 'N');
  longName.back() = 0;
  Bytes request = {'P', 0xC4, 0x00, 100};
  request.insert(request.end(), longName.begin(), longName.end());
  EXPECT_EQ(Send(*protocol, 66, request).reply, (Bytes{0x83, 'P', 0xC4}));
}

TEST_F(Persistence, AnItemNameThatWouldForgeStoreLinesIsRefused) {
  auto protocol = Started(root);
  const std::string before = Contents(root.StoreFile());
  const auto forged = AsBytes("0000");
  for (const std::string_view name : {"A\nChecksum", "A=B", "A ;B", "A ", "A\x7F"}) {
    EXPECT_EQ(Send(*protocol, 66, StoreItemRequest(name, forged)).reply, (Bytes{0x83, 'P', 0xC1})) << name;
    EXPECT_EQ(QvoPdWrite(*protocol, name, forged), 1);
  }
  EXPECT_EQ(Contents(root.StoreFile()), before);
}

TEST_F(Persistence, TheOemDefaultItemIsAppliedWhenDefaultsAreRestored) {
  auto protocol = Started(root);
  const uint8_t profile[] = {0x00, 'q', 0x43, 5};  // a command list: write 'q' 0x43 := 5
  EXPECT_EQ(Send(*protocol, 66, StoreItemRequest("OEM.DEFAULT", profile)).reply, (Bytes{0x00}));
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x43), 1);
  EXPECT_EQ(Send(*protocol, 66, {0x40, 0x02}).reply, (Bytes{0x00}));
  EXPECT_EQ(ReadByte(*protocol, 'q', 0x43), 5);
}

}  // namespace
}  // namespace kestro::qvo
