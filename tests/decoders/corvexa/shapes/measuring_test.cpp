// The tools with which the readers stay on edges and modules.
#include "decoders/corvexa/scene.h"
#include "decoders/corvexa/shapes/corner_fit.h"
#include "decoders/corvexa/shapes/edge_probe.h"
#include "decoders/corvexa/shapes/grid_step.h"

namespace kestro {
namespace {

TEST(CornerFit, BringsAllCornersToTheInkFromInsideAndOutside) {
  CvxScene scene(Photograph(Drawing({"#"}), {.moduleSize = 40}));
  // The line is 100 pixels long and crosses 40 dark ones, which is enough for a limit of 35 but
  // not for 45.
  EXPECT_TRUE(CvxRunDominates(scene.ctx, 35, {270, 240}, {370, 240}));
  EXPECT_FALSE(CvxRunDominates(scene.ctx, 45, {270, 240}, {370, 240}));

  CvxCornerWalkers walkers({{{292, 213}, {325, 214}, {325, 245}, {293, 245}}});
  EXPECT_FALSE(walkers.Retract(scene.ctx, 2, 2, 2));
  EXPECT_TRUE(walkers.Retract(scene.ctx, 2, 100, 2));
  // Corners 0 and 2 lie opposite each other, so between them they touch all four sides, and
  // fitting these two has to bring the other two into place as well.
  for (const int corner : {0, 2}) EXPECT_TRUE(walkers.Fit(scene.ctx, corner, 40, 1));
  const Quad square{{{300, 220}, {340, 220}, {340, 260}, {300, 260}}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(walkers.Corners()[k], square[k], 2));
}

TEST(EdgeProbe, FollowsAnEdgeToItsEnd) {
  CvxScene scene(Photograph(Drawing({"#", "#", "#", "#"}), {.moduleSize = 30, .angle = 5}));
  // Down the left edge, so that the ink is on the probe's left.
  CvxProbe probe{.at = CvxPoint{303, 240} * 256, .step = {0, 3 * 256}};
  CvxProbeThreshold(scene.ctx, probe);
  // The threshold lies two fifths of the way from the ink at 30 to the paper at 220, which is 106.
  EXPECT_NEAR(probe.threshold, (3 * 30 + 2 * 220) / 5, 4);
  EXPECT_EQ(CvxProbeFindCrossing(scene.ctx, probe, CvxProbeCrossing::Falling), CvxProbeCrossing::AllLight);
  probe.kind = CvxProbeFindCrossing(scene.ctx, probe);
  EXPECT_EQ(probe.kind, CvxProbeCrossing::Rising);
  probe.start = probe.at;
  EXPECT_NEAR(CvxProbeTrack(scene.ctx, probe, 4), 22, 3);
  // The lower left corner is 15 pixels left of and 60 below the centre. Turned by 5 degrees it
  // comes to about (300, 298), where the edge ends.
  EXPECT_TRUE(Near(probe.at / 256, {300, 297}, 3));
  EXPECT_TRUE(Near(probe.middle, {302, 268}, 2));

  probe.at = {-300, 0};
  EXPECT_EQ(CvxProbeFindCrossing(scene.ctx, probe), CvxProbeCrossing::Outside);
}

TEST(GridStep, CentresOnModulesDespiteAStepThatIsTooShort) {
  CvxScene scene(Photograph(Drawing({"#.#.#.#.#"}), {.moduleSize = 10}));
  CorvexaContext& ctx = scene.ctx;
  ctx.frame.fractionBits = 3;
  const CvxPoint first = CvxPoint{280, 240} * 8;
  // Points are in eighths of a pixel here. The start is 14 eighths off the module's centre, and 72
  // makes 9 pixels where a module has 10.
  ctx.probe = {.point = first + CvxPoint{14, 0}, .u = {0, 80}, .v = {72, 0}};
  EXPECT_EQ(CvxCentreRunAlong(ctx, 0, {80, 0}, 4), 1);
  EXPECT_EQ(ctx.probe.point, (first + CvxPoint{14, 0}));
  EXPECT_EQ(CvxCentreRunAlong(ctx, 1, {80, 0}, 4), 1);
  EXPECT_TRUE(Near(ctx.probe.point, first, 5));
  for (int step = 0; step < 8; ++step) EXPECT_EQ(CvxGridStep(ctx, step), step % 2);
  // Eight uncorrected steps of 72 would reach 576 and fall 8 pixels short, so arriving at 640
  // shows that the steps recentre on the way.
  EXPECT_TRUE(Near(ctx.probe.point, first + CvxPoint{640, 0}, 12));
}

}  // namespace
}  // namespace kestro
