// Lines through points: intersections in float, fixed point and whole pixels, segment crossings, and fits through
// edge points. Every intersection answers nothing for parallel lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"

namespace kestro {

// The infinite lines a and b; parallel when the determinant is below 1e-5.
std::optional<IntgPointF> IntgIntersectLinesF(const IntgLineF& a, const IntgLineF& b);
// Line p0-p1 with line p2-p3; parallel below 1e-7.
std::optional<IntgPointF> IntgIntersectPointsF(IntgPointF p0, IntgPointF p1, IntgPointF p2, IntgPointF p3);
// 20.12 lines, computed in float; parallel only when the determinant is exactly 0.
std::optional<IntgPoint> IntgIntersectFixLines(const IntgLine& a, const IntgLine& b);
// Whole pixels, rounded to the nearest (halves away from zero).
std::optional<IntgPoint> IntgIntersectLinesInt(IntgPoint p0, IntgPoint p1, IntgPoint p2, IntgPoint p3);

// Whether segment p0-p1 meets segment p2-p3, end points included; parallel and collinear segments never do.
bool IntgSegmentsIntersect(IntgPoint p0, IntgPoint p1, IntgPoint p2, IntgPoint p3);
// The same for 20.12 points, first rounded to whole pixels.
bool IntgSegmentsIntersectFix(IntgPoint p0, IntgPoint p1, IntgPoint p2, IntgPoint p3);

// Twice the area of the triangle of p with the line's ends: its distance from the line times the line's length.
float IntgPointLineCrossF(const IntgLineF& line, IntgPointF p);

// The least-squares line y = slope x + intercept through whole-pixel points or counts; nothing when the x values are
// all equal.
struct IntgLineFit {
  float slope;
  float intercept;
};
std::optional<IntgLineFit> IntgLeastSquaresLine(const int32_t* x, const int32_t* y, int n);

// A fit of 20.12 points that regresses on the axis of the larger spread (judged by the first and last point).
// Shallow: y = a x + b; steep: y = a (x - b), b being where the line crosses y = 0. In pixels.
enum class IntgFitAxis { Shallow = 1, Steep = 2 };
struct IntgRobustFit {
  IntgFitAxis axis;
  float a;
  float b;
};
std::optional<IntgRobustFit> IntgFitLineRobust(const int32_t* x, const int32_t* y, int n);

// The fitted line through n >= 3 points given in 20.12, as its two ends at the first and the last point, in pixels.
std::optional<IntgLineF> IntgFitSegment(const int32_t* x, const int32_t* y, int n);

}  // namespace kestro
