/*
 * Checks run measurement, binary walks, centring, lines across the image and edge scans on small
 * drawn pictures. Picture draws a grey image from a function and derives the binary frame from it,
 * so grey column x becomes binary columns 2x and 2x + 1. The grey-level tests therefore count in
 * working pixels, the binary walks in halves of them. Step directions use 2048 for one whole
 * pixel, so {2048, 0} moves one to the right.
 */
#include "decoders/qvo/geometry/tracing.h"

#include <gtest/gtest.h>

#include <vector>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"

namespace kestro {
namespace {

// A grey working image and its binary frame thresholded at 128, pixel by pixel.
struct Picture {
  int width;
  int height;
  std::vector<uint8_t> grey;
  std::vector<uint8_t> packed;
  // Points into grey and packed above, so a copied Picture would still refer to the buffers of its
  // source.
  QvoImageFrames frames;

  template <typename Grey>
  Picture(int w, int h, Grey greyAt) : width(w), height(h), grey(static_cast<size_t>(w) * h), packed(grey.size()) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        grey[y * w + x] = static_cast<uint8_t>(greyAt(x, y));
        // A grey of exactly 128 is light. All four binary pixels of a byte get the same value,
        // because the picture has no finer detail.
        packed[y * w + x] = grey[y * w + x] >= 128 ? 0x0F : 0;
      }
    }
    frames.fullPixels = frames.workPixels = grey.data();
    frames.fullWidth = frames.workWidth = static_cast<uint16_t>(w);
    frames.fullHeight = frames.workHeight = static_cast<uint16_t>(h);
    frames.SetBinaryFrame(packed.data());
  }
  QvoLumaView View() const { return frames.Working(); }
};

TEST(QvoTracing, GreyRunsAndThresholds) {
  // Dark bars two pixels wide at x = 10, 11 and 20, 21 on paper.
  const Picture bars(40, 10, [](int x, int) { return (x == 10 || x == 11 || x == 20 || x == 21) ? 0 : 255; });
  // Midway between the darkest and lightest pixel on the line, rounded up: (0 + 255 + 1) / 2 =
  // 128.
  EXPECT_EQ(QvoLineMidThreshold(bars.frames, bars.grey.data(), 0, 5, 40, {2048, 0}), 128);
  const QvoRun paper = QvoRunEnd(bars.frames, bars.grey.data(), 9, 5, 128, {2048, 0});
  EXPECT_EQ(paper.steps, 1);  // a light run's first step is not tested
  const QvoRun bar = QvoRunEnd(bars.frames, bars.grey.data(), 10, 5, 128, {2048, 0});
  EXPECT_EQ(bar.steps, 1);
  EXPECT_EQ(bar.end, (QvoPoint{11, 5}));
  // The end is the first pixel of the next bar, but the steps count only the pixels still on
  // paper, 13 to 19. They are 7, one less than the distance 20 - 12.
  const QvoRun boundary = QvoRunBoundary(bars.frames, bars.grey.data(), 12, 5, 128, {2048, 0});
  EXPECT_EQ(boundary.end, (QvoPoint{20, 5}));
  EXPECT_EQ(boundary.steps, 7);
  // A zero direction returns at once with no steps; it could never reach a boundary.
  EXPECT_EQ(QvoRunBoundary(bars.frames, bars.grey.data(), 12, 5, 128, {}).steps, 0);
  EXPECT_EQ(QvoRunEndLimited(bars.frames, bars.grey.data(), 12, 5, 128, {2048, 0}, 4).steps, 2);
  const Picture ramp(40, 10, [](int x, int) { return 60 + 3 * x; });
  // Only x = 1 to 10 are taken in, with greys 63 to 90: neither the start pixel, 60, nor the one
  // at x = 11, 93, has a part in the result.
  EXPECT_EQ(QvoLineMidThreshold(ramp.frames, ramp.grey.data(), 0, 0, 11, {2048, 0}), (63 + 90 + 1) / 2);
}

