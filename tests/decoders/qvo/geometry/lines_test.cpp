/*
 * Checks line, quad and histogram helpers against small inputs whose answers can be worked out by
 * hand. Fitted slopes, offsets and direction vectors are fixed-point numbers in which 2048 stands
 * for 1, so 1024 is a slope of one half. A fitted line gives either y from x or x from y, and
 * xOverY tells which. Degenerate input, such as parallel lines or too few points, has expected
 * results of its own.
 */
#include "decoders/qvo/geometry/lines.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/qvo/geometry/pixels.h"

namespace kestro {
namespace {

TEST(QvoLines, IntersectionsStayExactAtLargeCoordinates) {
  EXPECT_EQ(QvoLineIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}), (QvoPoint{5, 5}));
  // Both lines have slope 1 and never meet, which yields a default point.
  EXPECT_EQ(QvoLineIntersect({0, 0}, {10, 10}, {0, 5}, {10, 15}), (QvoPoint{}));
  // Products of coordinates near 1000 with extents of 2000 pass 32 bits.
  EXPECT_EQ(QvoLineIntersect({1000, 1000}, {3000, 2000}, {1000, 3000}, {3000, 1000}), (QvoPoint{2333, 1667}));
  EXPECT_EQ(QvoLineIntersect({-4000, 9000}, {12000, 9000}, {5000, -3000}, {5000, 15000}), (QvoPoint{5000, 9000}));
  // Line A is (1000 + 2000t, 1000 + 1000t) and line B keeps x + y = 4000, so t = 2/3; the exact
  // point (2333.3, 1666.7) is rounded to nearest, not cut off.
  const QvoSegmentCrossing crossing = QvoSegmentIntersect({1000, 1000}, {3000, 2000}, {1000, 3000}, {3000, 1000}, 100);
  EXPECT_EQ(crossing.point, (QvoPoint{2333, 1667}));
  EXPECT_TRUE(crossing.within);
  EXPECT_FALSE(QvoSegmentIntersect({0, 0}, {10, 0}, {10, 0}, {10, 10}, 0).within);  // meets at an end point
  EXPECT_FALSE(QvoSegmentIntersect({0, 0}, {10, 0}, {20, -5}, {20, 5}, 0).within);  // beyond segment A
}

TEST(QvoLines, FitsAgreeNearOneThousandWhereThirtyTwoBitSumsWrap) {
  const std::vector<QvoPoint> slanted{{1000, 1000}, {1001, 1002}, {1002, 1004}};
  for (const QvoFittedLine line : {QvoFitLine32(slanted), QvoFitLine64(slanted)}) {
    EXPECT_TRUE(line.xOverY);
    EXPECT_EQ(line.a, 1024);  // x = y / 2 + 500
    EXPECT_EQ(line.b, 500 * 2048);
  }
  const std::vector<QvoPoint> vertical{{7, 1}, {7, 5}, {7, 9}};
  // With x fixed at 7, y from x would have no finite slope, while x from y has slope 0.
  EXPECT_TRUE(QvoFitLine32(vertical).xOverY);
  EXPECT_EQ(QvoFitLine32(vertical).a, 0);
  const std::vector<QvoPoint> tie{{0, 1}, {1, 2}, {2, 3}};
  // The points span 2 in both x and y, and the tie goes to x from y: x = y - 1.
  const QvoFittedLine fitted = QvoFitLine32(tie);
  EXPECT_TRUE(fitted.xOverY);
  EXPECT_EQ(fitted.a, 2048);
  EXPECT_EQ(fitted.b, -2048);
  const std::vector<QvoPoint> one{{3, 4}};
  EXPECT_EQ(QvoFitLine64(one).a, 0);
}

