/*
 * Intersects two lines through the determinant of their directions, with 64-bit products and a
 * bounded quotient.
 */
#include "decoders/corvexa/geometry/point.h"

namespace kestro {
namespace {

constexpr int kFarAway = 1 << 28;

int BoundedQuotient(int64_t dividend, int64_t divisor) {
  const int64_t truncated = dividend / divisor;
  // Nearly parallel lines can give quotients beyond an int, and CvxDivRound narrows its result, so
  // the bound comes first.
  if (truncated >= kFarAway) return kFarAway;
  if (truncated <= -kFarAway) return -kFarAway;
  return CvxDivRound(dividend, divisor);
}

}  // namespace

CvxIntersection CvxIntersectLines(CvxPoint a0, CvxPoint a1, CvxPoint b0, CvxPoint b1) {
  const CvxPoint alongA = a0 - a1;
  const CvxPoint alongB = b0 - b1;
  const int64_t determinant = CvxCross(alongA, alongB);
  // A line given by two equal points has no direction and ends here too.
  if (determinant == 0) return {(a0 + a1 + b0 + b1) >> 2, false};
  const int64_t momentA = CvxCross(a0, a1);
  const int64_t momentB = CvxCross(b0, b1);
  return {{BoundedQuotient(momentA * alongB.x - momentB * alongA.x, determinant),
           BoundedQuotient(momentA * alongB.y - momentB * alongA.y, determinant)},
          true};
}

}  // namespace kestro