TEST(QvoTracing, BinaryWalks) {
  // Dark on the left half, light on the right (binary columns 40 and up).
  const Picture half(40, 20, [](int x, int) { return x < 20 ? 0 : 255; });
  const QvoWalk found = QvoWalkUntilSet(half.frames, {10, 10}, {2048, 0}, 100);
  EXPECT_EQ(found.end, (QvoPoint{40, 10}));
  EXPECT_EQ(found.steps, 30);
  // The step count tells the two failures apart: the limit itself after leaving the image, one
  // less than the limit when the walk ran out inside it.
  EXPECT_EQ(QvoWalkUntilSet(half.frames, {10, 10}, {-2048, 0}, 100).steps, 100);  // left the image
  EXPECT_EQ(QvoWalkUntilSet(half.frames, {10, 10}, {2048, 0}, 20).steps, 19);     // reached the limit inside
  EXPECT_EQ(QvoWalkUntilClear(half.frames, {50, 10}, {-2048, 0}, 100).end, (QvoPoint{39, 10}));
  // Without a direction the end is the zero point, not the start.
  EXPECT_EQ(QvoWalkUntilSet(half.frames, {10, 10}, {}, 7).end, (QvoPoint{}));
  const QvoColourFind light = QvoSegmentFindColour(half.frames, {10, 10}, {70, 10}, false);
  EXPECT_TRUE(light.found);
  // The reported point lies one past the first light column, 40.
  EXPECT_EQ(light.point, (QvoPoint{41, 10}));

  std::vector<uint8_t> samples(200);
  EXPECT_EQ(QvoSampleLine(half.frames, {-30, 5}, {20, 5}, samples), 19);  // skips to the first inside point
  // A line with no point inside the image yields no samples.
  EXPECT_EQ(QvoSampleLine(half.frames, {-30, -5}, {-10, -5}, samples), 0);
  std::vector<uint8_t> spike{0, 0, 255, 0, 0};
  QvoDespeckleLine(half.frames, spike);
  EXPECT_EQ(spike, (std::vector<uint8_t>{0, 0, 0, 0, 0}));
  // Every inner sample here is as lone as the spike above, yet the line stays as it is. A sample
  // is flattened only where its surroundings are steady, so bars one sample wide survive.
  std::vector<uint8_t> alternating{0, 255, 0, 255, 0};
  QvoDespeckleLine(half.frames, alternating);
  EXPECT_EQ(alternating, (std::vector<uint8_t>{0, 255, 0, 255, 0}));
}

TEST(QvoTracing, CentringInBlobsAndRuns) {
  // A dark square of binary pixels 20..39 by 10..29.
  const Picture square(40, 30, [](int x, int y) { return x >= 10 && x < 20 && y >= 5 && y < 15 ? 0 : 255; });
  QvoPoint p{22, 12};
  QvoCentreInBlob(square.frames, p, false);
  // The true centre is (29.5, 19.5). This call rounds it down, while the run-based ones below give
  // (30, 20).
  EXPECT_EQ(p, (QvoPoint{29, 19}));
  QvoPoint q{22, 12};
  // Both coordinates move although the direction is horizontal, so the point is centred across the
  // run as well as along it.
  EXPECT_TRUE(QvoCentreInRun(square.frames, q, {2048, 0}, 20));
  EXPECT_EQ(q, (QvoPoint{30, 20}));
  QvoPoint r{22, 12};
  // The dark run is 20 pixels long, so a limit of 8 fails, and the point must then be left
  // untouched.
  EXPECT_FALSE(QvoCentreInRun(square.frames, r, {2048, 0}, 8));
  EXPECT_EQ(r, (QvoPoint{22, 12}));
  const auto along = QvoRunCentreAlong(square.frames, {22, 12}, {2048, 0}, 20);
  ASSERT_TRUE(along);
  EXPECT_TRUE(along->refined);
  EXPECT_EQ(along->centre, (QvoPoint{30, 20}));
}

