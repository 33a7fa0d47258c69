/*
 * Checks the filter that holds back repeated reads, and the statistics kept over frames. The
 * filter tests run on a clock moved by hand: ReadOnce sets profile and scan mode and records one
 * read of "A", then SeenAfter moves the clock on and asks whether the same code counts as new.
 * Profile, scan mode, history and clock are global, so ReadOnce has to come first in each test.
 */
#include <gtest/gtest.h>

#include "devices/scan_mode.h"
#include "output/reads/repeat_filter.h"
#include "output/reads/statistics_period.h"
#include "records.h"
#include "settings/fields/scan.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;

// The setting counts in steps of 50 ms: 100 x 50 ms = 5 s.
constexpr unsigned kFiveSeconds = 100;

// The filter's clock, moved by hand.
WallTime gNow = WallTime(std::chrono::hours(500'000));
// A plain function over a global, so that the filter can call it as its clock and see each change
// at once.
WallTime HandNow() { return gNow; }

class RepeatFilter : public testing::Test {
 protected:
  RepeatFilter() { SetRepeatFilterClock(HandNow); }
  // Takes the hand-moved clock away again, so that it does not outlast the test.
  ~RepeatFilter() override { SetRepeatFilterClock(nullptr); }

  void ReadOnce(ScanMode mode, const Choices& settings) {
    ActiveProfile() = FactoryProfileWith(settings);
    SetScanMode(mode);
    // Must come before the first IsNew, or an "A" left by an earlier test would count as the
    // previous read.
    ClearResultHistory();
    ASSERT_TRUE(IsNew("A", gNow));
    ResultHistoryAdd(Symbol(SymbologyCode::Code128, "A"));
  }

  // The same code seen again this much later.
  static bool SeenAfter(std::chrono::milliseconds time) {
    // Steps add up: 4 s and then 1 s ask about a moment 5 s after the read.
    gNow += time;
    return IsNew("A", gNow);
  }

  static bool IsNew(std::string_view data, WallTime readTime) {
    DecodeResult result = Symbol(SymbologyCode::Code128, data);
    result.readTime = readTime;
    return IsNewRead(result);
  }
};

// The delay includes its end: at exactly 5 s the code is still held back, and 1 ms later it is
// new. A read time before the recorded one also counts as new, so a clock set back cannot block a
// code.
TEST_F(RepeatFilter, HoldsBackTheSameCodeForTheDelay) {
  ReadOnce(ScanMode::Continuous, {{kSameCodeDelay, kFiveSeconds}});
  EXPECT_FALSE(SeenAfter(4s));
  EXPECT_FALSE(SeenAfter(1s)) << "a sighting outside a session does not restart the delay";
  EXPECT_TRUE(SeenAfter(1ms));
  EXPECT_TRUE(IsNew("A", gNow - 1h)) << "the clock was set back";
  EXPECT_TRUE(IsNew("B", gNow));
}

TEST_F(RepeatFilter, NeverRepeatsOnRequest) {
  ReadOnce(ScanMode::Continuous, {kSameCodeNever});
  EXPECT_FALSE(SeenAfter(24h));
  // The text as decoded is remembered beside the history, so a repeat is recognised even if the
  // output was rewritten.
  RememberLastRead(AsBytes("as decoded"));
  EXPECT_FALSE(IsNew("as decoded", gNow));
  EXPECT_TRUE(IsNew("B", gNow));
}

TEST_F(RepeatFilter, InASessionEachSightingRestartsTheDelay) {
  ReadOnce(ScanMode::Session, {{kSameCodeDelay, kFiveSeconds}});
  EXPECT_FALSE(SeenAfter(4s));
  EXPECT_FALSE(SeenAfter(5s)) << "9 s after the read, 5 s after the last sighting";
  EXPECT_TRUE(SeenAfter(5001ms));
}

TEST_F(RepeatFilter, LeavesEveryPressItsRead) {
  // No delay is set, and even a repeat at the same instant passes in this mode.
  ReadOnce(ScanMode::Held, {});
  EXPECT_TRUE(SeenAfter(0ms));
}

// The five decode times average 150 / 5 = 30 ms, and the text shown stops at the CR. The next
// count after a full period starts a new one, and frames without a read leave their 99 ms out of
// the decode time.
TEST(Statistics, ReportFiveFrames) {
  const std::vector read = {Symbol(SymbologyCode::Code128, "ABC\rD")};
  output::StatisticsPeriod period;
  for (const int decodeMs : {20, 10, 50, 40, 30}) period.Count(read, decodeMs);
  EXPECT_TRUE(period.Full());
  EXPECT_EQ(period.SummaryLine(), "Dec.Succ. 100% (5 of 5); Read Time 0 (0-0) ms; Dec.Time 30 (10-50) ms");
  EXPECT_EQ(period.TestLine(true), "ABC 5 0 0 /");

  for (int frame = 0; frame < 5; ++frame) period.Count({}, 99);
  EXPECT_EQ(period.SummaryLine(), "Dec.Succ. 0% (0 of 5); Read Time 0 (0-0) ms; Dec.Time 0 (0-0) ms");
  EXPECT_EQ(period.TestLine(false), "0 0 0 ");
}

}  // namespace
}  // namespace kestro
