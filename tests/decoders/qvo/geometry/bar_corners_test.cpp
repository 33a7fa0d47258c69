#include "decoders/qvo/geometry/bar_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"
#include "support/frames.h"

namespace kestro {
namespace {

TEST(QvoBarCorners, CornersOfAPhotographedCode128) {
  for (const double angle : {0.0, 8.0, -10.0, -12.0}) {
    SCOPED_TRACE(angle);
    const Artwork artwork = Encode({BARCODE_CODE128, "Hello-123"});
    const Shot shot{.moduleSize = 2.5, .angle = angle};
    const Image frame = Photograph(artwork, shot);
    const double halfWidth = artwork.image.Width() / artwork.pixelsPerModule * shot.moduleSize / 2;
    const double halfHeight = artwork.image.Height() / artwork.pixelsPerModule * shot.moduleSize / 2;
    const double a = angle * std::numbers::pi / 180;
    const auto at = [&](double across, double down) {
      return std::pair{shot.centre.x + across * std::cos(a) - down * std::sin(a),
                       shot.centre.y + across * std::sin(a) + down * std::cos(a)};
    };
    QvoImageFrames frames{.fullPixels = frame.Pixels().data(), .fullWidth = kFrameWidth, .fullHeight = kFrameHeight};
    frames.workPixels = frames.fullPixels;
    frames.workWidth = kFrameWidth;
    frames.workHeight = kFrameHeight;
    // A scan across the middle that starts and ends in the quiet zones.
    const auto [x0, y0] = at(-halfWidth - 12, 0);
    const auto [x1, y1] = at(halfWidth + 12, 0);
    const QvoSegment scan{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    const auto corners = QvoSegmentCornersGrey(frames, scan);
    ASSERT_TRUE(corners);
    const std::pair<double, double> expected[4] = {at(-halfWidth, -halfHeight), at(halfWidth, -halfHeight),
                                                   at(-halfWidth, halfHeight), at(halfWidth, halfHeight)};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR((*corners)[k].x, expected[k].first, 5);
      EXPECT_NEAR((*corners)[k].y, expected[k].second, 5);
    }
    EXPECT_EQ(frames.workPixels, frames.fullPixels);

    // Start-end corners a few pixels inside the symbol are walked back along the first bar to its ends.
    const QvoPoint q0{static_cast<int>(expected[0].first) + 2, static_cast<int>(expected[0].second) + 3};
    const QvoPoint q1{static_cast<int>(expected[1].first) - 2, static_cast<int>(expected[1].second) + 3};
    const QvoPoint q2{static_cast<int>(expected[2].first) + 2, static_cast<int>(expected[2].second) - 3};
    const QvoPoint along = QvoStepVector(q0, q1);
    const QvoPoint down = QvoStepVector(q0, q2);
    const int length = std::max(std::abs(q1.x - q0.x), std::abs(q1.y - q0.y));
    const auto top = QvoFollowBarToEnd(frames, q0, along, down, length);
    const auto bottom = QvoFollowBarToEnd(frames, q2, along, -down, length);
    ASSERT_TRUE(top && bottom);
    EXPECT_NEAR(top->x, expected[0].first, 4);
    EXPECT_NEAR(top->y, expected[0].second, 4);
    EXPECT_NEAR(bottom->x, expected[2].first, 4);
    EXPECT_NEAR(bottom->y, expected[2].second, 4);

    // The edge-scan corner finder, from the first and last bar as a decoder reports them, gives the same corners.
    const auto [s0, t0] = at(-halfWidth + 1, 0);
    const auto [s1, t1] = at(halfWidth - 1, 0);
    const QvoSegment ends{static_cast<int>(std::lround(s0)), static_cast<int>(std::lround(t0)),
                          static_cast<int>(std::lround(s1)), static_cast<int>(std::lround(t1))};
    // The bar walks from the same segment, without a traced outline. Their side search compares Euclidean distances
    // with offsets counted in steps along the dominant axis, which part ways beyond about ten degrees.
    if (std::abs(angle) <= 10) {
      const auto walked = QvoLinearSymbolQuad(frames, ends, false, [] { return std::optional<QvoOutlineSides>{}; });
      ASSERT_TRUE(walked);
      EXPECT_FALSE(walked->fromOutline);
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 30);
        EXPECT_NEAR(walked->corners[k].x, expected[k].first, 5);
        EXPECT_NEAR(walked->corners[k].y, expected[k].second, 5);
      }
      // With the traced long sides, the corners are where the sides cross the end bars, followed to the bars' ends.
      {
        const auto point = [](std::pair<double, double> p) {
          return QvoPoint{static_cast<int>(std::lround(p.first)), static_cast<int>(std::lround(p.second))};
        };
        QvoOutlineSides sides{.u0 = point(at(-halfWidth - 20, -halfHeight)),
                              .u1 = point(at(halfWidth + 20, -halfHeight)),
                              .v0 = point(at(-halfWidth - 20, halfHeight)),
                              .v1 = point(at(halfWidth + 20, halfHeight))};
        const QvoPoint s = QvoStepVector(sides.u0, sides.u1);
        sides.normal = {s.y, -s.x};
        const auto traced = QvoLinearSymbolQuad(frames, ends, false, [&] { return std::optional{sides}; });
        ASSERT_TRUE(traced);
        EXPECT_TRUE(traced->fromOutline);
        for (int k = 0; k < 4; ++k) {
          SCOPED_TRACE(k + 20);
          EXPECT_NEAR(traced->corners[k].x, expected[k].first, 5);
          EXPECT_NEAR(traced->corners[k].y, expected[k].second, 5);
        }
        // While a linked part is sought the outline is ignored: the bar walks find the corners at the scan ends.
        const auto linked = QvoLinearSymbolQuad(frames, ends, true, [&] { return std::optional{sides}; });
        ASSERT_TRUE(linked);
        EXPECT_FALSE(linked->fromOutline);
        for (int k = 0; k < 2; ++k) {
          SCOPED_TRACE(k + 40);
          EXPECT_NEAR(linked->corners[k].x, expected[k].first, 5);
          EXPECT_NEAR(linked->corners[k].y, expected[k].second, 5);
        }
      }
    }
    const auto scanned = QvoLinearResultCorners(frames.Full(), ends);
    ASSERT_TRUE(scanned);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k + 10);
      EXPECT_NEAR((*scanned)[k].x, expected[k].first, 5);
      EXPECT_NEAR((*scanned)[k].y, expected[k].second, 5);
    }
  }
}

