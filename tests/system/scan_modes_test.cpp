// The four scan modes, worked by the key, by the host and by themselves.
#include <gmock/gmock.h>

#include <latch>
#include <memory>
#include <optional>

#include "app/startup.h"
#include "app/trigger.h"
#include "board/drivers.h"
#include "devices/trigger_key.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "runtime/timer.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A raw write names the width in bits, three digits of profile byte, the value and the lowest bit.
// 418354 therefore puts 5 into the four bits of byte 183 that begin at bit 4, and 143600 clears
// bit 0 of byte 436.
constexpr std::string_view kRepeatingMode = "RAWCMD 418354";
constexpr std::string_view kNoReadTextOn = "RAWCMD 120617";
constexpr std::string_view kPresenceOff = "RAWCMD 143600";

Image Code(const std::string& data) { return Photograph(Encode({BARCODE_CODE128, data})); }

// Vertical bars ten pixels wide. With shift 0, columns 0 to 4 are white and 5 to 14 black; shift
// 10 moves the pattern by one whole bar, which turns every pixel into its opposite.
Image Stripes(int shift) {
  Image scene(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) scene.At(x, y) = (x + 5 + shift) / 10 % 2 == 0 ? 255 : 0;
  }
  return scene;
}

// Holds the IO thread in a timer callback for its life, as a long command would: the key's moves wait to be seen.
class BusyIoThread {
 public:
  // Returns only once the callback is running, so a key move made after construction falls into
  // the time the thread is held. The callback has its own copy of the pointer, not of `this`.
  BusyIoThread()
      : timer_(TimerCreate(TimerKind::OneShot, [hold = hold_] {
          hold->busy.count_down();
          hold->free.wait();
        })) {
    TimerStart(timer_, 1);
    hold_->busy.wait();
  }
  // The latch must open first, or the callback would never return. It may still be leaving its
  // wait when this object is gone, which is why the latches are shared with it.
  ~BusyIoThread() {
    hold_->free.count_down();
    TimerDelete(timer_);
  }
  BusyIoThread(const BusyIoThread&) = delete;
  BusyIoThread& operator=(const BusyIoThread&) = delete;

 private:
  struct Hold {
    std::latch busy{1};
    std::latch free{1};
  };
  // Must stay declared before timer_: members are initialised in this order, and the timer's
  // callback copies this pointer.
  std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
  TimerId timer_;
};

class ScanModes : public ScannerTest {
 protected:
  bool Streaming() { return board.camera.GetStatus().streaming; }
  // Other lighting bits are masked out, so callers can compare the result with 0 or with one light
  // exactly.
  uint32_t Lights() {
    return board.camera.GetStatus().lighting & (camera_driver::kLightingIllumination | camera_driver::kLightingAimer);
  }
  void ExpectDark() {
    EXPECT_TRUE(WaitUntil([&] { return !Streaming() && Lights() == 0; }));
  }
};

TEST_F(ScanModes, OnePressGivesOneReadHoweverLongItIsHeld) {
  Boot();
  board.camera.Show(Code("ABC123"));
  // Only the first press is held on after its read. The count catches a second read that a held
  // key would cause, even if its text came too late for Receive.
  for (uint32_t press = 1; press <= 3; ++press) {
    bench.Press();
    EXPECT_EQ(Receive(7), "ABC123\n");
    bench.Pause(press == 1 ? 1000ms : 0ms);  // longer than the repeat filter
    ExpectDark();
    bench.Release();
    bench.Settle();
    EXPECT_EQ(KestroReadCount(), press);
  }
}

// The firmware sees the release of a press shorter than the debounce time, however late it saw the press.
TEST_F(ScanModes, APressAfterAShortOneScansToo) {
  Boot();
  const auto seen = [&] { return board.trigger.ChangeWasSeen(); };
  for (const auto busy : {0ms, 100ms}) {
    {
      // Lives until the end of the inner block. In the 100 ms round the key goes down while the
      // thread is held, and the press can be seen only after the block has ended.
      std::optional<BusyIoThread> ioThread;
      if (busy > 0ms) ioThread.emplace();
      board.trigger.SetDown(true);
      bench.Pause(busy);
    }
    // The key may go up only after its press was noticed; otherwise both moves could pass between
    // two looks at the key.
    ASSERT_TRUE(WaitUntil(seen));
    board.trigger.SetDown(false);
    ASSERT_TRUE(WaitUntil(seen));
    ASSERT_TRUE(WaitUntil([] { return !TriggerIsPressed(); })) << "busy for " << busy.count() << " ms";
    EXPECT_TRUE(Scan(Code("ABC123")));
  }
}

