/*
 * Tests two ways of finding an outline: refining a quadrilateral from a ring of edge points, and
 * fitting the sides of a symbol that a lattice walk has read. The first needs only a painted
 * square and a ring made by hand. The second runs in a fixed order: bar ends of the scan
 * candidate, a walk from one seed character, then repeated calls of IntgFitQuadSides on one state,
 * where the first gives the corners and the next fills the record. Fixed-point results hold 4096
 * units to a pixel and are divided before they are compared.
 */
#include "decoders/integrated/core/track/outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "decoders/integrated/core/track/code128_tracker.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/track_scene.h"

namespace kestro {
namespace {

TEST(QuadEdges, TheBestRingQuadrilateralAndItsModuleSteps) {
  Image frame = BlankFrame();
  // The dark square covers pixels 300 to 339 by 220 to 259. With whole coordinates at pixel
  // centres, its edges lie half a pixel outside those, at 299.5, 339.5, 219.5 and 259.5, which is
  // where the ring's points are put.
  for (int y = 220; y < 260; ++y) {
    for (int x = 300; x < 340; ++x) frame.At(x, y) = 30;
  }
  const ImageDescriptor image = IntgWholeImage(frame.Pixels().data(), frame.Width(), frame.Height(), frame.Width());
  // Four points on each side, going round counter-clockwise on the screen from the left side.
  std::vector<IntgPointF> ring;
  for (const float t : {226.0f, 234.0f, 242.0f, 250.0f}) ring.push_back({299.5f, t});
  for (const float t : {306.0f, 314.0f, 322.0f, 330.0f}) ring.push_back({t, 259.5f});
  for (const float t : {254.0f, 246.0f, 238.0f, 230.0f}) ring.push_back({339.5f, t});
  for (const float t : {334.0f, 326.0f, 318.0f, 310.0f}) ring.push_back({t, 219.5f});
  // The ring is cut into sides by count, four points each, so the order of the points matters.
  IntgQuadSearchState state{.ring = ring, .pointsPerSide = 4, .moduleCount = 10};
  ASSERT_TRUE(IntgRefineQuadEdges(image, state));
  // Corner 0 is where the first two sides, left and bottom, meet; the others follow in ring order.
  const std::array<IntgPointF, 4> corners{{{299.5f, 259.5f}, {339.5f, 259.5f}, {339.5f, 219.5f}, {299.5f, 219.5f}}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(state.quad[i].x / 4096.0, corners[i].x, 0.01) << i;
    EXPECT_NEAR(state.quad[i].y / 4096.0, corners[i].y, 0.01) << i;
  }
  EXPECT_EQ(state.origin, state.quad[0]);
  // stepA leads from corner 0 to corner 1 and stepB from corner 0 to corner 3, each a tenth of a
  // side: 40 / 10 = 4 pixels. stepB is negative because it goes up the screen.
  EXPECT_NEAR(state.stepA.x / 4096.0, 4, 0.01);
  EXPECT_NEAR(state.stepA.y / 4096.0, 0, 0.01);
  EXPECT_NEAR(state.stepB.x / 4096.0, 0, 0.01);
  EXPECT_NEAR(state.stepB.y / 4096.0, -4, 0.01);

  // A ring whose sides cannot meet gives nothing.
  std::vector<IntgPointF> line(16, IntgPointF{300, 240});
  IntgQuadSearchState flat{.ring = line, .pointsPerSide = 4, .moduleCount = 10};
  EXPECT_FALSE(IntgRefineQuadEdges(image, flat));
}

const ZintSymbol kSymbol{BARCODE_CODE128, "TRACK-42"};

TEST(QuadSides, TheOutlineOfATrackedSymbolAndTheCompositeSearchBesideIt) {
  SettingsScope settings;
  BarScene scene(BarWidths(kSymbol), 20, {.moduleSize = 3, .angle = -6});
  scene.Develop();
  scene.ctx.line.direction = IntgLineDirection::Horizontal;
  scene.ctx.segment = {{scene.shot.centre.x - 40, scene.shot.centre.y},
                       {scene.shot.centre.x + 40, scene.shot.centre.y}};
  // False is the result wanted here: the bar ends were found.
  ASSERT_FALSE(IntgIsRegionDecoded(scene.ctx, 12));
  const std::vector<int> values = Code128Values(BarWidths(kSymbol));
  Code128Lattice walker(scene.ctx, static_cast<int>(values.size()));
  // Modules 22 to 33 are character 2 (11 modules each), which belongs in the seed column, 3.
  ASSERT_TRUE(walker.Walk({scene.At(22, 0), scene.At(33, 0)}, 0));
  const int columns = walker.columns;

  IntgCompositeRecord record;
  // Columns 0 and columns - 1 are borders, so the outline spans 1 to columns - 2. Column 5 holds
  // character 4, hence values[4]; the two must change together.
  IntgOutlineState outline{.letter = 'C',
                           .ctx = &scene.ctx,
                           .lattice = walker.cells,
                           .rowStride = columns,
                           .rowCount = Code128Lattice::kRows,
                           .sideFlag = true,
                           .firstColumn = 1,
                           .lastColumn = columns - 2,
                           .firstColumnValue = values.front(),
                           .lastColumnValue = values.back(),
                           .moduleCount = 11,
                           .expectedValue = values[4],
                           .column = 5,
                           .output = &record};
  ASSERT_TRUE(IntgFitQuadSides(outline));
  EXPECT_EQ(outline.phase, IntgOutlinePhase::FitSide);
  // Q0 and Q1 run along the upper ends of the bars, Q3 and Q2 along the lower ones.
  const double half = scene.height / 2;
  EXPECT_NEAR(scene.Across(outline.corners[0]), -half, 3);
  EXPECT_NEAR(scene.Across(outline.corners[1]), -half, 3);
  EXPECT_NEAR(scene.Across(outline.corners[2]), half, 3);
  EXPECT_NEAR(scene.Across(outline.corners[3]), half, 3);
  // 250 pixels are over 83 modules at 3 pixels each, so corners taken from a few neighbouring
  // columns would not pass.
  EXPECT_GT(std::abs(outline.corners[1].x - outline.corners[0].x), 250);

  // The same state is passed again, since the second call carries on from the phase the first one
  // left.
  ASSERT_TRUE(IntgFitQuadSides(outline));
  const IntgPointF target{record.start.x / 4096.0f, record.start.y / 4096.0f};
  EXPECT_NEAR(scene.Across(target), -half, 3);  // on the upper side
  const double module = std::hypot(record.moduleStep.x, record.moduleStep.y) / 4096.0;
  EXPECT_NEAR(module, scene.shot.moduleSize, 0.4);
  EXPECT_NEAR(std::hypot(record.acrossRow.x, record.acrossRow.y) / 4096.0, module, 0.01);
  EXPECT_LT(scene.AngleToAxis(record.moduleStep.x, record.moduleStep.y), 3);

  // Code 128 values end at 106, so 500 cannot match.
  outline.expectedValue = 500;  // no cell holds it: nothing is written
  const IntgCompositeRecord before = record;
  EXPECT_FALSE(IntgFitQuadSides(outline));
  EXPECT_EQ(record.start, before.start);
}

}  // namespace
}  // namespace kestro
