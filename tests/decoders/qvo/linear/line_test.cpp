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