// The debouncing's clock, moved by hand from where the steady clock stands: a bounce comes within the bounce time
// however slow the machine is.
std::atomic<std::chrono::steady_clock::time_point> gKeyNow;
std::chrono::steady_clock::time_point KeyNow() { return gKeyNow; }
// The time is set before the clock is installed, so the firmware never reads an unset one. The
// destructor takes the clock out again, since a clock that stands still would hold up the tests
// that follow.
struct KeyClockByHand {
  KeyClockByHand() {
    gKeyNow = std::chrono::steady_clock::now();
    SetTriggerClock(KeyNow);
  }
  KeyClockByHand(const KeyClockByHand&) = delete;
  KeyClockByHand& operator=(const KeyClockByHand&) = delete;
  ~KeyClockByHand() { SetTriggerClock(nullptr); }
};

TEST_F(ScanModes, ABounceIsNoRelease) {
  const KeyClockByHand clock;
  Boot();
  // Waits until the firmware has noticed the move, so that the clock is not put forward before the
  // move has been timed.
  const auto move = [&](bool down) {
    board.trigger.SetDown(down);
    ASSERT_TRUE(WaitUntil([&] { return board.trigger.ChangeWasSeen(); }));
  };
  move(true);
  ASSERT_TRUE(WaitUntil(TriggerIsPressed));
  const auto pressed = TriggerPressTime().value();
  const auto later = [](std::chrono::milliseconds time) { gKeyNow = gKeyNow.load() + time; };
  later(10ms);
  move(false);
  later(10ms);
  move(true);  // 20 ms after the press, within the bounce time
  // The clock now stands 70 ms after the press. A release at 10 ms that was merely postponed would
  // have taken effect by now, and a bounce taken for a new press would have changed the press
  // time.
  later(50ms);
  EXPECT_TRUE(TriggerIsPressed());
  EXPECT_EQ(TriggerPressTime(), pressed);
  move(false);
  EXPECT_TRUE(WaitUntil([] { return !TriggerIsPressed(); })) << "a release after the bounce time counts";
}

TEST_F(ScanModes, OnlyAPressWithoutAReadGivesTheNoReadText) {
  Boot({"IF 1", kNoReadTextOn});
  ASSERT_TRUE(Scan(Code("ABC123")));
  EXPECT_EQ(Receive(7), "ABC123\r");
  EXPECT_TRUE(StaysUnread(Image(kFrameWidth, kFrameHeight, 200), 2));
  EXPECT_THAT(Receive(7), HasSubstr("NO READ"));
  ExpectDark();
}

TEST_F(ScanModes, TheReleaseMayActLateOrComeByItself) {
  Boot({kNoReadTextOn, "RAWCMD 844590"});  // 90 ms after the release
  EXPECT_TRUE(StaysUnread(Image(kFrameWidth, kFrameHeight, 200), 2));
  EXPECT_THAT(Receive(), HasSubstr("NO READ"));  // the scanner is not settled while the text is due

  for (const char* command : {"RAWCMD 138513", "RAWCMD 819710"}) ASSERT_TRUE(bench.Set(command));  // held one second
  Receive();
  // The key is never let go here, so the text can only come from the release that the firmware
  // makes by itself.
  bench.Press();
  EXPECT_THAT(Receive(7), HasSubstr("NO READ"));
  ExpectDark();
}

TEST_F(ScanModes, ADelayedReleaseIsWaitedForOnlyWhenItOwesTheNoReadText) {
  Boot();  // the release acts after 2.55 s
  EXPECT_TRUE(StaysUnread(Image(kFrameWidth, kFrameHeight, 200), 2));
  // No text is owed, so StaysUnread came back with the delay still running; a timer at zero would
  // mean that it had been waited for.
  EXPECT_GT(TimerRemainingMs(AppTimer::ReleaseDelay), 0);
}

