/*
 * Tests how the extent of a linear symbol is found from a scan segment across its bars.
 * IntgIsRegionDecoded follows the bars to both ends and puts them in the context's quad, returning
 * false when it succeeds; IntgRefineCorners then turns quad and scan segment into a cross segment,
 * and IntgRefineBarEdges traces the bar ends from such a segment. Scenes are drawn at known
 * angles, so results are checked by their distance from the symbol's middle line, negative on the
 * upper side. Other tests fill the context by hand to pin down rounding, corner order and failure
 * results.
 */
#include "decoders/integrated/core/track/symbol_extent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "decoders/integrated/core/track/bar_edges.h"
#include "decoders/integrated/core/track/track_scene.h"

namespace kestro {
namespace {

constexpr int kBarModules = 20;  // 60 pixels at 3 pixels a module

// Sets neither scan segment nor direction; a test that scans has to set both on the context first.
BarScene Code128Bars(double angle) {
  BarScene scene(BarWidths({BARCODE_CODE128, "TRACK-42"}), kBarModules, {.moduleSize = 3, .angle = angle});
  scene.Develop();
  return scene;
}

// A horizontal scan segment through the middle of the symbol, 150 pixels long.
void ScanAcross(BarScene& scene, bool rightToLeft = false) {
  const Point centre = scene.shot.centre;
  Point from{centre.x - 75, centre.y}, to{centre.x + 75, centre.y};
  // Swapping the ends keeps the pixels read and changes only the direction, which decides the
  // order of the corners.
  if (rightToLeft) std::swap(from, to);
  scene.ctx.segment = {from, to};
  scene.ctx.line.direction = IntgLineDirection::Horizontal;
}

class TiltedBars : public testing::TestWithParam<double> {};

TEST_P(TiltedBars, BarEndsAndTheLineSquareToThemAreFound) {
  BarScene scene = Code128Bars(GetParam());
  ScanAcross(scene);
  IntgDecodeContext& ctx = scene.ctx;
  const double half = scene.height / 2;

  // Has to come first: IntgRefineCorners below works from the quad this call fills.
  ASSERT_FALSE(IntgIsRegionDecoded(ctx, 12));
  // The end on the left of a left-to-right scan, rows growing downward, is the upper one.
  EXPECT_NEAR(scene.Across(ctx.quad[0]), -half, 3);
  EXPECT_NEAR(scene.Across(ctx.quad[1]), half, 3);

  EXPECT_EQ(IntgRefineCorners(ctx, false, 0.0f), kIntgCrossSegmentMade);
  const IntgLineF cross = ctx.refined.cross;
  EXPECT_LT(scene.AngleToAxis(cross.end.x - cross.start.x, cross.end.y - cross.start.y), 3.0);

  // The bar-end trace from the cross segment finds the same two ends, the positive side (up the bars) first.
  IntgLine segment{IntgPointFromFloat(cross.start), IntgPointFromFloat(cross.end)};
  ASSERT_TRUE(IntgRefineBarEdges(segment, ctx, 14));
  EXPECT_LT(scene.AngleToAxis(segment.end.x - segment.start.x, segment.end.y - segment.start.y), 1.5);
  // Both ends of each edge line are checked, so a line that starts on the bar ends but runs off at
  // a slant fails.
  for (const IntgPoint p : {ctx.edges.edgeLines[0].start, ctx.edges.edgeLines[0].end}) {
    EXPECT_NEAR(scene.Across(p), -half, 3);
  }
  for (const IntgPoint p : {ctx.edges.edgeLines[1].start, ctx.edges.edgeLines[1].end}) {
    EXPECT_NEAR(scene.Across(p), half, 3);
  }
}

// A segment that crosses the bars a few degrees off square, either way, is turned square to them.
TEST_P(TiltedBars, AnObliqueSegmentIsSquaredToTheBars) {
  BarScene scene = Code128Bars(GetParam());
  // Both turns use the same scene, so the second also runs on a context the first has already
  // written to.
  for (const double off : {-6.0, 6.0}) {
    const double radians = (scene.shot.angle + off) * std::numbers::pi / 180;
    const IntgPointF centre{static_cast<float>(scene.shot.centre.x), static_cast<float>(scene.shot.centre.y)};
    // Half of an 80-pixel segment, laid through the symbol's centre at the bars' angle plus the
    // offset.
    const IntgPointF half{static_cast<float>(40 * std::cos(radians)), static_cast<float>(40 * std::sin(radians))};
    IntgLine segment{IntgPointFromFloat({centre.x - half.x, centre.y - half.y}),
                     IntgPointFromFloat({centre.x + half.x, centre.y + half.y})};
    ASSERT_TRUE(IntgRefineBarEdges(segment, scene.ctx, 14)) << off;
    EXPECT_LT(scene.AngleToAxis(segment.end.x - segment.start.x, segment.end.y - segment.start.y), 1.5) << off;
    EXPECT_NEAR(scene.Across(scene.ctx.edges.edgeLines[0].start), -scene.height / 2, 3) << off;
    EXPECT_NEAR(scene.Across(scene.ctx.edges.edgeLines[1].end), scene.height / 2, 3) << off;
  }
}

// Both leans and upright bars, since a drift followed with the wrong sign would not show at 0.
INSTANTIATE_TEST_SUITE_P(Angles, TiltedBars, testing::Values(-15.0, 15.0, 0.0));

// Bars leaning far from the scan's axis drift too fast for the follower: it starts again, following the drift.
TEST(SymbolExtent, SteeplyLeaningBarsAreFollowedWithADrift) {
  // At 28 degrees a bar shifts about 0.53 pixels sideways for each row (tan 28), or some 14 pixels
  // over its 30-pixel half length (30 sin 28). Both signs are tried.
  for (const double angle : {-28.0, 28.0}) {
    BarScene scene = Code128Bars(angle);
    IntgDecodeContext& ctx = scene.ctx;
    ctx.line.direction = IntgLineDirection::Horizontal;
    ctx.segment = {{scene.shot.centre.x - 40, scene.shot.centre.y}, {scene.shot.centre.x + 40, scene.shot.centre.y}};
    ASSERT_FALSE(IntgIsRegionDecoded(ctx, 12)) << angle;
    EXPECT_NEAR(scene.Across(ctx.quad[0]), -scene.height / 2, 3) << angle;
    EXPECT_NEAR(scene.Across(ctx.quad[1]), scene.height / 2, 3) << angle;
  }
}

TEST(SymbolExtent, TheCornerOrderFollowsTheScanDirectionAndTheLayoutWord) {
  BarScene scene = Code128Bars(0);
  ScanAcross(scene, true);
  IntgDecodeContext& ctx = scene.ctx;
  const double half = scene.height / 2;
  ASSERT_FALSE(IntgIsRegionDecoded(ctx, 12));
  EXPECT_NEAR(scene.Across(ctx.quad[0]), half, 3);  // the lower end is on the left of a right-to-left scan
  // The layout word exchanges the two corners, which cancels the exchange made by the reversed
  // scan, so the first is the upper end again.
  scene.request.layout = 1;
  ASSERT_FALSE(IntgIsRegionDecoded(ctx, 12));
  EXPECT_NEAR(scene.Across(ctx.quad[0]), -half, 3);
}

TEST(SymbolExtent, AShortSegmentFailsWithAStubAcrossTheScanLine) {
  BarScene scene = Code128Bars(0);
  IntgDecodeContext& ctx = scene.ctx;
  ctx.line.direction = IntgLineDirection::Horizontal;
  // Only 3 pixels long, too short to find bar ends from, although it lies on a scene with bars.
  ctx.segment = {{320, 240}, {323, 240}};
  std::array<Point, 2> corners{};
  // The corners are written even on failure, so a caller must go by the result and not by whether
  // they changed.
  EXPECT_FALSE(IntgFindSymbolExtent(ctx, ctx.segment, corners, 12, 25, 500));
  const Point d = corners[0] - corners[1];
  // A squared distance of 4 puts the two corners 2 pixels apart.
  EXPECT_EQ(d.x * d.x + d.y * d.y, 4);
  EXPECT_TRUE(IntgIsRegionDecoded(ctx, 12));
}

// A context on an empty frame.
struct Blank {
  // The context points at the request and the frame's pixels in this same object, so a Blank must
  // stay where it was built: a copy's context would still point into the original.
  Blank() {
    ctx.params = &request;
    ctx.image = IntgWholeImage(frame.Pixels().data(), frame.Width(), frame.Height(), frame.Width());
  }
  Image frame = BlankFrame();
  IntgDecodeParams request;
  IntgDecodeContext ctx;
};

TEST(SymbolExtent, NoTemplateOnAnEmptyFrame) {
  Blank blank;
  IntgDecodeContext& ctx = blank.ctx;
  ctx.segment = {{250, 240}, {390, 240}};
  // True means that no bar ends were found.
  EXPECT_TRUE(IntgIsRegionDecoded(ctx, 12));
  // The segment stays the same for all three directions; only the direction word changes.
  for (const auto direction :
       {IntgLineDirection::Vertical, IntgLineDirection::DiagonalDownRight, IntgLineDirection::DiagonalDownLeft}) {
    ctx.line.direction = direction;
    ctx.segment = {{250, 200}, {330, 280}};
    EXPECT_TRUE(IntgIsRegionDecoded(ctx, 12));
  }
}

TEST(SymbolExtent, ADiagonalScanFindsTheEndsOfBarsAcrossIt) {
  BarScene scene(BarWidths({BARCODE_CODE128, "TRACK-42"}), kBarModules, {.moduleSize = 3, .angle = 45});
  scene.Develop();
  IntgDecodeContext& ctx = scene.ctx;
  ctx.line.direction = IntgLineDirection::DiagonalDownRight;
  // The segment falls 100 rows over 100 columns, so it runs along the axis of a symbol turned by
  // 45 degrees, and the bars lie across it.
  ctx.segment = {{270, 190}, {370, 290}};
  ASSERT_FALSE(IntgIsRegionDecoded(ctx, 12));
  // A step of the follower moves a diagonal's reading by a row and a column, 1.4 pixels along the bars.
  const double half = scene.height / 2;
  // Which end comes first is left open here: each must lie half a height from the middle line, and
  // the negative product puts them on opposite sides.
  EXPECT_NEAR(std::abs(scene.Across(ctx.quad[0])), half, 5);
  EXPECT_NEAR(std::abs(scene.Across(ctx.quad[1])), half, 5);
  EXPECT_LT(scene.Across(ctx.quad[0]) * scene.Across(ctx.quad[1]), 0);
}

TEST(CornerRefinement, AVerticalSideGivesTheScanLineAtItsMeanRow) {
  IntgDecodeContext ctx;
  ctx.line.direction = IntgLineDirection::Horizontal;
  ctx.segment = {{50, 90}, {150, 110}};
  // The two corners share x = 100, so the side is vertical and a line square to it is level. The
  // cross segment keeps the scan's columns, 50 and 150, and takes row (90 + 110) / 2 = 100, while
  // refined.scan keeps the slanted segment.
  ctx.quad[0] = {100, 50};
  ctx.quad[1] = {100, 150};
  EXPECT_EQ(IntgRefineCorners(ctx, false, 0.0f), kIntgCrossSegmentMade);
  EXPECT_EQ(ctx.refined.cross, (IntgLineF{{50, 100}, {150, 100}}));
  EXPECT_EQ(ctx.refined.scan, (IntgLineF{{50, 90}, {150, 110}}));
}

TEST(CornerRefinement, CoincidentCornersLeaveTheScanLineAsTheCrossSegment) {
  IntgDecodeContext ctx;
  // The quad is left at its defaults, so its first two corners are equal and the side between them
  // has no direction to be square to.
  ctx.segment = {{50, 90}, {150, 110}};
  EXPECT_EQ(IntgRefineCorners(ctx, false, 0.0f), kIntgCrossSegmentMade);
  EXPECT_EQ(ctx.refined.cross, ctx.refined.scan);
}

TEST(CornerRefinement, TheRotatedCrossSegmentTurnsByTheAngle) {
  BarScene scene = Code128Bars(0);
  ScanAcross(scene);
  IntgDecodeContext& ctx = scene.ctx;
  ASSERT_FALSE(IntgIsRegionDecoded(ctx, 12));
  ASSERT_EQ(IntgRefineCorners(ctx, false, 0.0f), kIntgCrossSegmentMade);
  // Copied now because the rotated call replaces refined.cross.
  const IntgLineF square = ctx.refined.cross;
  ASSERT_GE(IntgRefineCornersRotated(ctx, 1.0f / 22, 0.1f), kIntgCrossSegmentMade);
  const double before = std::atan2(square.end.y - square.start.y, square.end.x - square.start.x);
  const IntgLineF turned = ctx.refined.cross;
  const double after = std::atan2(turned.end.y - turned.start.y, turned.end.x - turned.start.x);
  // The angle is in radians. The difference is wrapped into -pi to pi, so a segment near the cut
  // of atan2 still gives about 0.1. Before minus after is positive: with rows growing downward,
  // the turn is counter-clockwise on the screen.
  EXPECT_NEAR(std::remainder(before - after, 2 * std::numbers::pi), 0.1, 0.03);
}

TEST(ModuleToImage, TheSecondSearchSegmentStaysInTheFrame) {
  Blank blank;
  IntgDecodeContext& ctx = blank.ctx;
  ctx.line.direction = IntgLineDirection::Horizontal;
  ctx.segment = {{200, 100}, {240, 100}};
  IntgScanSegment out;
  // The searched segment is written to out although the call fails, which is what the next two
  // checks rely on. From x = 3, near the left border, it runs from 0 to 40, as long as the scan
  // segment.
  EXPECT_FALSE(IntgMapModuleToImage2(out, {3.0f, 100.0f}, ctx));  // nothing to find on a blank frame
  EXPECT_EQ(out.start, (Point{0, 100}));
  EXPECT_EQ(out.end, (Point{40, 100}));

  // Near the right border the segment again measures 40 pixels, 635 - 595, and now runs leftward
  // like the scan.
  ctx.segment = {{240, 100}, {200, 100}};  // read the other way, the search runs the same way
  EXPECT_FALSE(IntgMapModuleToImage(ctx, {{630, 100}, {634, 100}}, out, 0));
  EXPECT_EQ(out.start, (Point{635, 100}));
  EXPECT_EQ(out.end, (Point{595, 100}));
}

TEST(ModuleToImage, TheCornersOfAReadCellAreTheEndsOfItsBars) {
  BarScene scene = Code128Bars(10);
  ScanAcross(scene);
  IntgDecodeContext& ctx = scene.ctx;
  const IntgPointF a = scene.At(33, 0), b = scene.At(44, 0);
  IntgScanSegment out;
  // Modules 33 to 44 are one character. With 2 as the last argument, its bar ends go to quad[2]
  // and quad[3], the upper one first.
  ASSERT_TRUE(IntgMapModuleToImage(ctx, {a, b}, out, 2));
  EXPECT_NEAR(scene.Across(ctx.quad[2]), -scene.height / 2, 3);
  EXPECT_NEAR(scene.Across(ctx.quad[3]), scene.height / 2, 3);
}

TEST(TraceSpec, AnExtensionIsAppliedOnce) {
  // The segment stands for 7 modules, so 14 more add twice its length: the end moves from 1 to 1 +
  // 14 / 7 = 3 times its offset from the start.
  IntgEdgeTraceSpec trace{.moduleCount = 7, .extendEnd = true, .extendBy = 14, .extendInput = true};
  IntgLine seg{{0, 0}, {4096, 8192}};
  IntgExtendSegment(seg, trace);
  EXPECT_EQ(seg.end, (IntgPoint{3 * 4096, 3 * 8192}));
  // Clearing extendBy is what makes the second call with the same trace leave the segment alone.
  EXPECT_EQ(trace.extendBy, 0);
  IntgExtendSegment(seg, trace);
  EXPECT_EQ(seg.end, (IntgPoint{3 * 4096, 3 * 8192}));

  // With a module count of 0 there is no module length to extend by. The segment stays as it is,
  // yet the pending extension is still used up.
  IntgEdgeTraceSpec still{.moduleCount = 0, .extendBy = 5, .extendInput = true};
  IntgLine unmoved{{0, 0}, {4096, 4096}};
  IntgExtendSegment(unmoved, still);
  EXPECT_EQ(unmoved, (IntgLine{{0, 0}, {4096, 4096}}));
  EXPECT_EQ(still.extendBy, 0);
}

TEST(TraceSpec, TracedCornersAreRoundedAndExchangedByTheLayoutWord) {
  IntgDecodeContext ctx;
  IntgDecodeParams request;
  ctx.params = &request;
  // The values sit at the rounding limit: 10 pixels and 2048 / 4096 is exactly 10.5 and rounds up
  // to 11, while 20 pixels less 2049 / 4096 is just under 19.5 and rounds down to 19.
  ctx.edges.edgeLines = {IntgLine{{4096 * 10 + 2048, 4096 * 20}, {4096 * 30, 4096 * 20 - 2049}},
                         IntgLine{{4096 * 10, 4096 * 60}, {4096 * 30, 4096 * 60}}};
  // Slot 2 sends the first edge line's corner to quad[2] and the second's to quad[3]; useEnd picks
  // the end of each line instead of its start.
  IntgEdgeTraceSpec trace{.slot = 2, .useEnd = true};
  IntgStoreTracedCorners(ctx, trace);
  EXPECT_EQ(ctx.quad[2], (Point{30, 19}));
  EXPECT_EQ(ctx.quad[3], (Point{30, 60}));
  trace.useEnd = false;
  request.layout = 1;
  IntgStoreTracedCorners(ctx, trace);
  // Layout 1 exchanges the pair, so the second line's start now comes first.
  EXPECT_EQ(ctx.quad[2], (Point{10, 60}));
  EXPECT_EQ(ctx.quad[3], (Point{11, 20}));
}

TEST(BarEdges, StepsOutsideTheRampsFail) {
  BarScene scene = Code128Bars(0);
  // A usable segment of 14 modules along the middle line, so that only the step count can make the
  // calls in the loop fail.
  IntgLine segment{IntgPointFromFloat(scene.At(20, 0)), IntgPointFromFloat(scene.At(34, 0))};
  for (const int steps : {0, 97}) {
    // Each call gets its own copy, because the function may rewrite the segment.
    IntgLine copy = segment;
    EXPECT_FALSE(IntgRefineBarEdges(copy, scene.ctx, steps));
  }
  // Here the step count is one that works in other tests, but a segment of no length has no
  // direction to trace from.
  IntgLine dot{segment.start, segment.start};
  EXPECT_FALSE(IntgRefineBarEdges(dot, scene.ctx, 14));
}

}  // namespace
}  // namespace kestro
