/*
 * Turns whole lattice indices into 20.12 image points. IntgLatticeOffset solves the projective
 * coefficients from four corners, IntgLatticeVectorMean divides them into one stored step per
 * index, and IntgLatticeVectorSum and IntgLatticeRow scale those steps and apply the perspective
 * division in Project. Since the steps are stored, IntgLatticeVectorMean has to run again whenever
 * the quad or a count changes.
 */
#include "decoders/integrated/core/matrix/lattice_map.h"

#include <algorithm>
#include <cmath>

namespace kestro {

std::optional<IntgQuadMap> IntgLatticeOffset(const std::array<IntgPoint, 4>& corners) {
  const auto [p0, p1, p2, p3] = corners;
  const double q1x = static_cast<double>(p1.x) - p0.x, q1y = static_cast<double>(p1.y) - p0.y;
  const double q2x = static_cast<double>(p2.x) - p0.x, q2y = static_cast<double>(p2.y) - p0.y;
  const double q3x = static_cast<double>(p3.x) - p0.x, q3y = static_cast<double>(p3.y) - p0.y;
  const double dx1 = q1x - q2x, dx2 = q3x - q2x;
  const double dy1 = q1y - q2y, dy2 = q3y - q2y;
  // How far corner 2 is from closing a parallelogram. When both are 0, g and h come out 0 and the
  // map is affine.
  const double sx = q2x - q1x - q3x, sy = q2y - q1y - q3y;
  const double det = dx1 * dy2 - dx2 * dy1;
  // Zero when corners 1, 2 and 3 lie on one line: g and h then have no unique solution.
  if (det == 0) return std::nullopt;
  const double g = (dx1 * sy - sx * dy1) / det;
  const double h = (dy2 * sx - sy * dx2) / det;
  // The factors g + 1 and h + 1 cancel the denominator at the corners: u = 1, v = 0 gives (h + 1)
  // q1x / (1 + h), which is corner 1 again.
  return IntgQuadMap{.a = SaturatingTrunc((g + 1) * q3x),
                     .b = SaturatingTrunc((h + 1) * q1x),
                     .x0 = p0.x,
                     .c = SaturatingTrunc((g + 1) * q3y),
                     .d = SaturatingTrunc((h + 1) * q1y),
                     .y0 = p0.y,
                     .g = SaturatingTrunc(kIntgFixedOne * g),
                     .h = SaturatingTrunc(kIntgFixedOne * h)};
}

bool IntgLatticeVectorMean(IntgLatticeMap& map) {
  if (map.stepsAlongV == 0 || map.stepsAlongU == 0) return false;
  // The division drops the remainder, so the far end can fall slightly short: a = 1000 over 66
  // steps gives 15, and 66 such steps reach 990.
  map.stepV = {map.quad.a / map.stepsAlongV, map.quad.c / map.stepsAlongV};
  map.stepU = {map.quad.b / map.stepsAlongU, map.quad.d / map.stepsAlongU};
  return true;
}

namespace {

// A node's two parts: the affine point of one index's steps, and that index's perspective term, each over its own
// axis' count, so that the far corner is met on a lattice that is not square.
float PerspectiveV(const IntgLatticeMap& map, int32_t i) {
  // Widened before the product, which may exceed 32 bits. With g = 2048, node 33 of 66 gets 33 *
  // 2048 / 4096 / 66 = 0.25.
  return static_cast<float>(int64_t{i} * map.quad.g) / 4096.0f / static_cast<float>(map.stepsAlongV);
}
float PerspectiveU(const IntgLatticeMap& map, int32_t j) {
  return static_cast<float>(int64_t{j} * map.quad.h) / 4096.0f / static_cast<float>(map.stepsAlongU);
}

std::optional<IntgPoint> Project(const IntgLatticeMap& map, IntgPoint alongV, float perspectiveV, IntgPoint alongU,
                                 float perspectiveU) {
  constexpr float kVanishing = 1e-8f;
  const IntgPoint p = IntgPointAdd(alongV, alongU);
  const float w = 1.0f + (perspectiveV + perspectiveU);
  // The negated comparison also refuses a NaN denominator.
  if (!(std::fabs(w) >= kVanishing)) return std::nullopt;
  const IntgPointF pixels = IntgPointToDouble(p);
  const float k = 1.0f / w;
  const IntgPoint projected = IntgPointFromFloat2({pixels.x * k, pixels.y * k});
  // The steps are relative to corner 0; adding the origin before the division would scale it too.
  return IntgPointAdd(projected, {map.quad.x0, map.quad.y0});
}

}  // namespace

std::optional<IntgPoint> IntgLatticeVectorSum(const IntgLatticeMap& map, int32_t i, int32_t j) {
  if (map.stepsAlongV == 0 || map.stepsAlongU == 0) return std::nullopt;
  return Project(map, IntgPointScale(i, map.stepV), PerspectiveV(map, i), IntgPointScale(j, map.stepU),
                 PerspectiveU(map, j));
}

void IntgLatticeRow(const IntgLatticeMap& map, int32_t j, int32_t iFirst, int32_t iStep, std::span<IntgPoint> out,
                    IntgPoint vanished) {
  if (map.stepsAlongV == 0 || map.stepsAlongU == 0) {
    std::ranges::fill(out, vanished);
    return;
  }
  const IntgPoint alongU = IntgPointScale(j, map.stepU);
  const float perspectiveU = PerspectiveU(map, j);
  int32_t i = iFirst;
  for (IntgPoint& node : out) {
    node = Project(map, IntgPointScale(i, map.stepV), PerspectiveV(map, i), alongU, perspectiveU).value_or(vanished);
    i += iStep;
  }
}

// Corners 0 and 2 share a side here, whereas IntgLatticeOffset takes corner 2 as the one opposite
// corner 0.
void IntgRescaleQuad(std::array<IntgPoint, 4>& corners, int32_t first, int32_t last, int32_t moduleCount) {
  const int64_t d = 2 * int64_t{moduleCount};
  const auto along = [d](IntgPoint from, IntgPoint to, int32_t part) {
    // With no modules every point stays at its start, so corners 2 and 3 fall onto 0 and 1.
    if (d == 0) return from;
    // Multiplied before dividing, in 64 bits: from 0 to 4000 with d = 20, part 1 gives 200 and
    // part 19 gives 3800.
    return IntgPoint{static_cast<int32_t>(from.x + (int64_t{to.x} - from.x) * part / d),
                     static_cast<int32_t>(from.y + (int64_t{to.y} - from.y) * part / d)};
  };
  const auto [p0, p1, p2, p3] = corners;
  corners = {along(p0, p2, first), along(p1, p3, first), along(p0, p2, last), along(p1, p3, last)};
}

}  // namespace kestro