TEST_F(ScanModes, TheFrameThatWasReadCanBeDumped) {
  // An 8-bit BMP of the 640 x 480 frame: 307,200 pixels and 1,078 bytes in front of them, which
  // are 14 and 40 bytes of headers and 256 palette entries of 4 bytes.
  constexpr size_t kPictureSize = 308'278;
  Boot({"IF 1", "DUMP -1"});
  ASSERT_TRUE(Scan(Code("ABC123")));
  const std::string received = Receive(kPictureSize + 7);
  EXPECT_EQ(received.substr(0, 2), "BM");
  EXPECT_EQ(received.substr(kPictureSize), "ABC123\r");
}

TEST_F(ScanModes, EveryNoReadIsDumpedUntilTheRequestIsWithdrawn) {
  constexpr size_t kPictureSize = 308'278;
  Boot({"IF 1", "DUMP -3"});
  EXPECT_TRUE(StaysUnread(BlankFrame(), 2));
  EXPECT_EQ(Receive(kPictureSize).substr(0, 2), "BM");
  ASSERT_TRUE(bench.Set("DUMP -128"));
  // Receive also empties what has arrived, so a failed try drains pictures and the next one starts
  // afresh. Both looks, a second apart, must find nothing.
  const auto quietForASecond = [&] {
    const bool quiet = Receive().empty();
    bench.Pause(1s);
    return quiet && Receive().empty();
  };
  ASSERT_TRUE(WaitUntil(quietForASecond));  // the pictures already on their way
  EXPECT_TRUE(StaysUnread(BlankFrame(), 2));
  EXPECT_TRUE(quietForASecond());
}

TEST_F(ScanModes, TheAimerComesOnAloneBeforeADelayedScan) {
  Boot({"SCNDLY 30"});
  board.camera.Show(Code("ABC123"));
  bool aimerAlone = false;
  board.trigger.SetDown(true);
  EXPECT_TRUE(WaitUntil([&] {
    // The aimer is alone only for a while, so each poll looks for it and the flag keeps what any
    // of them saw.
    aimerAlone |= Lights() == camera_driver::kLightingAimer && !Streaming();
    return KestroReadCount() == 1;
  }));
  EXPECT_TRUE(aimerAlone);
}

// In continuous mode, the time before the illumination comes on counts as frames without a read.
TEST_F(ScanModes, TheNoReadTextComesWhileTheAimerShowsAlone) {
  Boot({"SCNDLY 100", kNoReadTextOn});
  board.camera.Show(Code("ABC123"));
  ASSERT_TRUE(bench.Set("WM 1"));
  EXPECT_THAT(Receive(7), HasSubstr("NO READ"));
  // The code is in view all the time; a count of zero shows that the text came before any frame
  // was read.
  EXPECT_EQ(KestroReadCount(), 0u);
  ASSERT_TRUE(bench.Set("WM 0"));
}

TEST_F(ScanModes, TheAutomaticTriggerPressesAgainAndAgain) {
  Boot({"EMIT0 1", "EMIT1 1", "EMI 1"});
  board.camera.Show(Code("ABC123"));
  EXPECT_EQ(Receive(14), "ABC123\nABC123\n");
}

TEST_F(ScanModes, ContinuousModeRepeatsACodeUnlessToldNotTo) {
  Boot({"WM 1"});
  board.camera.Show(Code("ABC123"));
  EXPECT_EQ(Receive(14), "ABC123\nABC123\n");

  // The old code is taken away and its last repeats are dropped before the new one is shown, so
  // that only OTHER can arrive from here on.
  board.camera.ShowNothing();
  ASSERT_TRUE(bench.Set("SSTO 128"));
  Receive();
  board.camera.Show(Code("OTHER"));
  EXPECT_EQ(Receive(6), "OTHER\n");
  WaitForFrames(60);
  EXPECT_EQ(Receive(), "");

  ASSERT_TRUE(bench.Set("WM 0"));
  ExpectDark();
}