TEST(QvoLines, RobustFitDropsOutliers) {
  std::vector<QvoPoint> points;
  for (int x = 0; x < 12; ++x) points.push_back({1000 + 10 * x, 2000 + 5 * x});
  // The other twelve points lie on y = x / 2 + 1500, which gives 2025 here, so this one is 35 off.
  // Once it is dropped, x = 1100 gives exactly 2050.
  points.push_back({1050, 2060});
  const QvoFittedLine line = QvoFitLineRobust(points, 2);
  EXPECT_FALSE(line.xOverY);
  EXPECT_EQ(line.a, 1024);
  EXPECT_EQ(line.Along({1100, 0}), 2050);
  const std::vector<QvoPoint> four{{0, 0}, {10, 0}, {20, 0}, {30, 90}};
  EXPECT_EQ(QvoFitLineRobust(four, 1).a, QvoFitLine64(four).a);  // too few to reject any
}

TEST(QvoLines, FitSegmentProjectsTheEnds) {
  std::vector<QvoPoint> chain{{0, 1}, {10, -1}, {20, 1}};
  // The second argument is the index of the last point. The best line is level at y = 1/3, so the
  // chain's two end points are rewritten in place to y = 0.
  EXPECT_EQ(QvoFitSegment(chain, 2), (QvoPoint{2048, 0}));
  EXPECT_EQ(chain[0].y, 0);
  EXPECT_EQ(chain[2].y, 0);
  std::vector<QvoPoint> two{{0, 0}, {5, 5}};
  EXPECT_EQ(QvoFitSegment(two, 1), (QvoPoint{}));
  std::vector<QvoPoint> longChain;
  for (int i = 0; i <= 90; ++i) longChain.push_back({i, 2 * i});
  EXPECT_EQ(QvoFitSegment(longChain, 90), (QvoPoint{1024, 2048}));
}

TEST(QvoLines, AngleAndShapeTests) {
  EXPECT_TRUE(QvoLinesPerpendicular({0, 0, 10, 0}, {5, 5, 5, 20}, 3));
  EXPECT_FALSE(QvoLinesPerpendicular({0, 0, 10, 0}, {5, 5, 10, 20}, 3));
  // The two points lie on opposite sides of the origin, about 6 degrees off a straight line, and
  // still count as one direction.
  EXPECT_TRUE(QvoSameDirectionFrom({0, 0}, {10, 1}, {-10, 0}, 10));
  // The slopes, 5 in 100 and 2 in 100, sit right at the limit: 13 accepts them and 12 does not.
  EXPECT_TRUE(QvoLongLinesParallel({0, 0}, {100, 5}, {0, 50}, {100, 52}, 13));
  EXPECT_FALSE(QvoLongLinesParallel({0, 0}, {100, 5}, {0, 50}, {100, 52}, 12));
  // Corners in order around a square: its diagonals cross in the middle.
  EXPECT_TRUE(QvoDiagonalsCross({0, 0}, {100, 0}, {100, 100}, {0, 100}));
  EXPECT_TRUE(QvoDiagonalsCross({1000, 1000}, {1900, 1100}, {1850, 1950}, {1050, 1900}));
  EXPECT_FALSE(QvoDiagonalsCross({0, 0}, {80, -30}, {100, 0}, {80, 30}));  // a kite crossing at 80 %
  EXPECT_EQ(QvoDistanceRatioClass({0, 0}, {10, 0}, {0, 10}), 4);
  EXPECT_EQ(QvoDistanceRatioClass({0, 0}, {10, 0}, {0, 20}), 0);

  const QvoSideBalance flat = QvoQuadSidesBalanced({{{0, 0}, {0, 0}, {0, 10}, {0, 10}}}, 30);
  EXPECT_FALSE(flat.balanced);
  EXPECT_EQ(flat.percent1, 255);
  EXPECT_EQ(flat.percent2, 255);
  // The opposite sides of 100 and 80 differ by 20 % of the longer one, within the 30 allowed.
  const QvoSideBalance skewed = QvoQuadSidesBalanced({{{0, 0}, {100, 0}, {80, 50}, {0, 50}}}, 30);
  EXPECT_TRUE(skewed.balanced);
  EXPECT_EQ(skewed.percent1, 20);
  EXPECT_EQ(QvoQuadCornerAngles({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}), (std::array<int, 4>{90, 90, 90, 90}));
  EXPECT_TRUE(QvoQuadIsRectangular({{{0, 0}, {100, 5}, {95, 105}, {-5, 100}}}));
}

