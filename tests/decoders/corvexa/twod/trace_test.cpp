// The turning sense, the order of the sides and their scale, on which every matrix reader relies.
#include "decoders/corvexa/twod/trace.h"

#include "decoders/corvexa/scene.h"

namespace kestro {
namespace {

using Shape = CvxTracedOutline::Shape;
// Drawings are centred here, so the tests give points as offsets from it, with y growing
// downwards.
constexpr CvxPoint kCentre{320, 240};

// The angle must match exactly, the ends within 3 pixels. The sides passed in are level or
// upright, so the L1 distance of their ends equals their true length.
void ExpectSide(const CvxSide& side, int angle, CvxPoint start, CvxPoint end) {
  EXPECT_EQ(side.angle, angle);
  EXPECT_TRUE(Near(side.start, kCentre + start, 3));
  EXPECT_TRUE(Near(side.end, kCentre + end, 3));
  EXPECT_NEAR(side.length, CvxDistL1(start, end), 3);
}

// The grid has an odd width, 2 * outer + 1, so that the circles centre on a module and not between
// two.
Artwork Ring(int inner, int outer) {
  ModuleRows rows(2 * outer + 1, std::vector<bool>(2 * outer + 1));
  for (int y = -outer; y <= outer; ++y) {
    for (int x = -outer; x <= outer; ++x) {
      rows[y + outer][x + outer] = x * x + y * y >= inner * inner && x * x + y * y <= outer * outer;
    }
  }
  return DrawModules(rows);
}

TEST(Trace, GoesAnticlockwiseAroundASquareAndClockwiseAroundItsHole) {
  CvxScene scene(Photograph(Drawing({"#####", "#...#", "#...#", "#...#", "#####"}), {.moduleSize = 12}));
  const auto blot = CvxTraceOutline(scene.ctx, scene.Seed(kCentre + CvxPoint{-25, 0}, {-1, 0}), true).value();
  EXPECT_EQ(blot.shape, Shape::Blot);
  ASSERT_EQ(blot.sides.Count(), 4);
  // Angles count 40 to the full turn: 0 runs up, 10 right, 20 down and 30 left. The sides are
  // listed by rising angle, against the walk here: side 1 ends at {30, 30}, where side 0 starts.
  // Around the hole the list follows the walk, and side 1 starts where side 0 ends.
  ExpectSide(blot.sides[0], 0, {30, 30}, {30, -30});
  ExpectSide(blot.sides[1], 10, {-30, 30}, {30, 30});
  ExpectSide(blot.sides[2], 20, {-30, -30}, {-30, 30});
  ExpectSide(blot.sides[3], 30, {30, -30}, {-30, -30});

  const CvxCrossing seed = scene.Seed(kCentre, {1, 0});
  const auto hole = CvxTraceOutline(scene.ctx, seed, false).value();
  EXPECT_EQ(hole.shape, Shape::Hole);
  ASSERT_EQ(hole.sides.Count(), 4);
  ExpectSide(hole.sides[0], 0, {-18, 18}, {-18, -18});
  ExpectSide(hole.sides[1], 10, {-18, -18}, {18, -18});
  // With false as the last argument the trace leaves the seed's ground pixel unmarked.
  EXPECT_FALSE(scene.ctx.bits.visited.Get(seed.ground.x, seed.ground.y));
}

TEST(Trace, FindsFourSidesOfLargeAndSmallSquaresAtAnyAngle) {
  for (const double size : {12, 40}) {
    for (int angle = 0; angle < 90; angle += 15) {
      SCOPED_TRACE(testing::Message() << size << " pixels at " << angle);
      CvxScene scene(Photograph(Drawing({"#"}), {.moduleSize = size, .angle = 1.0 * angle}));
      const auto outline = CvxTraceOutline(scene.ctx, scene.Seed(kCentre, {0, 1}), true).value();
      ASSERT_EQ(outline.sides.Count(), 4);
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(outline.sides[i].length, size, 4);
        // The modulo pairs the last side with the first, so all four corners are checked for a
        // quarter turn, 10 of 40.
        EXPECT_NEAR(CvxTurnBetween(outline.sides[i].angle, outline.sides[(i + 1) % 4].angle), 10, 2);
      }
    }
  }
}

TEST(Trace, GivesBothLegsOfAnLWholeWhereverTheSeedLies) {
  const Image frame = Photograph(
      Drawing({"#.......", "##......", "#.......", "##......", "#.......", "#.......", "#..#..#.", "########"}),
      {.moduleSize = 10});
  // One seed lies on each leg: the first meets the left edge at x -40, the second the bottom edge
  // at y 40. Both begin partway along a leg, which must still come out as one side of 80 pixels.
  for (const auto& [from, step] : {std::pair<CvxPoint, CvxPoint>{{-35, 2}, {-1, 0}}, {{10, 35}, {0, 1}}}) {
    CvxScene scene(frame);
    const auto outline = CvxTraceOutline(scene.ctx, scene.Seed(kCentre + from, step), true).value();
    EXPECT_EQ(outline.shape, Shape::Open);
    const auto facing = [&](int angle) { return std::ranges::find(outline.sides, angle, &CvxSide::angle); };
    ASSERT_TRUE(facing(10) != outline.sides.end() && facing(20) != outline.sides.end());
    ExpectSide(*facing(20), 20, {-40, -40}, {-40, 40});
    ExpectSide(*facing(10), 10, {-40, 40}, {40, 40});
  }
}

TEST(Trace, ARingHasNoSideButACentre) {
  CvxScene scene(Photograph(Ring(60, 100), {.moduleSize = 0.4}));
  // At 0.4 pixels per module the radii 60 and 100 become 24 and 40. Going right from the centre
  // meets the inner circle, a hole; starting at 32, amid the ink, meets the outer one, a blot.
  for (const auto& [from, shape] : {std::pair{kCentre, Shape::Hole}, {kCentre + CvxPoint{32, 0}, Shape::Blot}}) {
    const auto outline = CvxTraceOutline(scene.ctx, scene.Seed(from, {1, 0}), true).value();
    EXPECT_EQ(outline.shape, shape);
    ASSERT_EQ(outline.sides.Count(), 0);
    EXPECT_TRUE(Near(outline.circleCentre.value(), kCentre, 2));
  }
}

TEST(Trace, ACharacterIsABlotOfAnyShapeButNoHole) {
  CvxScene scene(Photograph(Drawing({"###..", "#.#..", "#####", "#....", "#...."}), {.moduleSize = 6}));
  // Five modules of 6 pixels make the box 30 wide and high, 15 to each side of the centre. The
  // outer outline is 20 module edges long, 120 pixels, which passes with 360 and is refused with
  // 100.
  const Rect box = CvxTraceBlot(scene.ctx, scene.Seed(kCentre, {0, 1}), 360).value();
  EXPECT_TRUE(Near({box.left, box.top}, kCentre - CvxPoint{15, 15}, 1));
  EXPECT_TRUE(Near({box.right, box.bottom}, kCentre + CvxPoint{15, 15}, 1));
  EXPECT_FALSE(CvxTraceBlot(scene.ctx, scene.Seed(kCentre, {0, 1}), 100));
  // This seed starts in the enclosed white module and meets the ink from inside, so the outline is
  // that of a hole.
  EXPECT_FALSE(CvxTraceBlot(scene.ctx, scene.Seed(kCentre - CvxPoint{6, 6}, {0, 1}), 360));
}

TEST(Contour, WalksBackOverItsOwnTrackWithTheSameDirections) {
  CvxScene scene(Photograph(Drawing({"#.#", "###"}), {.moduleSize = 7, .angle = 25}));
  const CvxCrossing seed = scene.Seed(kCentre + CvxPoint{0, 3}, {0, 1});
  // A start needs the ground pixel and the ink pixel of a crossing; a point two pixels from the
  // ground is refused.
  EXPECT_FALSE(CvxContourStart(scene.ctx, seed.ground, seed.ground + CvxPoint{2, 0}));
  CvxContour contour = CvxContourStart(scene.ctx, seed.ground, seed.ink).value();
  // Entry 0 is the start and entry i the state after the i-th turn.
  std::vector<CvxContour> track{contour};
  for (int i = 0; i < 100 && CvxContourTurn(scene.ctx, contour); ++i) track.push_back(contour);
  CvxContourStep(scene.ctx, contour);
  // On the way back the position is that of the entry before, while the direction is that of entry
  // i itself. The first mismatch ends the test, since later steps build on it.
  for (int i = 100; i > 0; --i) {
    CvxContourTurnMirror(scene.ctx, contour);
    ASSERT_EQ(contour.at, track[i - 1].at);
    ASSERT_EQ(contour.direction, track[i].direction);
  }
}

}  // namespace
}  // namespace kestro
