// Pharmacode (X'1'). The engine offers no property that turns it on, so its scan wrapper is called here by hand on
// one scan line of a frame of the independent encoder's symbol, with the settings words set by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/pharmacode/pharmacode.h"
#include "decoders/integrated/linear/scan_line.h"

namespace kestro {
namespace {

class Pharmacode : public testing::Test {
 protected:
  static IntgSettings& settings() { return IntgEngineSettings(); }
  std::vector<std::string> Scan(Image& frame, IntgLineDirection direction) {
    return rig_.Scan(frame, direction, IntgScanX1);
  }

  static Image Frame(const std::string& data, double angle = 0, double moduleSize = 2) {
    return Photograph(Encode({.symbology = BARCODE_PHARMA, .data = data, .height = 20}),
                      {.moduleSize = moduleSize, .angle = angle, .blur = 0.7});
  }

  testing_linear::ScanLineRig rig_;
};

TEST_F(Pharmacode, ReadsTheEncodersSymbols) {
  for (const std::string data : {"1234", "15", "131070", "65535"}) {
    for (const double moduleSize : {2.0, 3.0}) {
      Image frame = Frame(data, 0, moduleSize);
      EXPECT_EQ(Scan(frame, IntgLineDirection::Horizontal), std::vector<std::string>{"]X1" + data})
          << data << " at " << moduleSize;
    }
  }
  Image tilted = Frame("1234", 8);
  EXPECT_EQ(Scan(tilted, IntgLineDirection::Horizontal), std::vector<std::string>{"]X11234"});
}

TEST_F(Pharmacode, ReadsWithEitherSamplingAndEitherThreshold) {
  Image frame = Frame("4711");
  for (const int single : {0, 1}) {
    for (const int twoThirds : {0, 1}) {
      settings()[IntgSetting::TrackerSingleLine] = single;
      settings()[IntgSetting::X1ThresholdRule] = twoThirds;
      EXPECT_EQ(Scan(frame, IntgLineDirection::Horizontal), std::vector<std::string>{"]X14711"}) << single << twoThirds;
    }
  }
}

TEST_F(Pharmacode, ReadsOnlyTheChosenLineDirection) {
  Image upright = Frame("1234");
  Image turned = Frame("1234", 90);
  EXPECT_TRUE(Scan(turned, IntgLineDirection::Horizontal).empty());
  EXPECT_TRUE(Scan(upright, IntgLineDirection::Vertical).empty());
  settings()[IntgSetting::X1VerticalLines] = 1;
  EXPECT_TRUE(Scan(upright, IntgLineDirection::Horizontal).empty());
  EXPECT_EQ(Scan(turned, IntgLineDirection::Vertical), std::vector<std::string>{"]X11234"});
}

TEST_F(Pharmacode, WeighsTheBarsFromTheOtherEndWhenAsked) {
  // 1234 read from its other end: the bars' weights reversed.
  settings()[IntgSetting::X1ReverseReading] = 1;
  Image frame = Frame("1234");
  const auto got = Scan(frame, IntgLineDirection::Horizontal);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_NE(got[0], "]X11234");
  settings()[IntgSetting::X1ReverseReading] = 0;
  Image rotated = Frame("1234", 180);
  EXPECT_EQ(Scan(rotated, IntgLineDirection::Horizontal), got);
}

// As a screen shows it: no blur, whole pixels a module. A half turn or three quarters meet the bars from the other
// end, which the reversed weights undo.
TEST_F(Pharmacode, ReadsSharpFramesAtEachRightAngle) {
  const ModuleRows modules = EncodeModules({.symbology = BARCODE_PHARMA, .data = "1234"});
  for (const int moduleSize : {2, 3}) {
    for (int turns = 0; turns < 4; ++turns) {
      const bool vertical = turns % 2 == 1;
      settings()[IntgSetting::X1VerticalLines] = vertical ? 1 : 0;
      settings()[IntgSetting::X1ReverseReading] = turns >= 2 ? 1 : 0;
      Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns, .barHeight = 20});
      EXPECT_EQ(Scan(frame, vertical ? IntgLineDirection::Vertical : IntgLineDirection::Horizontal),
                std::vector<std::string>{"]X11234"})
          << moduleSize << " pixels, " << 90 * turns << " degrees";
    }
  }
}

TEST_F(Pharmacode, KeepsToTheValueAndBarLimits) {
  Image frame = Frame("1234");
  settings()[IntgSetting::X1MaxValue] = 1233;
  EXPECT_TRUE(Scan(frame, IntgLineDirection::Horizontal).empty());
  settings()[IntgSetting::X1MaxValue] = 1234;
  settings()[IntgSetting::X1MinBars] = 11;  // 1234 has 10
  EXPECT_TRUE(Scan(frame, IntgLineDirection::Horizontal).empty());
}

// Widths in samples of the light runs: a quiet zone, then bars (the gaps) and spaces, then a quiet zone.
std::vector<IntgX1Run> Runs(const std::vector<int>& bars, int space) {
  std::vector<IntgX1Run> runs{{0, 60}};
  for (size_t i = 0; i < bars.size(); ++i) {
    const int32_t start = runs.back().end + bars[i];
    runs.push_back({start, start + (i + 1 < bars.size() ? space : 60)});
  }
  return runs;
}

TEST(PharmacodeLine, ValuesOfNarrowAndWideBarsFromEitherEnd) {
  const IntgX1Limits first{1, 16, 0, 1 << 20, false};
  const IntgX1Limits last{1, 16, 0, 1 << 20, true};
  // Narrow 5 samples, wide 15, spaces 10: bars 1, 2, 1, 1, 2 from the first.
  const auto runs = Runs({5, 15, 5, 5, 15}, 10);
  EXPECT_EQ(IntgX1ReadRuns(runs, first)->value, 1 + 4 + 4 + 8 + 32);
  EXPECT_EQ(IntgX1ReadRuns(runs, last)->value, 2 + 2 + 4 + 16 + 16);
  // One width, narrower than 0.8 of the spaces: all narrow.
  EXPECT_EQ(IntgX1ReadRuns(Runs({5, 5, 5, 5, 5}, 10), first)->value, 31);
  EXPECT_EQ(IntgX1ReadRuns(Runs({15, 15, 15, 15, 15}, 10), first)->value, 62);
  // Bars wider than four narrow ones have no place in the code.
  EXPECT_FALSE(IntgX1ReadRuns(Runs({5, 21, 5, 5}, 10), first));
}

}  // namespace
}  // namespace kestro
