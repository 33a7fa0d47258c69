/*
 * Converts points between 20.12 fixed point and float pixels, and scales vectors to unit length,
 * working in double where single precision would lose low bits.
 */
#include "decoders/integrated/core/math/point.h"

#include <cmath>

namespace kestro {

namespace {

constexpr float kToFixed = 4096.0f;
constexpr double kFromFixed = 1.0 / 4096.0;

}  // namespace

IntgPoint IntgPointFromFloat(IntgPointF p) {
  return {SaturatingTrunc(p.x * kToFixed), SaturatingTrunc(p.y * kToFixed)};
}

std::optional<IntgPoint> IntgPointFromFloatChecked(IntgPointF p) {
  if (std::fabs(p.x) >= kIntgFixedRange || std::fabs(p.y) >= kIntgFixedRange) return std::nullopt;
  return IntgPointFromFloat(p);
}

IntgPointF IntgPointToFloat(IntgPoint p) {
  return {static_cast<float>(p.x * kFromFixed), static_cast<float>(p.y * kFromFixed)};
}

// The vector (3, 4) has length 5, so k is 819.2 and the result (2457, 3276), slightly short of
// 4096 because both coordinates are truncated.
IntgPoint IntgPointNormalise(IntgPoint v) {
  const double x = v.x;
  const double y = v.y;
  const double length = std::sqrt(x * x + y * y);
  if (length == 0) return {};
  const double k = kIntgFixedOne / length;
  return {SaturatingTrunc(k * x), SaturatingTrunc(k * y)};
}

}  // namespace kestro
