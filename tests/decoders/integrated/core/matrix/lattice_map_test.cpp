/*
 * Checks the projective map from lattice steps to image points in fixed point. The calls follow a
 * set order: IntgLatticeOffset fits the map to four corners, IntgLatticeVectorMean readies it for
 * the step counts, and IntgLatticeVectorSum then gives single nodes. Corners in one line and
 * counts of zero give no result, and the rescaling of a quadrilateral is tested by itself.
 */
#include "decoders/integrated/core/matrix/lattice_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "decoders/integrated/core/math/lines.h"

namespace kestro {
namespace {

// Coordinates are in 1/4096 pixel.
constexpr int32_t kOne = 4096;

double Distance(IntgPoint a, IntgPoint b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) / kOne;
}

TEST(IntgLatticeMap, UnitSquareMapsOntoItself) {
  const auto map = IntgLatticeOffset({IntgPoint{0, 0}, {kOne, 0}, {kOne, kOne}, {0, kOne}});
  ASSERT_TRUE(map);
  EXPECT_EQ(map->a, 0);
  EXPECT_EQ(map->b, kOne);
  EXPECT_EQ(map->x0, 0);
  EXPECT_EQ(map->c, kOne);
  EXPECT_EQ(map->d, 0);
  EXPECT_EQ(map->y0, 0);
  EXPECT_EQ(map->g, 0);
  EXPECT_EQ(map->h, 0);
  // Four points on one line span no area, so no map can be fitted.
  EXPECT_FALSE(IntgLatticeOffset({IntgPoint{0, 0}, {kOne, 0}, {2 * kOne, 0}, {3 * kOne, 0}}));
}

struct LatticeCase {
  int stepsAlongV;
  int stepsAlongU;
};

class PerspectiveLattice : public testing::TestWithParam<LatticeCase> {};

// A quadrilateral seen at a slant: the four corner nodes fall on the four corners, and the middle node on the
// crossing of the diagonals, as a projective map must have it.
TEST_P(PerspectiveLattice, CornerNodesLieOnTheCorners) {
  const auto [nv, nu] = GetParam();
  const std::array<IntgPoint, 4> corners = {IntgPoint{100 * kOne, 80 * kOne}, IntgPoint{260 * kOne, 95 * kOne},
                                            IntgPoint{250 * kOne, 300 * kOne}, IntgPoint{120 * kOne, 240 * kOne}};
  const auto quad = IntgLatticeOffset(corners);
  ASSERT_TRUE(quad);
  IntgLatticeMap map{.stepsAlongV = nv, .stepsAlongU = nu, .quad = *quad};
  ASSERT_TRUE(IntgLatticeVectorMean(map));
  const auto node = [&](int i, int j) { return *IntgLatticeVectorSum(map, i, j); };
  constexpr double kTolerance = 0.1;  // pixels: steps and perspective terms are truncated to 1/4096
  EXPECT_LT(Distance(node(0, 0), corners[0]), kTolerance);
  EXPECT_LT(Distance(node(0, nu), corners[1]), kTolerance);
  EXPECT_LT(Distance(node(nv, nu), corners[2]), kTolerance);
  EXPECT_LT(Distance(node(nv, 0), corners[3]), kTolerance);
  // Only even counts have a node in the middle: 66 by 60 has it at (33, 30).
  if (nv % 2 == 0 && nu % 2 == 0) {
    const auto centre = IntgIntersectFixLines({corners[0], corners[2]}, {corners[1], corners[3]});
    EXPECT_LT(Distance(node(nv / 2, nu / 2), *centre), kTolerance);
  }
  // Negative indices continue the lattice beyond its origin, along the same lines.
  const IntgPoint before = node(-2, 0);
  const IntgPoint after = node(2, 0);
  // The cross product of the two offsets from the corner is 0 when all three points lie in line.
  // Each factor is in 1/4096 pixel, hence the two divisions.
  const double cross = (static_cast<double>(after.x) - corners[0].x) * (static_cast<double>(before.y) - corners[0].y) -
                       (static_cast<double>(after.y) - corners[0].y) * (static_cast<double>(before.x) - corners[0].x);
  EXPECT_LT(std::fabs(cross) / kOne / kOne, 0.5);
}

INSTANTIATE_TEST_SUITE_P(IntgLatticeMap, PerspectiveLattice,
                         testing::Values(LatticeCase{16, 16}, LatticeCase{36, 16}, LatticeCase{66, 60}));

TEST(IntgLatticeMap, CountsOfZeroHaveNoLattice) {
  IntgLatticeMap map{.stepsAlongV = 0, .stepsAlongU = 4};
  EXPECT_FALSE(IntgLatticeVectorMean(map));
  EXPECT_FALSE(IntgLatticeVectorSum(map, 1, 1));
}

TEST(IntgLatticeMap, RescaleKeepsASpanOfTheLongSides) {
  std::array<IntgPoint, 4> quad = {IntgPoint{0, 0}, {0, 40}, {200, 0}, {200, 40}};
  const auto original = quad;
  IntgRescaleQuad(quad, 0, 20, 10);
  EXPECT_EQ(quad, original);
  // With 10 as the last argument the long side of 200 pixels counts as 20 units, so 5 and 15 land
  // at 50 and 150. The call above spans 0 to 20, the full side, and changes nothing.
  IntgRescaleQuad(quad, 5, 15, 10);
  EXPECT_EQ(quad, (std::array<IntgPoint, 4>{IntgPoint{50, 0}, {50, 40}, {150, 0}, {150, 40}}));
  // A last argument of zero leaves the quadrilateral as it is.
  IntgRescaleQuad(quad, 5, 15, 0);
  EXPECT_EQ(quad[0], (IntgPoint{50, 0}));
}

}  // namespace
}  // namespace kestro
