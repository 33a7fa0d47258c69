#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/qvo/linear/line/sampling.h"
#include "decoders/qvo/linear/line/segment.h"

namespace kestro::qvo {
namespace {

Image Stripes() {
  Image image(640, 480, 200);
  for (int y = 0; y < 480; ++y)
    for (int x = 100; x < 540; x += 9) image.At(x, y) = image.At(x + 1, y) = 40;
  return image;
}

TEST(QvoSegments, TheBudgetEndsThePass) {
  LinearBench bench;
  bench.Show(Image(640, 480, 200));
  for (int i = 1; i < kQvoSegmentBudget; ++i)
    QvoScanLineSegment(bench.engine, 0, 10, 639, 10, 0, nullptr, nullptr, false);
  EXPECT_EQ(bench.engine.lineScan.budgetExhausted, 0u);
  EXPECT_EQ(QvoScanLineSegment(bench.engine, 0, 10, 639, 10, 0, nullptr, nullptr, false), 0);
  EXPECT_EQ(bench.engine.lineScan.budgetExhausted, 1u);
  EXPECT_EQ(bench.engine.lineScan.segmentCount, kQvoSegmentBudget);
}

TEST(QvoSegments, ShortSegmentsCountAndSuccessiveOnesAlternate) {
  LinearBench bench;
  bench.Show(Stripes());
  EXPECT_EQ(QvoScanLineSegment(bench.engine, 10, 10, 14, 14, 0, nullptr, nullptr, false), 0);
  EXPECT_EQ(bench.engine.lineScan.segmentCount, 1);
  QvoScanLineSegment(bench.engine, 0, 20, 639, 20, 0, nullptr, nullptr, false);
  const QvoSegment first = bench.engine.lineGeometry.segment;
  QvoScanLineSegment(bench.engine, 0, 20, 639, 20, 0, nullptr, nullptr, false);
  const QvoSegment second = bench.engine.lineGeometry.segment;
  EXPECT_EQ(first.x0, second.x1);
  EXPECT_EQ(first.x1, second.x0);
}

TEST(QvoSegments, SegmentsReachingOutOfTheImageAreCut) {
  LinearBench bench;
  bench.Show(Stripes());
  QvoScanLineSegment(bench.engine, -300, 200, 1000, 260, 0, nullptr, nullptr, false);
  const QvoSegment s = bench.engine.lineGeometry.segment;
  for (const int x : {s.x0, s.x1}) EXPECT_TRUE(x >= 0 && x < 640);
  for (const int y : {s.y0, s.y1}) EXPECT_TRUE(y >= 0 && y < 480);
  EXPECT_LE(bench.engine.lineGeometry.sampleCount, 640);
}

TEST(QvoProfiles, EdgeMethodsCycleAndShortProfilesAreSkipped) {
  LinearBench bench;
  bench.Show(Stripes());
  std::vector<uint8_t> flat(49, 128);
  uint32_t postal = 0;
  EXPECT_EQ(QvoDecodeProfile(bench.engine, flat, nullptr, 0, postal), 0);
  EXPECT_EQ(bench.engine.lineMethod.edgeMethodCounter, -1);
  flat.resize(200, 128);
  std::vector<int> methods;
  for (int i = 0; i < 4; ++i) {
    QvoDecodeProfile(bench.engine, flat, nullptr, 0, postal);
    methods.push_back(bench.engine.lineMethod.edgeMethodCounter);
  }
  EXPECT_EQ(methods, (std::vector<int>{0, 1, 2, 0}));  // half-sample, quarter, quarter, half again
  bench.engine.lineMethod.codewordWidthHint = 61;
  QvoDecodeProfile(bench.engine, flat, nullptr, 0, postal);
  EXPECT_EQ(bench.engine.lineMethod.edgeMethodCounter, -5);
}

TEST(QvoProfiles, InterpolationNeverWrapsBelowBlack) {
  LinearBench bench;
  std::vector<uint8_t> edge(100, 255);
  for (size_t i = 50; i < edge.size(); ++i) edge[i] = 0;
  QvoInterpolateHalf(bench.engine, edge);
  QvoInterpolateQuarter(bench.engine, edge);
  for (int i = 0; i < bench.engine.elements.profileLength; ++i) EXPECT_LE(bench.engine.work.profile[size_t(i)], 300);
}

// A line of faint contrast (its lightest block below 100 grey levels) is binarised on doubled samples: its bars and
// spaces come out as they are printed, on the scale of its doubled local means.
TEST(QvoProfiles, FaintLinesGiveTheirBarsAndSpaces) {
  constexpr int kBars = 20, kUnit = 6, kQuiet = 60;
  for (const auto& [dark, light] : {std::pair{40, 80}, std::pair{50, 95}, std::pair{60, 180}}) {
    LinearBench bench;
    std::vector<uint8_t> profile(size_t(2 * kQuiet + 2 * kBars * kUnit), uint8_t(light));
    for (int bar = 0; bar < kBars; ++bar)
      for (int i = 0; i < kUnit; ++i) profile[size_t(kQuiet + 2 * bar * kUnit + i)] = uint8_t(dark);
    QvoInterpolateHalf(bench.engine, profile);
    const uint16_t firstDark = QvoBinarizeProfile(bench.engine, 2);
    const QvoElementWidths& e = bench.engine.elements;
    ASSERT_EQ(e.count, uint32_t(2 * kBars + 1)) << dark << " on " << light;
    EXPECT_EQ(firstDark, 0);
    for (uint32_t i = 1; i + 1 < e.count; ++i) EXPECT_NEAR(e.widths[i], 2 * kUnit, 1) << "element " << i;
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// Elements shorter than two samples join their neighbours; the widths still cover the whole profile, bar and space
// alternating, however many such slivers follow each other.
TEST(QvoProfiles, SliversJoinTheirNeighboursAndNoWidthIsLost) {
  constexpr uint16_t kDark = 40, kLight = 200;
  struct Case {
    std::vector<int> runs;  // light first; runs of one sample are slivers
    std::vector<uint16_t> widths;
  };
  const std::vector<Case> cases = {
      // One sliver: it and the element before it join the element after it.
      {{60, 10, 12, 1, 12, 10, 60}, {60, 10, 25, 10, 60}},
      // Two slivers in a row: the first joins the light before it into the second, which stands.
      {{60, 10, 12, 1, 1, 12, 10, 60}, {60, 10, 14, 12, 10, 60}},
  };
  for (const Case& c : cases) {
    LinearBench bench;
    QvoElementWidths& e = bench.engine.elements;
    int length = 0;
    for (size_t r = 0; r < c.runs.size(); ++r)
      for (int i = 0; i < c.runs[r]; ++i) bench.engine.work.profile[size_t(length++)] = r % 2 == 0 ? kLight : kDark;
    e.profileLength = length;
    e.blockMean = (kDark + kLight) / 2, e.blockMin = kDark, e.blockMax = kLight;
    e.centre = length / 2;
    QvoBinarizeProfile(bench.engine, 1);
    const std::vector<uint16_t> widths(e.widths.begin(), e.widths.begin() + e.count);
    EXPECT_EQ(widths, c.widths) << testing::PrintToString(c.runs);
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// An oblique line is sampled whole from either end, also from an end on the image's last row or column, where the
// interpolation needs no pixel beyond it.
TEST(QvoSegments, ObliqueLinesFromTheLastRowOrColumnAreSampledWhole) {
  LinearBench bench;
  bench.Show(Stripes());
  std::array<uint8_t, kQvoMaxGreySamples> grey{};
  struct Case {
    std::array<int32_t, 4> segment;
    uint32_t count;
  };
  const std::vector<Case> cases = {
      {{600, 479, 0, 300}, 600},  // x-major, up from the last row
      {{0, 300, 600, 479}, 600},  // the same line down to it: one sample per column before the last
      {{639, 400, 400, 0}, 400},  // y-major, left from the last column
      {{400, 0, 639, 400}, 400},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QvoSampleSegment(bench.engine, c.segment, grey, false).count, c.count)
        << c.segment[0] << "," << c.segment[1] << " to " << c.segment[2] << "," << c.segment[3];
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

// The whole-profile cut walks to both ends without stopping at a quiet zone: every bar of the line comes out, from
// the first walked sample on, and a closing width of 512 ends the list.
TEST(QvoProfiles, TheWholeProfileCutKeepsEveryBarAndClosesWith512) {
  // Grey samples: paper, three bars two samples wide 6 apart, 60 samples of paper, one more bar, paper.
  std::vector<uint8_t> grey(200, 210);
  for (const int at : {20, 26, 32, 98}) grey[size_t(at)] = grey[size_t(at) + 1] = 40;
  LinearBench bench;
  QvoInterpolateQuarter(bench.engine, grey);
  std::array<uint16_t, kQvoMaxElements + 1> widths{};
  const int mean = bench.engine.elements.blockMean;
  const QvoProfileCut cut = QvoBinarizeWholeProfile(bench.engine, 4, mean, widths);
  ASSERT_EQ(cut.count, 10u);  // light, 3 bars and 2 spaces, the long light, the fourth bar, light, 512
  EXPECT_EQ(cut.firstColour, 0);
  EXPECT_EQ(widths[9], 512);
  EXPECT_EQ(widths[10], 0);
  uint32_t sum = 0;
  for (uint32_t i = 0; i + 1 < cut.count; ++i) sum += widths[i];
  EXPECT_EQ(sum, uint32_t(bench.engine.elements.profileLength - 2 * 2 * 4));  // the walks leave 2s at each end
  for (const int bar : {1, 3, 5, 7}) EXPECT_NEAR(widths[size_t(bar)], 8, 2) << bar;
}

}  // namespace
}  // namespace kestro::qvo