TEST(QvoLines, ModuleCentresMoveOutToTheCorners) {
  QvoPoint a{95, 5}, b{5, 5}, c{95, 95}, d{5, 95};
  // Ten modules put nine steps between outer centres, so 90 / 9 = 10 pixels a module, and each
  // corner moves out by half of that, 5, in x and y.
  QvoModuleCentresToCorners(a, b, c, d, 10, 10);
  EXPECT_EQ(b, (QvoPoint{0, 0}));
  EXPECT_EQ(a, (QvoPoint{100, 0}));
  EXPECT_EQ(c, (QvoPoint{100, 100}));
  EXPECT_EQ(d, (QvoPoint{0, 100}));
  QvoPoint same{3, 3};
  QvoPoint e = same, f = same, g = same, h = same;
  QvoModuleCentresToCorners(e, f, g, h, 10, 10);
  EXPECT_EQ(e, same);  // a degenerate quad is left alone
}

TEST(QvoLines, LineAtAngleAcrossTheBinaryFrame) {
  const QvoImageFrames frames{.binaryWidth = 200, .binaryHeight = 100};
  QvoAngledLine flat{.angle = 0};
  EXPECT_FALSE(QvoLineAtAngleAcrossImage(frames, 50, 50, flat));
  QvoAngledLine diagonal{.angle = 45};
  // The line y = x leaves through the last row, 99, long before it reaches the right border.
  ASSERT_TRUE(QvoLineAtAngleAcrossImage(frames, 50, 50, diagonal));
  EXPECT_EQ(diagonal.end0, (QvoPoint{0, 0}));
  EXPECT_EQ(diagonal.end1, (QvoPoint{99, 99}));
  QvoAngledLine upright{.angle = 90};
  ASSERT_TRUE(QvoLineAtAngleAcrossImage(frames, 30, 10, upright));
  EXPECT_EQ(upright.end1, (QvoPoint{30, 99}));
  // A nearly level line from below the frame crosses the borders nowhere a coordinate can hold.
  QvoAngledLine tiny{.angle = -1, .slope = 1e-12, .intercept = -5};
  // This line reaches row 0 only at x = 5e12, so the call fails and the end points keep their
  // defaults.
  EXPECT_FALSE(QvoLineAtAngleAcrossImage(frames, 0, 0, tiny));
  EXPECT_EQ(tiny.end0, (QvoPoint{}));
}

TEST(QvoLines, HistogramThresholds) {
  std::vector<uint32_t> histogram(256, 0);
  histogram[40] = 500;
  histogram[200] = 500;
  // The classes average 40 and 200, and the threshold settles midway between them.
  EXPECT_EQ(QvoIsodataThreshold(histogram, 128), 120);
  std::vector<uint32_t> single(256, 0);
  single[10] = 100;
  // No sample lies above the starting level, so one class is empty; the result must still be a
  // usable level above 10.
  const int t = QvoIsodataThreshold(single, 100);
  EXPECT_GT(t, 10);
  EXPECT_LT(t, 256);
  std::vector<uint32_t> three(256, 0);
  three[20] = three[120] = three[220] = 300;
  const QvoThresholdPair pair = QvoThreeClassThresholds(three, 60, 180);
  // Each threshold is midway between neighbouring peaks: (20 + 120) / 2 and (120 + 220) / 2.
  EXPECT_EQ(pair.low, 70);
  EXPECT_EQ(pair.high, 170);
}

}  // namespace
}  // namespace kestro