TEST(QvoTracing, LinesAcrossTheImage) {
  const Picture blank(100, 80, [](int, int) { return 255; });
  const QvoSegment across = QvoSegmentAcrossImage(blank.frames, {10, 10, 20, 20});
  // The bisector at -45 degrees through (15, 15).
  EXPECT_EQ(across.x0, 0);
  EXPECT_EQ(across.y0, 30);
  EXPECT_EQ(across.x1, 30);
  EXPECT_EQ(across.y1, 0);
  // A level segment gives the upright line through its midpoint, x = 20, from row 0 to the last
  // row, 79.
  EXPECT_EQ(QvoSegmentAcrossImage(blank.frames, {10, 40, 30, 40}), (QvoSegment{20, 0, 20, 79}));
  QvoSegment up{50, 60, 50, 20};
  QvoExtendSegmentToImage(blank.frames, up, true);
  // The order of the ends is kept: the segment ran upwards, so its first end goes to the bottom
  // border and its second to the top.
  EXPECT_EQ(up, (QvoSegment{50, 79, 50, 0}));
  QvoSegment left{60, 40, 40, 40};
  QvoExtendSegmentToImage(blank.frames, left, true);
  EXPECT_EQ(left, (QvoSegment{99, 40, 0, 40}));
  // The slope is not in steps of 2048: 512 stands for one half here. Over the 50 columns on either
  // side of x = 50, y changes by 25, from 40 to 15 and to 65.
  const auto through = QvoLineThroughImage(blank.frames, 50, 40, 512);
  ASSERT_TRUE(through);
  EXPECT_EQ(through->y0, 15);
  EXPECT_EQ(through->y1, 65);
  // Column 100 is the first one outside an image 100 wide.
  EXPECT_FALSE(QvoLineThroughImage(blank.frames, 100, 40, 0));
}

// A light field with a dark half-plane left of x = 50 + (y - 50) tan(10 degrees).
int LeaningEdge(int x, int y) { return x < 50 + (y - 50) * 0.1763 ? 40 : 210; }

TEST(QvoEdgeScan, AngularScanFindsTheEdgeInEachRayMode) {
  const Picture edge(100, 100, LeaningEdge);
  struct Case {
    QvoRayMode rays;
    int firstY;  // the candidate's first end is along +e, which points down here
    int secondY;
  };
  // The half length of 30 about row 50 reaches rows 80 and 20. Centred covers both halves, Towards
  // only the one at the first end, and Away only the other.
  for (const Case c :
       {Case{QvoRayMode::Centred, 80, 20}, Case{QvoRayMode::Towards, 80, 50}, Case{QvoRayMode::Away, 50, 20}}) {
    // The seed is 2 pixels from the edge on row 50 and the edge leans 10 degrees, so the shift
    // range of 4 and the angle range of 20 both take it in.
    const QvoSegment found = QvoAngularEdgeScan(edge.View(), {.lineA = {40, 50},
                                                              .lineB = {60, 50},
                                                              .seed = {48, 50},
                                                              .halfLength = 30,
                                                              .angleRange = 20,
                                                              .shiftRange = 4,
                                                              .side = QvoScanSide::Both,
                                                              .rays = c.rays,
                                                              .polarity = QvoEdgePolarity::Falling});
    SCOPED_TRACE(static_cast<int>(c.rays));
    EXPECT_NEAR(found.y0, c.firstY, 1);
    EXPECT_NEAR(found.y1, c.secondY, 1);
    // The edge's own x on the row that was found: row 80 gives 50 + 30 * 0.1763, about 55.3.
    EXPECT_NEAR(found.x0, 50 + (found.y0 - 50) * 0.1763, 1.5);
    EXPECT_NEAR(found.x1, 50 + (found.y1 - 50) * 0.1763, 1.5);
  }
  // Scored from the second end to the first, the grey falls across this edge: asking for rises scores nothing.
  const QvoSegment none = QvoAngularEdgeScan(edge.View(), {.lineA = {40, 50},
                                                           .lineB = {60, 50},
                                                           .seed = {48, 50},
                                                           .halfLength = 30,
                                                           .angleRange = 20,
                                                           .shiftRange = 4,
                                                           .polarity = QvoEdgePolarity::Rising});
  EXPECT_EQ(none, QvoSegment{});
  // A seed too far from the edge for the offsets of one side finds it only with the other.
  const QvoSegment after = QvoAngularEdgeScan(edge.View(), {.lineA = {40, 50},
                                                            .lineB = {60, 50},
                                                            .seed = {45, 50},
                                                            .halfLength = 30,
                                                            .angleRange = 20,
                                                            .shiftRange = 6,
                                                            .side = QvoScanSide::After,
                                                            .polarity = QvoEdgePolarity::Falling});
  // The seed at 45 is 5 pixels short of the edge on row 50, just within the shift range of 6.
  EXPECT_NEAR(after.x0, 50 + (after.y0 - 50) * 0.1763, 1.5);
  EXPECT_EQ(QvoRayModeOf(1, 1), QvoRayMode::Away);
  EXPECT_EQ(QvoRayModeOf(1, 0), QvoRayMode::Towards);
  // With the first argument 0, a second argument of 1 does not turn the mode into Away.
  EXPECT_EQ(QvoRayModeOf(0, 1), QvoRayMode::Centred);
}