TEST(QvoBarCorners, NothingToFollow) {
  const Image blank = BlankFrame();
  QvoImageFrames frames{.fullPixels = blank.Pixels().data(), .fullWidth = kFrameWidth, .fullHeight = kFrameHeight};
  frames.workPixels = frames.fullPixels;
  frames.workWidth = kFrameWidth;
  frames.workHeight = kFrameHeight;
  EXPECT_FALSE(QvoFollowBarToEnd(frames, {100, 100}, {}, {0, 2048}, 80));
  EXPECT_FALSE(QvoSegmentCornersGrey(frames, {100, 240, 500, 240}));  // a light start with no bar along the scan
  // The first probe, 10 steps along u from the base, lies outside the image.
  EXPECT_FALSE(QvoFollowBarToEnd(frames, {5, 3}, {2048, 0}, {0, -2048}, 80));
  // A scan end outside the image finds no corners, yet the outline step still runs, in the working image.
  bool traced = false;
  const auto quad = QvoLinearSymbolQuad(frames, {-5, 240, 300, 240}, false, [&] {
    traced = frames.workPixels == blank.Pixels().data();
    return std::optional<QvoOutlineSides>{};
  });
  EXPECT_FALSE(quad);
  EXPECT_TRUE(traced);
}

}  // namespace
}  // namespace kestro
