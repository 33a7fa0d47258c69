// Quadrilaterals in fixed point.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

// The bilinear point at column i of ni and row j of nj; p10 ends the first row and p01 the first column.
constexpr CvxPoint CvxQuadInterpolate(CvxPoint p00, CvxPoint p10, CvxPoint p01, CvxPoint p11, int i, int j, int ni,
                                      int nj) {
  const auto mix = [=](int64_t v00, int64_t v10, int64_t v01, int64_t v11) {
    return CvxDivRound((v00 * (ni - i) + v10 * i) * (nj - j) + (v01 * (ni - i) + v11 * i) * j, int64_t{ni} * nj);
  };
  return {mix(p00.x, p10.x, p01.x, p11.x), mix(p00.y, p10.y, p01.y, p11.y)};
}

// No anticlockwise turn at the second, third or fourth corner; the first is not looked at.
constexpr bool CvxQuadIsConvex(const Quad& quad) {
  return CvxCross3(quad[0], quad[1], quad[2]) >= 0 && CvxCross3(quad[1], quad[2], quad[3]) >= 0 &&
         CvxCross3(quad[2], quad[3], quad[0]) >= 0;
}

// Lengthens the sides 0-1 and 3-2 as CvxSegmentExtend does. A result that is not convex is zeroed and refused.
constexpr bool CvxQuadGrow(Quad& quad, int before, int parts, int beyond) {
  CvxSegmentExtend(quad[0], quad[1], before, parts, beyond);
  CvxSegmentExtend(quad[3], quad[2], before, parts, beyond);
  if (CvxQuadIsConvex(quad)) return true;
  quad = {};
  return false;
}

}  // namespace kestro
