// Lines, fits and shape tests on integer points: intersections, least-squares fits, the angle and proportion tests,
// the step from corner-module centres to outer corners, and the two histogram threshold searches.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/geometry/frames.h"

namespace kestro {

// Intersection of line p1-p2 with line p3-p4, in 64 bits; (0, 0) for parallel lines.
QvoPoint QvoLineIntersect(QvoPoint p1, QvoPoint p2, QvoPoint p3, QvoPoint p4);

struct QvoSegmentCrossing {
  QvoPoint point;       // (0, 0) for parallel lines
  bool within = false;  // inside both segments' ranges and farther than the minimum from all four ends
};
QvoSegmentCrossing QvoSegmentIntersect(QvoPoint a1, QvoPoint a2, QvoPoint b1, QvoPoint b2, int32_t minDistanceSquared);

// y = (a x + b) >> 11, or x = (a y + b) >> 11 when fitted over y.
struct QvoFittedLine {
  int32_t a = 0;
  int32_t b = 0;
  bool xOverY = false;

  // The fitted line's other coordinate at a point.
  int32_t Along(QvoPoint p) const;
  QvoPoint Project(QvoPoint p) const;
  int32_t Residual(QvoPoint p) const;
};
// The quotients in double precision, times 2048 and truncated; a tie of spreads fits x over y.
QvoFittedLine QvoFitLine32(std::span<const QvoPoint> points);
// Integer quotients rounded by half the denominator.
QvoFittedLine QvoFitLine64(std::span<const QvoPoint> points);
// Refits without the worst point while it lies farther than the tolerance, for at most a quarter of the points.
QvoFittedLine QvoFitLineRobust(std::span<const QvoPoint> points, int tolerance);
// The fitted direction of the chain points[0 .. last]: thins long chains to about 30 points in place, moves the two
// ends onto the fitted line and answers the step vector between them; (0, 0) when fewer than 3 points are kept.
QvoPoint QvoFitSegment(std::span<QvoPoint> points, int last);

// The undirected angles of the two segments are perpendicular within the tolerance (degrees, exclusive).
bool QvoLinesPerpendicular(const QvoSegment& a, const QvoSegment& b, int tolerance);
// The lines origin-b and origin-c have the same undirected angle within the tolerance.
bool QvoSameDirectionFrom(QvoPoint origin, QvoPoint b, QvoPoint c, int tolerance);
// Lines a-b and c-d within 6 degrees of each other, and the length at least 13.
bool QvoLongLinesParallel(QvoPoint a, QvoPoint b, QvoPoint c, QvoPoint d, int length);
// The diagonals a-c and b-d meet at 15 degrees or more, between 5/16 and 11/16 of both.
bool QvoDiagonalsCross(QvoPoint a, QvoPoint b, QvoPoint c, QvoPoint d);
// 4 when the squared distances of p to q1 and q2 agree within a tenth, 3 a fifth, 2 three tenths, 1 four tenths.
int QvoDistanceRatioClass(QvoPoint p, QvoPoint q1, QvoPoint q2);

using QvoQuad = std::array<QvoPoint, 4>;

struct QvoSideBalance {
  bool balanced = false;
  int percent1 = 255;  // sides 0-1 and 2-3: how much shorter the shorter is, in percent of the longer
  int percent2 = 255;  // sides 1-2 and 3-0
};
QvoSideBalance QvoQuadSidesBalanced(const QvoQuad& quad, int limitPercent);
// The interior angle at each corner in whole degrees.
std::array<int, 4> QvoQuadCornerAngles(const QvoQuad& quad);
// Every interior angle within 90 +- 15 degrees.
bool QvoQuadIsRectangular(const QvoQuad& quad);

// Reads a, b, c, d as the centres of the corner modules of a symbol with n modules along b-d and m along b-a, and
// moves them half a module outwards, in perspective, to the symbol's outer corners. Unchanged when the map fails.
void QvoModuleCentresToCorners(QvoPoint& a, QvoPoint& b, QvoPoint& c, QvoPoint& d, int n, int m);

// A line through a point, given by an angle in degrees or, with the angle -1, by slope and intercept in pixels;
// vertical when the flag is set. Its two crossings of the binary frame's borders are answered.
struct QvoAngledLine {
  int angle = -1;
  double slope = 0;
  double intercept = 0;
  bool vertical = false;
  QvoPoint end0;
  QvoPoint end1;
};
// False, with nothing written, when the slope is 0 where a division by it is due or a crossing lies beyond any
// coordinate; the caller then keeps the direction it had.
bool QvoLineAtAngleAcrossImage(const QvoImageFrames& frames, int x, int y, QvoAngledLine& line);

// Two-class and three-class iterative threshold searches; thresholds are bin indices.
int QvoIsodataThreshold(std::span<const uint32_t> histogram, int start);
struct QvoThresholdPair {
  int low = 0;
  int high = 0;
};
QvoThresholdPair QvoThreeClassThresholds(std::span<const uint32_t> histogram, int low, int high);

}  // namespace kestro