TEST(QvoEdgeScan, StrengthContrastAndProfiles) {
  const Picture edge(100, 100, LeaningEdge);
  // Two equal points span no edge, so the strength is 0 and not a division by zero.
  EXPECT_EQ(QvoEdgeStrength(edge.View(), {50, 50}, {50, 50}, 2, {}, false, QvoEdgePolarity::Either), 0);
  // This line follows the edge, where a full step is 210 - 40 = 170, and the bound asks for the
  // worth of 40 such steps. The line at x = 80 lies in flat light and scores nothing.
  EXPECT_GT(QvoEdgeContrast(edge.View(), {45, 20}, {56, 80}, 50, 1), 40 * 170);
  EXPECT_EQ(QvoEdgeContrast(edge.View(), {80, 20}, {80, 80}, 50, 1), 0);
  QvoPoint a{-30, 50}, b{130, 50};
  QvoClipSegmentToView(edge.View(), a, b);
  EXPECT_EQ(a, (QvoPoint{0, 50}));
  EXPECT_EQ(b, (QvoPoint{99, 50}));

  const std::vector<uint8_t> profile{100, 120, 100, 120, 100};
  // The profile and the 110 are the same in both references, so the roughness alone decides:
  // measured from the profile itself it passes, set to 1 it fails. An empty profile is never
  // stable.
  QvoProfileReference steady{110, QvoProfileRoughness(profile)};
  EXPECT_TRUE(QvoProfileStable(profile, steady));
  QvoProfileReference fine{110, 1};
  EXPECT_FALSE(QvoProfileStable(profile, fine));
  EXPECT_FALSE(QvoProfileStable({}, steady));
}

TEST(QvoEdgeScan, ProfileWalkStopsWhereTheTextureEnds) {
  // Vertical stripes two pixels wide in rows 20..59, paper elsewhere.
  const Picture band(100, 80, [](int x, int y) { return y >= 20 && y < 60 && x % 4 < 2 ? 30 : 220; });
  // Walking down from row 30, each profile runs leftwards along a row.
  const QvoProfileWalk walk = QvoWalkWhileProfileStable(band.View(), {0, 2048}, {70, 30}, 40);
  EXPECT_TRUE(walk.ended);
  EXPECT_EQ(walk.start.y, 60);
  const QvoProfileWalk border = QvoWalkWhileProfileStable(band.View(), {0, 2048}, {30, 30}, 40);
  EXPECT_FALSE(border.ended);  // the profiles run off the left border
}

TEST(QvoEdgeScan, CornerOrderFollowsTheDirection) {
  QvoQuad corners{{{10, 10}, {90, 10}, {90, 50}, {10, 50}}};
  QvoOrderCornersAlong(corners, {2048, 0});
  // The two corners farthest along the direction in slots 1 and 2, the nearest in 0 and 3.
  EXPECT_EQ(corners[1].x, 90);
  EXPECT_EQ(corners[2].x, 90);
  EXPECT_EQ(corners[0].x, 10);
  EXPECT_EQ(corners[3].x, 10);
  EXPECT_GT(corners[2].y, corners[1].y);
  EXPECT_GT(corners[3].y, corners[0].y);
  // The corners lie 5 rows beyond the ends of the two edges, at -5 and 45 against 0 and 40, and
  // still count as spanned. Their order is mixed on purpose: neighbours in the list are not
  // neighbours in the outline.
  EXPECT_TRUE(QvoEndEdgesSpanCorners({0, 0, 0, 40}, {100, 0, 100, 40}, {{{0, -5}, {100, 45}, {100, -5}, {0, 45}}}));
}

}  // namespace
}  // namespace kestro