TEST_F(ScanModes, RepeatingModeReadsOnUntilTheRelease) {
  Boot({kRepeatingMode});
  bench.Press();
  // The key stays down while the picture changes, so the second read belongs to the same press.
  for (const std::string data : {"FIRST", "SECOND"}) {
    board.camera.Show(Code(data));
    EXPECT_EQ(Receive(data.size() + 1), data + "\n");
  }
  bench.Release();
  ExpectDark();
}

TEST_F(ScanModes, ASessionEndsWithItsRead) {
  Boot({"WM 2", kPresenceOff, "SSTO 0"});
  board.camera.Show(Code("ABC123"));
  for (uint32_t press = 1; press <= 2; ++press) {
    bench.Press();
    EXPECT_EQ(Receive(7), "ABC123\n");
    ExpectDark();
    bench.Release();
    bench.Settle();
    EXPECT_EQ(KestroReadCount(), press);
  }
}

TEST_F(ScanModes, AMovingObjectStartsAScanAndAStillOneDoesNot) {
  board.camera.Show(Stripes(0));
  Boot({"RAWCMD 419214", "WM 2"});  // scans give up after a second
  const auto scanning = [] { return TaskExists(TaskKind::Scan); };
  ASSERT_TRUE(WaitUntil(scanning)) << "a change of the settings starts one scan";
  // The scan that the settings started must be over first, or it would be mistaken for one that
  // the still picture set off.
  ASSERT_TRUE(WaitUntil([&] { return !scanning() && TaskExists(TaskKind::Presence); }));
  WaitForFrames(30);
  EXPECT_FALSE(scanning());

  board.camera.Show(Stripes(10));
  ASSERT_TRUE(WaitUntil(scanning));
}

class HostTrigger : public ScanModes, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(HostTrigger, ReadsOncePerPress) {
  Boot({"IF 2", "TEST 1", "SSTO 128", GetParam(), kPresenceOff});
  const std::string presses[][2] = {{"\x02VN_TON\x03", "\x02VN_TOF\x03"}, {"\x12", "\x13"}};
  uint32_t reads = 0;
  for (const auto& [press, release] : presses) {
    // Each press gets its own data, so a late repeat of the first code cannot pass for the second,
    // and SSTO 128 does not hold it back as a repeat.
    const std::string data = "CODE" + std::to_string(++reads);
    board.camera.Show(Code(data));
    Send(press);
    std::string received;
    // The answer to the command may come before the read and in pieces, so the pieces are
    // collected until the data turns up.
    EXPECT_TRUE(WaitUntil([&] { return (received += Receive()).find(data + "\r") != std::string::npos; }));
    Send(release);
    EXPECT_TRUE(WaitUntil([] { return !TriggerIsPressed(); }));
    bench.Settle();
    EXPECT_EQ(KestroReadCount(), reads);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostTrigger, ::testing::Values("WM 0", "WM 2", kRepeatingMode));

TEST_F(ScanModes, ExposureFindsDarkAndGlaringScenes) {
  Boot();
  for (const double light : {0.25, 6.0}) {
    board.camera.SetLight(light);
    EXPECT_TRUE(Scan(Code("ABC123"))) << light;

    bench.Press();
    // Holds for a brightness between 0.55 and 0.65, where a grey of 200 comes out within 10 of
    // 120.
    const auto nearTarget = [&] { return std::abs(200 * board.camera.Brightness() - 120) < 10; };
    EXPECT_TRUE(WaitUntil(nearTarget)) << light;
    bench.Release();
  }
}

TEST_F(ScanModes, ASymbolOffCentreNeedsTheWindowLifted) {
  Boot();
  Image scene(kFrameWidth, kFrameHeight, 220);
  const Image centred = Code("42");
  // Moves the block around the symbol up by 180 rows, from rows 180 to 299 to the top of the
  // frame. The same scene is used before and after the setting, so only the window can make the
  // difference.
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 300; ++x) scene.At(x + 170, y) = centred.At(x + 170, y + 180);
  }
  EXPECT_TRUE(StaysUnread(scene));
  ASSERT_TRUE(bench.Set("DECWIN 0"));
  EXPECT_TRUE(Scan(scene));
}

}  // namespace
}  // namespace kestro
