// The whole firmware on the simulated board. The firmware boots once per process, so each test runs in its own.
//
//   TEST_F(ScannerTest, SendsACode128) {
//     Boot({"IF 1"});
//     ASSERT_TRUE(Scan({BARCODE_CODE128, "ABC123"}));
//     EXPECT_EQ(Receive(), "ABC123\r");
//   }
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "sim/bench.h"
#include "sim/temporary_folder.h"
#include "support/frames.h"

namespace kestro {

class ScannerTest : public ::testing::Test {
 protected:
  // How long to wait for what must happen. Only a failing test waits this long.
  static constexpr std::chrono::seconds kPatience{60};

  ScannerTest();
  ~ScannerTest() override;

  // Boots with the decode time limit lifted, runs the commands, and forgets the tones and output that they caused.
  void Boot(std::initializer_list<std::string_view> commands = {});
  // Drops the tones, shell commands, output and journal so far.
  void ForgetHistory();

  // Presses the key until a read, and waits until the result has left.
  bool Scan(Image scene) { return bench.Scan(std::move(scene), kPatience); }
  bool Scan(const ZintSymbol& symbol, const Shot& shot = {}) { return Scan(Photograph(Encode(symbol), shot)); }
  bool ScanSettingBarcode(const std::string& command);
  // Whether the scene stays unread while the key is held for that many frames.
  bool StaysUnread(Image scene, int frames = 8);

  // From the host, on the port in use: bytes as they are, or an output report around them.
  void Send(std::string_view bytes);
  // Sends a text command and returns all that the host has received once it is answered and in force.
  std::string Command(std::string_view text);
  // All that the host has received on any port since the last call; waits until it is at least that long.
  std::string Receive(size_t atLeast = 0);

  bool WaitUntil(const std::function<bool()>& condition) { return bench.WaitUntil(condition, kPatience); }
  void WaitForFrames(int count);

  // What the board has noted (beeps, LED, standby, keys without text) and the console, line by line, since Boot.
  std::string Journal();
  // A file of the firmware's, such as "/data/nvram"; empty when it is missing.
  std::string ReadFile(std::string_view path);
  void WriteFile(std::string_view path, std::string_view contents);

  bool hostReads = true;  // false: the serial hosts stop reading

 private:
  void PlayHost();
  void Note(std::string_view text);

  std::string received_;
  std::mutex journalMutex_;
  std::string journal_;
  sim::TemporaryFolder folder_;

 protected:
  sim::Bench bench;
  sim::SimulatedBoard& board = bench.board;
};

}  // namespace kestro
