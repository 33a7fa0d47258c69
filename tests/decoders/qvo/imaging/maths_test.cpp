/*
 * Checks the integer geometry of the imaging code against values that can be verified by hand:
 * table angles, rounding helpers, the projective map from a rectangle to a quadrilateral, line
 * intersections and small matrices. Degenerate input is part of the contract here: zero divisors,
 * empty rectangles, parallel lines and singular matrices must give a defined result or a failure
 * code. Extreme 32-bit operands are included because intermediate products and quotients outgrow
 * their inputs.
 */
#include "decoders/qvo/imaging/maths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace kestro {
namespace {

// The line angle takes the rise first, then the run, and ignores direction, so (5, 5) and (-5, -5)
// are both 45. The atan2 form keeps the quadrant and gives -135 for the latter. Cosines are in
// thousandths.
TEST(QvoMaths, AnglesFromTheTables) {
  EXPECT_EQ(ImgLineAngleDeg(0, 0), 0);
  EXPECT_EQ(ImgLineAngleDeg(0, 5), 0);
  EXPECT_EQ(ImgLineAngleDeg(0, -5), 0);
  EXPECT_EQ(ImgLineAngleDeg(5, 5), 45);
  EXPECT_EQ(ImgLineAngleDeg(-5, -5), 45);
  EXPECT_EQ(ImgLineAngleDeg(5, -5), 135);
  EXPECT_EQ(ImgLineAngleDeg(7, 0), 90);
  EXPECT_EQ(ImgLineAngleDeg(1732, 1000), 60);
  // Components whose quotient needs more than 32 bits give the angle of the same direction in small numbers.
  EXPECT_EQ(ImgLineAngleDeg(1 << 30, 1 << 29), ImgLineAngleDeg(2, 1));
  EXPECT_EQ(ImgLineAngleDeg(INT32_MIN, INT32_MAX), 135);
  EXPECT_EQ(ImgSlopeAngleDeg(INT32_MAX, -(1 << 30)), ImgSlopeAngleDeg(2, -1));
  EXPECT_EQ(ImgAtan2Deg(-1, -1), -135);
  EXPECT_EQ(ImgAtan2Deg(0, 0), 0);
  EXPECT_EQ(ImgSlopeAngleDeg(-1000, 1000), -45);
  EXPECT_EQ(ImgCosDeg(60), 500);
  EXPECT_EQ(ImgCosDeg(-60), 500);
  EXPECT_EQ(ImgCosDeg(120), -500);
  EXPECT_EQ(ImgCosDeg(-300), 500);
  EXPECT_EQ(ImgCosDeg(180), -1000);
  EXPECT_DOUBLE_EQ(ImgTanDeg(45), 1.0);
  // The tangent has no finite value at 90 degrees; callers get 100 instead.
  EXPECT_DOUBLE_EQ(ImgTanDeg(90), 100.0);
  EXPECT_DOUBLE_EQ(ImgTanDeg(-45), -1.0);
  EXPECT_DOUBLE_EQ(ImgTanDeg(135), -1.0);
}

TEST(QvoMaths, IntegerHelpers) {
  EXPECT_EQ(ImgIntSqrt(int64_t{0}), 0u);
  EXPECT_EQ(ImgIntSqrt(int64_t{-9}), 0u);
  EXPECT_EQ(ImgIntSqrt(int64_t{12}), 3u);  // 3.46
  EXPECT_EQ(ImgIntSqrt(int64_t{13}), 4u);  // 3.61
  // The root is just under 65536 and rounds up to it, so the result needs more than 16 bits.
  EXPECT_EQ(ImgIntSqrt(int64_t{4294967295}), 65536u);
  // The quotient -3.5 is cut towards zero, not floored to -4.
  EXPECT_EQ(ImgDiv64(-7, 2), -3);
  EXPECT_EQ(ImgDiv64(7, 0), 0);
  EXPECT_EQ(ImgDivRound(7, 2), 3u);  // remainder 1 is not above 1
  EXPECT_EQ(ImgDivRound(8, 3), 3u);
  EXPECT_EQ(ImgDivRound16(0, 3), 0u);
  EXPECT_EQ(ImgVec2Length({3, 4}), 5u);
  EXPECT_EQ(ImgPointDistSq({1, 1}, {4, 5}), 25);
  EXPECT_EQ(ImgVec2Div({7, -7}, 0), (ImgPoint{}));
}

TEST(QvoMaths, RectToQuadMapsCornersAndBeyond) {
  // A tilted label in perspective: 177 modules of 5 units cover 885 units.
  const std::array<int32_t, 8> quad{120, 80, 560, 110, 520, 430, 90, 400};
  ImgProjective map;
  ASSERT_EQ(ImgRectToQuad(0, 0, 885, 885, quad, map, 2), 1);
  EXPECT_EQ(map.Map(0, 0), (ImgPoint{120, 80}));
  EXPECT_EQ(map.Map(885, 0), (ImgPoint{560, 110}));
  EXPECT_EQ(map.Map(885, 885), (ImgPoint{520, 430}));
  EXPECT_EQ(map.Map(0, 885), (ImgPoint{90, 400}));
  // Beyond the rectangle the map still agrees with its exact form to a fraction of a pixel.
  for (const auto& [u, v] : {std::pair{-100, -100}, std::pair{1000, 442}, std::pair{442, 1200}}) {
    const double w = static_cast<double>(map.W(u, v));
    const double x = map.X(u, v) / w, y = map.Y(u, v) / w;
    EXPECT_GT(w, 0);
    // The map rounds to whole pixels, so half a pixel is the largest error allowed, plus a little
    // for the floating-point division.
    EXPECT_NEAR(map.Map(u, v).x, x, 0.5001);
    EXPECT_NEAR(map.Map(u, v).y, y, 0.5001);
    // A signed 64-bit integer ends near 9.22e18. The product is formed in double so that the check
    // itself cannot overflow.
    EXPECT_LT(std::abs(16.0 * map.X(u, v)), 9.2e18);
  }
  const std::array<int32_t, 8> parallelogram{0, 0, 100, 10, 110, 110, 10, 100};
  ASSERT_EQ(ImgRectToQuad(0, 0, 10, 10, parallelogram, map, 2), 1);
  // Opposite sides are parallel, so the perspective terms vanish and the centre maps to half of
  // (100, 10) plus half of (10, 100).
  EXPECT_EQ(map.g, 0);
  EXPECT_EQ(map.h, 0);
  EXPECT_EQ(map.Map(5, 5), (ImgPoint{55, 55}));
  EXPECT_EQ(ImgRectToQuad(0, 0, 0, 10, parallelogram, map, 2), -1);
  const std::array<int32_t, 8> line{0, 0, 10, 0, 20, 0, 30, 0};
  EXPECT_EQ(ImgRectToQuad(0, 0, 10, 10, line, map, 2), -1);
}

TEST(QvoMaths, IntersectionsAndMatrices) {
  ImgPoint p;
  ASSERT_TRUE(ImgLineIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}, p, true));
  EXPECT_EQ(p, (ImgPoint{5, 5}));
  // The lines cross at (10, 10), which is outside the second segment; only the call that treats
  // them as endless accepts it.
  EXPECT_FALSE(ImgLineIntersect({0, 0}, {10, 10}, {20, 0}, {30, -10}, p, true));
  EXPECT_TRUE(ImgLineIntersect({0, 0}, {10, 10}, {20, 0}, {30, -10}, p, false));
  EXPECT_EQ(p, (ImgPoint{10, 10}));
  ImgVec2f f;
  EXPECT_FALSE(ImgLineIntersectF({0, 0}, {1, 1}, {0, 1}, {1, 2}, f, false));

  std::vector<double> m{4, 7, 2, 6};
  ASSERT_TRUE(ImgMatInvert(m, 2));
  EXPECT_NEAR(m[0], 0.6, 1e-12);
  EXPECT_NEAR(m[1], -0.7, 1e-12);
  std::vector<double> singular{1, 2, 2, 4};
  EXPECT_FALSE(ImgMatInvert(singular, 2));
  std::vector<double> a{0, 1, 0, 2, 0, 0, 0, 3, 1};  // needs a row exchange
  // Inversion overwrites its input, so the product check needs this copy.
  const std::vector<double> original = a;
  ASSERT_TRUE(ImgMatInvert(a, 3));
  std::vector<double> product(9);
  ImgMatMul(original, a, product, 3, 3, 3);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], i % 4 == 0 ? 1 : 0, 1e-12);
  // The output is also the first factor; writing entries straight into it would spoil values still
  // to be read.
  ImgMatMul(a, original, a, 3, 3, 3);  // in place
  EXPECT_NEAR(a[0], 1, 1e-12);
  EXPECT_NEAR(ImgVec3fNorm(ImgVec3fCross({1, 0, 0}, {0, 2, 0})), 2.0f, 1e-6);
}

}  // namespace
}  // namespace kestro
