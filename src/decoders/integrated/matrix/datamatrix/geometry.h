// Small geometry of the quad record shared by the fitting routines.
#pragma once

#include <cmath>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// Turned by a right angle, one way or the other.
constexpr IntgPoint Perpendicular(IntgPoint v) { return {-v.y, v.x}; }
constexpr int64_t Dot(IntgPoint a, IntgPoint b) { return int64_t{a.x} * b.x + int64_t{a.y} * b.y; }

// The direction along leg or side k: 0 towards P1, 1 towards P3; 2 and 3, the timing sides, away from their leg end.
inline IntgPoint LegDirection(const IntgDmQuad& quad, int k) {
  return k < 2 ? quad.legDir[static_cast<size_t>(k)] : quad.legDir[static_cast<size_t>(3 - k)];
}

// The unit normal of side k that points into the symbol.
inline IntgPoint InwardNormal(const IntgDmQuad& quad, int k) {
  const IntgPoint n = Perpendicular(LegDirection(quad, k));
  const IntgPoint inside = k == 0 || k == 3 ? quad.legDir[1] : quad.legDir[0];
  const bool flip = (k < 2 ? Dot(n, inside) : -Dot(n, inside)) < 0;
  return flip ? IntgPoint{-n.x, -n.y} : n;
}

inline IntgPoint ProjectOnLine(const IntgLineF& line, IntgPoint p) {
  const IntgPointF q = IntgPointToFloat(p);
  const float dx = line.end.x - line.start.x;
  const float dy = line.end.y - line.start.y;
  const float length2 = dx * dx + dy * dy;
  if (!(length2 > 0)) return p;
  const float t = ((q.x - line.start.x) * dx + (q.y - line.start.y) * dy) / length2;
  return IntgPointFromFloat({line.start.x + t * dx, line.start.y + t * dy});
}

inline IntgLineF ToLineF(IntgPoint a, IntgPoint b) { return {IntgPointToFloat(a), IntgPointToFloat(b)}; }

inline int32_t LengthOf(IntgPoint v) {
  return static_cast<int32_t>(std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)));
}

inline IntgPoint ScaledTo(IntgPoint v, double length) {
  const double l = std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
  if (l == 0) return {};
  return {static_cast<int32_t>(v.x * length / l), static_cast<int32_t>(v.y * length / l)};
}

}  // namespace kestro
