#include <gtest/gtest.h>

#include <thread>

#include "devices/scan_mode.h"
#include "output/reads/repeat_filter.h"
#include "output/reads/statistics_period.h"
#include "records.h"
#include "settings/fields/scan.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kFiveSeconds = 100;

class RepeatFilter : public testing::Test {
 protected:
  void ReadOnce(ScanMode mode, const Choices& settings) {
    ActiveProfile() = FactoryProfileWith(settings);
    SetScanMode(mode);
    ClearResultHistory();
    before_ = WallClock::now();
    ASSERT_TRUE(IsNew("A", before_));
    ResultHistoryAdd(Symbol(SymbologyCode::Code128, "A"));
    after_ = WallClock::now();
  }

  static bool IsNew(std::string_view data, WallTime readTime) {
    DecodeResult result = Symbol(SymbologyCode::Code128, data);
    result.readTime = readTime;
    return IsNewRead(result);
  }

  WallTime before_;  // the first read was accepted between these
  WallTime after_;
};

TEST_F(RepeatFilter, HoldsBackTheSameCodeForTheDelay) {
  ReadOnce(ScanMode::Continuous, {{kSameCodeDelay, kFiveSeconds}});
  EXPECT_FALSE(IsNew("A", before_ + 5s));
  EXPECT_TRUE(IsNew("A", after_ + 5001ms));
  EXPECT_TRUE(IsNew("A", before_ - 1h)) << "the clock was set back";
  EXPECT_TRUE(IsNew("B", WallClock::now()));
}

TEST_F(RepeatFilter, NeverRepeatsOnRequest) {
  ReadOnce(ScanMode::Continuous, {kSameCodeNever});
  EXPECT_FALSE(IsNew("A", after_ + 24h));
  RememberLastRead(AsBytes("as decoded"));
  EXPECT_FALSE(IsNew("as decoded", after_));
  EXPECT_TRUE(IsNew("B", after_));
}

TEST_F(RepeatFilter, InASessionEachSightingRestartsTheDelay) {
  ReadOnce(ScanMode::Session, {{kSameCodeDelay, kFiveSeconds}});
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(IsNew("A", before_ + 5s));
  EXPECT_FALSE(IsNew("A", after_ + 5010ms));
}

TEST_F(RepeatFilter, LeavesEveryPressItsRead) {
  ReadOnce(ScanMode::Held, {});
  EXPECT_TRUE(IsNew("A", after_));
}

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
