// The straight sides to which the search reduces an outline.
//
// What a reader may rely on:
// - Coordinates are whole pixels, on the background pixels that touch the ink, so half a pixel outside the edge.
// - A side runs with the ink on its left: anticlockwise on the image around a blot, clockwise around a hole in the
//   ink, and so up the right edge of a dark square and leftwards along its top.
// - Angles count clockwise from straight up, 40 to the turn: 0 up, 10 right, 20 down, 30 left.
// - A candidate's sides are sorted by direction, not by their order on the outline. Those of an upright dark square
//   are its right, bottom, left and top edge; those of a hole its left, top, right and bottom edge. A side that
//   points within a few degrees of straight up can come first or last.
// - Where a side ends at the start of another, first.angle - second.angle is 10 (mod 40) at an outer corner of the
//   ink, such as that of an L, and 30 at an inner corner.
// - The ends lie within a few pixels of the true corner, on either side of it: intersect the lines to find it.
#pragma once

#include "base/static_vector.h"
#include "decoders/corvexa/geometry/point.h"

namespace kestro {

inline constexpr int kCvxQuarterTurn = 10;
inline constexpr int kCvxHalfTurn = 2 * kCvxQuarterTurn;
inline constexpr int kCvxFullTurn = 4 * kCvxQuarterTurn;

struct CvxSide {
  int length = 0;
  int angle = 0;
  CvxPoint start;
  CvxPoint end;

  constexpr CvxPoint Vector() const { return end - start; }
  constexpr CvxPoint Middle() const { return CvxPointDivRound(start + end, 2); }
};

using CvxSides = StaticVector<CvxSide, 6>;

// By how much the direction `to` lies clockwise of `from`: 0 to 39.
constexpr int CvxTurnBetween(int from, int to) { return ((to - from) % kCvxFullTurn + kCvxFullTurn) % kCvxFullTurn; }

// Whether two directions are at a right angle, either way round, give or take `tolerance` units.
constexpr bool CvxPerpendicular(int a, int b, int tolerance) {
  return CvxAbs(CvxTurnBetween(a, b) % kCvxHalfTurn - kCvxQuarterTurn) <= tolerance;
}

// Whether they are the same or opposite.
constexpr bool CvxParallel(int a, int b, int tolerance) { return CvxPerpendicular(a, b + kCvxQuarterTurn, tolerance); }

// The eight ends of four sides add up to their centre in eighths of a pixel.
inline constexpr int kCvxFinderBits = 3;
inline CvxPoint CvxSumOfEnds(const CvxSides& sides) {
  CvxPoint sum;
  for (const CvxSide& side : sides) sum += side.start + side.end;
  return sum;
}

}  // namespace kestro
