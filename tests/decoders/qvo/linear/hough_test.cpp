#include "decoders/qvo/linear/search/hough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// The bar edges of a photographed symbol as an edge tracer would give them: one segment per edge, in frame
// coordinates, from the artwork's transitions placed as Photograph places them.
std::vector<QvoEdgeSegment> BarEdges(const Artwork& art, const Shot& shot) {
  const Image& image = art.image;
  const int row = image.Height() / 2;
  const double scale = shot.moduleSize / art.pixelsPerModule;
  const double a = shot.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const auto place = [&](double u, double v) {
    const double x = (u - image.Width() / 2.0) * scale, y = (v - image.Height() / 2.0) * scale;
    return QvoPoint{int(std::lround(shot.centre.x + c * x - s * y)), int(std::lround(shot.centre.y + s * x + c * y))};
  };
  std::vector<QvoEdgeSegment> edges;
  // The artwork has no quiet zone: its first and last columns are bar edges too.
  for (int u = 0; u <= image.Width(); ++u) {
    const bool edge = u == 0 || u == image.Width() || (image.At(u, row) < 128) != (image.At(u - 1, row) < 128);
    if (!edge) continue;
    const QvoPoint p = place(u, 2), q = place(u, image.Height() - 3);
    edges.push_back({p.x, p.y, q.x, q.y});
  }
  return edges;
}

TEST(QvoHough, ReadsACode128TurnedAwayFromTheScanLines) {
  for (const double angle : {45.0, 120.0}) {
    LinearBench bench;
    const Artwork art = Encode({.symbology = BARCODE_CODE128, .data = "Turn-45", .height = 30});
    const Shot shot{.moduleSize = 2.5, .angle = angle, .centre = {300, 220}};
    bench.Show(Photograph(art, shot));
    const auto edges = BarEdges(art, shot);
    std::vector<uint8_t> work(400000);
    EXPECT_GT(QvoHoughEdgeSearch(bench.engine, edges, work, 1), 0) << angle;
    EXPECT_EQ(bench.Text(), "Turn-45") << angle;
  }
}

// The same from the edges the dispatcher traces in the frame itself, at half and at quarter resolution, with the
// symbol in a corner of the frame, away from the rows and columns scanned around the aim point.
TEST(QvoHough, ReadsACode128TurnedFromTheTracedEdgesOfTheFrame) {
  struct EdgeMap {
    int mode, threshold, minimumLength;
  };
  for (const EdgeMap map : {EdgeMap{2, 8, 12}, EdgeMap{4, 4, 6}}) {
    LinearBench bench;
    const Shot shot{.moduleSize = 2.5, .angle = 45, .centre = {165, 125}};
    bench.Show(Photograph(Encode({.symbology = BARCODE_CODE128, .data = "Turn-45", .height = 30}), shot));
    const uint32_t count = QvoBuildEdgeMap(bench.engine, map.mode, map.threshold, map.minimumLength);
    ASSERT_GT(count, 0u) << map.mode;
    const std::span<const QvoEdgeSegment> edges(bench.engine.work.segments.segments.data(), count);
    std::vector<uint8_t> work(400000);
    EXPECT_GT(QvoHoughEdgeSearch(bench.engine, edges, work, 1), 0) << map.mode;
    EXPECT_EQ(bench.Text(), "Turn-45") << map.mode;
  }
}

// The averaged profile between the outermost bars reads on its own.
TEST(QvoHough, ReadsBetweenTheOutermostBars) {
  LinearBench bench;
  const Artwork art = Encode({.symbology = BARCODE_CODE128, .data = "Edge-7", .height = 30});
  const Shot shot{.moduleSize = 2.0, .angle = 30};
  bench.Show(Photograph(art, shot));
  const auto edges = BarEdges(art, shot);
  ASSERT_GE(edges.size(), 2u);
  const QvoEdgeSegment& a = edges.front();
  const QvoEdgeSegment& b = edges.back();
  QvoHoughCandidate candidate;
  candidate.firstEdge = {a.x0, a.y0, a.x1, a.y1};
  candidate.secondEdge = {b.x0, b.y0, b.x1, b.y1};
  candidate.barHeight = uint16_t(std::hypot(a.x1 - a.x0, a.y1 - a.y0));
  candidate.edgesFound = true;
  QvoSegment axis{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  EXPECT_GT(QvoDecodeBetweenEdges(bench.engine, candidate, axis), 0);
  EXPECT_EQ(bench.Text(), "Edge-7");
}

TEST(QvoHough, FewSegmentsGiveNoCandidate) {
  LinearBench bench;
  bench.Show(Image(640, 480, 200));
  const std::vector<QvoEdgeSegment> edges = {{10, 10, 10, 50}, {20, 10, 20, 50}};
  std::vector<uint8_t> work(400000);
  EXPECT_EQ(QvoHoughEdgeSearch(bench.engine, edges, work, 1), 0);
  EXPECT_EQ(bench.engine.lineScan.segmentCount, 0);
}

// A mid-point counts for an axis line only within a squared distance below 65 (about 8.06 pixels). Segments at
// 45 degrees along the line x + y = 0 about the centre of a blank frame, and a second row of three whose mid-points
// lie on x + y = 12, 8.49 pixels beside it: that row stays out of the first line's fit and gives a second line.
TEST(QvoHough, MidPointsBesideTheNearBandMakeALineOfTheirOwn) {
  const auto along45 = [](int x, int y, int half) {
    return QvoEdgeSegment{320 + x - half, 240 + y - half, 320 + x + half, 240 + y + half};
  };
  std::vector<QvoEdgeSegment> axisRow;
  for (int t = -40; t <= 40; t += 10) axisRow.push_back(along45(t, -t, 10));
  std::vector<QvoEdgeSegment> both = axisRow;
  for (const auto& [x, y] : {std::pair{6, 6}, std::pair{14, -2}, std::pair{-2, 14}}) both.push_back(along45(x, y, 30));
  const auto linesLaid = [](const std::vector<QvoEdgeSegment>& edges) {
    LinearBench bench;
    bench.Show(Image(640, 480, 200));
    std::vector<uint8_t> work(400000);
    QvoHoughEdgeSearch(bench.engine, edges, work, 1);
    return bench.engine.lineScan.segmentCount;
  };
  const int one = linesLaid(axisRow);
  ASSERT_GT(one, 0);
  EXPECT_EQ(linesLaid(both), 2 * one);
}

TEST(QvoHough, EdgeStrengthFollowsTheEdge) {
  Image image(40, 40, 200);
  for (int y = 0; y < 40; ++y)
    for (int x = 20; x < 40; ++x) image.At(x, y) = 20;
  LinearBench bench;
  bench.Show(image);
  EXPECT_GT(QvoEdgeStrength(bench.engine.image, {20, 5}, {20, 35}),
            QvoEdgeStrength(bench.engine.image, {15, 5}, {15, 35}));
  QvoSegment segment{16, 5, 16, 35};
  QvoSnapSegmentToEdge(bench.engine.image, {0, 20, 39, 20}, segment);
  EXPECT_NEAR(segment.x0, 19.5, 1);
  EXPECT_NEAR(segment.x1, 19.5, 1);
}

}  // namespace
}  // namespace kestro::qvo
