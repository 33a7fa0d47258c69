/*
 * Intersects lines and segments and fits lines to points, in float or in exact integer arithmetic.
 * Fixed-point coordinates count 4096 to the pixel and are scaled to pixels before float work,
 * which keeps the products small. The intersections take lines as endless and return no value for
 * parallel ones; only the segment tests limit the crossing to the stretch between the ends. The
 * fits likewise return no value when the points do not determine a line.
 */
#include "decoders/integrated/core/math/lines.h"

#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/math/numeric.h"

namespace kestro {

namespace {

// The determinant is the product of both lengths and the sine of the angle between them, so short
// lines fall under the limit at wider angles than long ones.
constexpr float kParallelLines = 1e-5f;   // |determinant| below this: the float lines count as parallel
constexpr float kParallelPoints = 1e-7f;  // the same for lines through point pairs
constexpr float kPerPixel = 1.0f / 4096.0f;

IntgPointF ToPixels(IntgPoint p) { return {static_cast<float>(p.x) / 4096.0f, static_cast<float>(p.y) / 4096.0f}; }

// Nearest, halves away from zero, for the 64-bit numerators of the integer intersection.
int64_t DivRound64(int64_t a, int64_t b) {
  const int64_t q = a / b;
  const int64_t r = a % b;
  if (2 * std::llabs(r) >= std::llabs(b)) return q + (((a < 0) != (b < 0)) ? -1 : 1);
  return q;
}

bool SameSignOrZero(int64_t k, int64_t d) { return k == 0 || (k > 0) == (d > 0); }

}  // namespace

std::optional<IntgPointF> IntgIntersectLinesF(const IntgLineF& a, const IntgLineF& b) {
  const float det = (a.end.y - a.start.y) * (b.end.x - b.start.x) - (b.end.y - b.start.y) * (a.end.x - a.start.x);
  if (std::fabs(det) < kParallelLines) return std::nullopt;
  // t is the position along a, 0 at its start and 1 at its end. It is not clamped, so the crossing
  // may lie beyond either line's ends.
  const float t =
      ((b.end.y - b.start.y) * (a.start.x - b.start.x) - (a.start.y - b.start.y) * (b.end.x - b.start.x)) / det;
  return IntgPointF{a.start.x + t * (a.end.x - a.start.x), a.start.y + t * (a.end.y - a.start.y)};
}

std::optional<IntgPointF> IntgIntersectPointsF(IntgPointF p0, IntgPointF p1, IntgPointF p2, IntgPointF p3) {
  const float det = (p0.x - p1.x) * (p3.y - p2.y) - (p0.y - p1.y) * (p3.x - p2.x);
  if (std::fabs(det) < kParallelPoints) return std::nullopt;
  // The direction here is p0 - p1, so p1 lies at t = -1 and the crossing falls between the two
  // points for t from -1 to 0.
  const float t = -(((p0.x - p2.x) * (p3.y - p2.y) - (p0.y - p2.y) * (p3.x - p2.x)) / det);
  return IntgPointF{p0.x + t * (p0.x - p1.x), p0.y + t * (p0.y - p1.y)};
}

std::optional<IntgPoint> IntgIntersectFixLines(const IntgLine& a, const IntgLine& b) {
  const IntgLineF af{ToPixels(a.start), ToPixels(a.end)};
  const IntgLineF bf{ToPixels(b.start), ToPixels(b.end)};
  const float det =
      (af.end.y - af.start.y) * (bf.end.x - bf.start.x) - (bf.end.y - bf.start.y) * (af.end.x - af.start.x);
  // Only an exact zero is refused, not a small determinant as in the float version, so nearly
  // parallel lines still give a point, possibly a very distant one.
  if (det == 0) return std::nullopt;
  const float t =
      ((bf.end.y - bf.start.y) * (af.start.x - bf.start.x) - (af.start.y - bf.start.y) * (bf.end.x - bf.start.x)) / det;
  return IntgPointFromFloat({af.start.x + t * (af.end.x - af.start.x), af.start.y + t * (af.end.y - af.start.y)});
}

std::optional<IntgPoint> IntgIntersectLinesInt(IntgPoint p0, IntgPoint p1, IntgPoint p2, IntgPoint p3) {
  const int64_t dx01 = int64_t{p0.x} - p1.x;
  const int64_t dy01 = int64_t{p0.y} - p1.y;
  const int64_t dx23 = int64_t{p2.x} - p3.x;
  const int64_t dy23 = int64_t{p2.y} - p3.y;
  const int64_t d = dy23 * dx01 - dx23 * dy01;
  if (d == 0) return std::nullopt;
  // a and c are the cross products of each line's two points. For (0,0)-(4,4) and (0,4)-(4,0), d =
  // -32, a = 0 and c = -16, so both numerators are -64 and the result is (2,2). The numerators
  // grow with the cube of the coordinates and fit 64 bits while those stay below 2^20 in size.
  const int64_t a = int64_t{p1.y} * p0.x - int64_t{p1.x} * p0.y;
  const int64_t c = int64_t{p3.y} * p2.x - int64_t{p3.x} * p2.y;
  return IntgPoint{static_cast<int32_t>(DivRound64(dx23 * a - c * dx01, d)),
                   static_cast<int32_t>(DivRound64(dy23 * a - c * dy01, d))};
}

bool IntgSegmentsIntersect(IntgPoint p0, IntgPoint p1, IntgPoint p2, IntgPoint p3) {
  const int64_t d = (int64_t{p3.y} - p2.y) * (int64_t{p0.x} - p1.x) - (int64_t{p0.y} - p1.y) * (int64_t{p3.x} - p2.x);
  // Parallel segments never count as intersecting, even when they lie on one line and overlap.
  if (d == 0) return false;
  // ka / d and kb / d are the positions of the crossing along the first and the second segment.
  // Requiring the sign of d and a size no larger than d tests for 0 to 1 without dividing, and
  // touching at an end counts.
  const int64_t ka = (int64_t{p0.x} - p2.x) * (int64_t{p3.y} - p2.y) - (int64_t{p0.y} - p2.y) * (int64_t{p3.x} - p2.x);
  const int64_t kb = (int64_t{p0.y} - p2.y) * (int64_t{p0.x} - p1.x) - (int64_t{p0.x} - p2.x) * (int64_t{p0.y} - p1.y);
  return SameSignOrZero(ka, d) && SameSignOrZero(kb, d) && std::llabs(ka) <= std::llabs(d) &&
         std::llabs(kb) <= std::llabs(d);
}

bool IntgSegmentsIntersectFix(IntgPoint p0, IntgPoint p1, IntgPoint p2, IntgPoint p3) {
  return IntgSegmentsIntersect(IntgPointRound(p0), IntgPointRound(p1), IntgPointRound(p2), IntgPointRound(p3));
}

// The result is the distance from the line times the line's length, so divide by the length to get
// pixels: for (0,0)-(4,0) and the point (2,3) it is 12, not 3.
float IntgPointLineCrossF(const IntgLineF& line, IntgPointF p) {
  const float ux = p.x - line.start.x;
  const float uy = p.y - line.start.y;
  const float vx = line.end.x - line.start.x;
  const float vy = line.end.y - line.start.y;
  return std::fabs(ux * vy - uy * vx);
}

std::optional<IntgLineFit> IntgLeastSquaresLine(const int32_t* x, const int32_t* y, int n) {
  int32_t sx = 0;
  int32_t sy = 0;
  int32_t sxx = 0;
  int32_t sxy = 0;
  for (int i = 0; i < n; ++i) {
    sx = WrapAdd(sx, x[i]);
    sy = WrapAdd(sy, y[i]);
    sxx = WrapAdd(sxx, WrapMul(x[i], x[i]));
    sxy = WrapAdd(sxy, WrapMul(x[i], y[i]));
  }
  // Zero when all x are equal, and also for n of 0 or 1, so the divisions below are never by zero.
  // Points (0,1), (1,3), (2,5) give d = 6, slope 12 / 6 = 2 and intercept 1.
  const int32_t d = WrapSub(WrapMul(n, sxx), WrapMul(sx, sx));
  if (d == 0) return std::nullopt;
  const float slope = static_cast<float>(WrapSub(WrapMul(n, sxy), WrapMul(sy, sx))) / static_cast<float>(d);
  return IntgLineFit{slope, (static_cast<float>(sy) - slope * static_cast<float>(sx)) / static_cast<float>(n)};
}

std::optional<IntgRobustFit> IntgFitLineRobust(const int32_t* x, const int32_t* y, int n) {
  constexpr float kDegenerate = 1e-6f;
  constexpr float kVertical = 1000000.0f;  // the slope given to a line that is upright within float precision
  if (n < 2) return std::nullopt;
  // Only the first and last points choose the axis. A line steeper than 45 degrees is fitted as x
  // over y, which keeps the slope at a moderate size; a tie stays shallow. Every point then has
  // equal weight in the fit.
  const bool steep = std::abs(int64_t{y[0]} - y[n - 1]) > std::abs(int64_t{x[0]} - x[n - 1]);
  const int32_t* u = steep ? y : x;
  const int32_t* v = steep ? x : y;
  float su = 0;
  float sv = 0;
  float suu = 0;
  float suv = 0;
  for (int i = 0; i < n; ++i) {
    const float ui = static_cast<float>(u[i]) / 4096.0f;
    const float vi = static_cast<float>(v[i]) / 4096.0f;
    su += ui;
    sv += vi;
    suu += ui * ui;
    suv += ui * vi;
  }
  const float count = static_cast<float>(n);
  const float d = count * suu - su * su;
  if (std::fabs(d) < kDegenerate) return std::nullopt;
  const float slope = (count * suv - sv * su) / d;
  const float intercept = (suu * sv - suv * su) / d;
  if (!steep) return IntgRobustFit{IntgFitAxis::Shallow, slope, intercept};
  // The slope is turned back into y over x, but the intercept remains the x at y = 0. An upright
  // line through x = 1 gives the slope kVertical and intercept 1.
  return IntgRobustFit{IntgFitAxis::Steep, std::fabs(slope) < kDegenerate ? kVertical : 1.0f / slope, intercept};
}

std::optional<IntgLineF> IntgFitSegment(const int32_t* x, const int32_t* y, int n) {
  // Two points would satisfy the fit itself, but a segment asks for at least three.
  if (n < 3) return std::nullopt;
  const auto fit = IntgFitLineRobust(x, y, n);
  if (!fit) return std::nullopt;
  const float a = fit->a;
  const float b = fit->b;
  if (fit->axis == IntgFitAxis::Shallow) {
    // The ends take their main coordinate from the first and last points and the other from the
    // fitted line, so the points must be in order along the line for the segment to span them all.
    const float x0 = static_cast<float>(x[0]) * kPerPixel;
    const float x1 = static_cast<float>(x[n - 1]) * kPerPixel;
    return IntgLineF{{x0, a * x0 + b}, {x1, a * x1 + b}};
  }
  const float y0 = static_cast<float>(y[0]) * kPerPixel;
  const float y1 = static_cast<float>(y[n - 1]) * kPerPixel;
  // Dividing by a undoes the reciprocal taken in the fit, giving x as a function of y.
  return IntgLineF{{y0 / a + b, y0}, {y1 / a + b, y1}};
}

}  // namespace kestro
