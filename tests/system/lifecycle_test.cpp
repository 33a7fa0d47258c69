// Start-up, idling, standby, and devices that fail.
#include <gmock/gmock.h>

#include <ctime>
#include <thread>

#include "app/power.h"
#include "app/startup.h"
#include "board/drivers.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Tone = beeper_driver::Tone;
using Lifecycle = ScannerTest;

const ZintSymbol kSymbol{BARCODE_CODE128, "ABC123"};

TEST_F(Lifecycle, AnEmptyBoardGetsItsFilesAndItsTune) {
  bench.Boot();
  EXPECT_THAT(board.beeper.Tones(),
              ElementsAre(Tone{2730, 100}, Tone{0, 50}, Tone{2730, 100}, Tone{0, 70}, Tone{2730, 100}));
  EXPECT_EQ(ReadFile("/data/nvram").size(), 784U);
  EXPECT_EQ(ReadFile("/data/sys"), "RB-77161301");
  EXPECT_TRUE(board.watchdog.IsArmed());
  bench.Shutdown();
  EXPECT_FALSE(board.watchdog.IsArmed());
}

TEST_F(Lifecycle, WithoutACameraItComplainsAndLeavesTheWatchdogToRunOut) {
  // Has to happen before the start, which is when the camera is looked for.
  board.RemoveDevice(camera_driver::kPath);
  bench.Boot();
  EXPECT_THAT(board.beeper.Tones(), Contains(Tone{250, 5000}));
  EXPECT_EQ(ReadFile("/root/error.log"), "InitZUVO:  camera not loaded\r\n");
  EXPECT_TRUE(board.watchdog.IsArmed());
  const int kicks = board.watchdog.Kicks();
  bench.Pause(100ms);
  // Armed but no longer kicked, the watchdog will run out.
  EXPECT_EQ(board.watchdog.Kicks(), kicks);
}

TEST_F(Lifecycle, AnIdleScannerKicksTheWatchdogAndDoesNothingElse) {
  Boot({"IF 2"});
  ASSERT_TRUE(Scan(kSymbol));
  const int kicks = board.watchdog.Kicks();
  const std::clock_t before = std::clock();
  // A plain sleep, so that the test itself adds next to nothing to the processor time, which
  // std::clock counts for all threads of the process.
  std::this_thread::sleep_for(2s);
  // One percent of the two seconds, that is 20 ms.
  EXPECT_LT(std::clock() - before, 2 * CLOCKS_PER_SEC / 100);  // processor time, so load does not matter
  EXPECT_TRUE(WaitUntil([&] { return board.watchdog.Kicks() > kicks; }));
}

TEST_F(Lifecycle, AStalledCameraIsOpenedAgain) {
  Boot({"RI 0"});
  // Taken after the start, so a higher count can only mean another opening.
  const int opens = board.camera.GetStatus().opens;
  board.camera.Stall();
  EXPECT_TRUE(Scan(kSymbol));
  EXPECT_GT(board.camera.GetStatus().opens, opens);
}

TEST_F(Lifecycle, StandbyFromTheHostAndFromABarcodeEndsWithAPress) {
  Boot({"IF 1"});
  const auto expectStandby = [&] {
    // An ASSERT in a lambda leaves just the lambda; the test goes on after it.
    ASSERT_TRUE(WaitUntil([&] { return board.power.InStandby(); }));
    EXPECT_THAT(board.beeper.Tones(), Contains(Tone{3000, 500}));
    EXPECT_FALSE(board.camera.GetStatus().powered);
    board.power.Wake();
    bench.Release();
    bench.Settle();
    // Otherwise the standby tone of the first round would satisfy the check in the second.
    board.beeper.ForgetTones();
    EXPECT_TRUE(Scan(kSymbol));
  };
  Send("\x02TS1\x03");
  expectStandby();
  ASSERT_TRUE(ScanSettingBarcode("TS1"));
  expectStandby();
}

// The host is not made to press the key: what it sends wakes the scanner, and is answered.
TEST_F(Lifecycle, TheHostWakesItFromStandbyOnEveryPortThatTakesCommands) {
  Boot();
  for (const char* port : {"IF 1", "IF 2", "IF 3"}) {
    SCOPED_TRACE(port);
    ASSERT_TRUE(bench.Set(port));
    ForgetHistory();
    Send("\x02TS1\x03");
    ASSERT_TRUE(WaitUntil([&] { return board.power.InStandby(); }));
    Send("\x02WM ?\x03");
    std::string answers;
    // Answers may come in pieces and after that of TS1, so they are gathered until the one sought
    // is complete.
    EXPECT_TRUE(WaitUntil([&] { return (answers += Receive()).find("WM 0\x06") != std::string::npos; }));
    EXPECT_THAT(answers, HasSubstr("TS1\x06"));
    EXPECT_FALSE(board.power.InStandby());
  }
  EXPECT_TRUE(Scan(kSymbol));
}

TEST_F(Lifecycle, ContinuousScanningGoesOnAfterStandby) {
  Boot({"WM 1", "TS1"});
  board.camera.Show(Photograph(Encode(kSymbol)));
  // No key is pressed here: in mode 1 the symbol in view has to be enough.
  EXPECT_EQ(Receive(7), "ABC123\n");
}

TEST_F(Lifecycle, WithASleepDelayItFallsAsleepByItself) {
  Boot();
  SetSleepDelay(1);
  SleepTimerRestart();
  EXPECT_TRUE(WaitUntil([&] { return board.power.InStandby(); }));
}

// Every thread at once: the host reconfigures while the key is worked and codes are read and sent.
TEST_F(Lifecycle, SettingsPressesAndReadsMayAllCollide) {
  Boot({"IF 2", "SSTO 0"});
  board.camera.Show(Photograph(Encode(kSymbol)));
  const char* commands[] = {"WM 1", "VN_TON", "WM 2", "IF 1", "VN_TOF", "WM 0", "WM 1;GL 1", "IF 2", "GL 2"};
  // Nine commands in 36 rounds: each is sent four times, and because nine is odd, twice with the
  // key going down and twice with it going up.
  for (int round = 0; round < 36; ++round) {
    Send(std::string("\x02") + commands[round % std::size(commands)] + "\x03");
    board.trigger.SetDown(round % 2 == 0);
    // Pauses vary from 55 to 84 ms, for instance 55 in round 0 and 60 in round 5, so that commands
    // meet the scanner at different moments.
    bench.Pause(std::chrono::milliseconds(55 + round * 7 % 30));
  }
  board.camera.ShowNothing();
  bench.Release();
  bench.Settle();
  // The collisions may leave any mode behind, so a known one is set before the final scan.
  for (const char* command : {"VN_TOF", "WM 0"}) ASSERT_TRUE(bench.Set(command));
  EXPECT_TRUE(Scan(kSymbol));
  EXPECT_FALSE(board.watchdog.HasRunOut());
}

}  // namespace
}  // namespace kestro
