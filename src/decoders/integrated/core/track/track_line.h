// Arithmetic on the float lines that the tracker and its lattice pass around. The lattice also keeps row steps as
// lines: how far the start and the end move from one row to the next.
#pragma once

#include <cmath>

#include "decoders/integrated/core/math/point.h"

namespace kestro {

constexpr IntgPointF TrackPointSum(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
constexpr IntgPointF TrackPointDifference(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
constexpr IntgPointF TrackPointScaled(IntgPointF a, float k) { return {a.x * k, a.y * k}; }

constexpr IntgLineF TrackLineSum(const IntgLineF& a, const IntgLineF& b) {
  return {TrackPointSum(a.start, b.start), TrackPointSum(a.end, b.end)};
}
constexpr IntgLineF TrackLineDifference(const IntgLineF& a, const IntgLineF& b) {
  return {TrackPointDifference(a.start, b.start), TrackPointDifference(a.end, b.end)};
}
// The same displacement for both ends.
constexpr IntgLineF TrackLineMoved(const IntgLineF& a, IntgPointF d) {
  return {TrackPointSum(a.start, d), TrackPointSum(a.end, d)};
}
constexpr IntgPointF TrackLineVector(const IntgLineF& a) { return TrackPointDifference(a.end, a.start); }
constexpr IntgLineF TrackLineReversed(const IntgLineF& a) { return {a.end, a.start}; }
// Of all four components, as row steps are compared.
constexpr float TrackSquaredNorm(const IntgLineF& a) {
  return a.start.x * a.start.x + a.start.y * a.start.y + a.end.x * a.end.x + a.end.y * a.end.y;
}
inline float TrackLength(IntgPointF v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace kestro
