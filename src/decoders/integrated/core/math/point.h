// Positions and directions of engine I in 20.12 fixed point (pixels x 4096), their float twins in pixels, and the
// conversions between them. The rounding of each conversion is relied on: callers compare positions that went through
// them. Integer arithmetic wraps and nothing saturates.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

inline constexpr int kIntgFixedBits = 12;
inline constexpr int32_t kIntgFixedOne = 1 << kIntgFixedBits;
// The largest magnitude in pixels whose fixed-point value fits in 32 bits.
inline constexpr float kIntgFixedRange = 524288.0f;

// Also a direction (a unit vector has length 4096), and, unscaled, a whole-pixel point of the image library.
struct IntgPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(IntgPoint, IntgPoint) = default;
};

struct IntgPointF {
  float x = 0;
  float y = 0;
  friend constexpr bool operator==(IntgPointF, IntgPointF) = default;
};

struct IntgLine {
  IntgPoint start;
  IntgPoint end;
  friend constexpr bool operator==(const IntgLine&, const IntgLine&) = default;
};

// A float line in pixels, as the decoders pass lines between them.
struct IntgLineF {
  IntgPointF start;
  IntgPointF end;
  friend constexpr bool operator==(const IntgLineF&, const IntgLineF&) = default;
};

// p + k d, with k a plain integer.
constexpr IntgPoint IntgPointAxpy(int32_t k, IntgPoint d, IntgPoint p) {
  return {WrapAdd(p.x, WrapMul(k, d.x)), WrapAdd(p.y, WrapMul(k, d.y))};
}
constexpr IntgPoint IntgPointAdd(IntgPoint a, IntgPoint b) { return {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y)}; }
constexpr IntgPoint IntgPointSub(IntgPoint a, IntgPoint b) { return {WrapSub(a.x, b.x), WrapSub(a.y, b.y)}; }
constexpr IntgPoint IntgPointScale(int32_t k, IntgPoint p) { return {WrapMul(k, p.x), WrapMul(k, p.y)}; }

// An arithmetic shift by the low eight bits of s; 32 and more leave only the sign.
constexpr IntgPoint IntgPointShr(int32_t s, IntgPoint p) {
  const int shift = s & 0xFF;
  const auto shr = [shift](int32_t v) { return shift >= 32 ? (v < 0 ? -1 : 0) : v >> shift; };
  return {shr(p.x), shr(p.y)};
}

// Whole pixels, halves rounded up.
constexpr IntgPoint IntgPointRound(IntgPoint p) {
  return {WrapAdd(p.x, kIntgFixedOne / 2) >> kIntgFixedBits, WrapAdd(p.y, kIntgFixedOne / 2) >> kIntgFixedBits};
}

// v x 4096 in single precision, toward zero.
IntgPoint IntgPointFromFloat(IntgPointF p);
// Nothing when a coordinate is 524288 pixels or more in magnitude.
std::optional<IntgPoint> IntgPointFromFloatChecked(IntgPointF p);
// v / 4096 in double precision, then rounded to single.
IntgPointF IntgPointToFloat(IntgPoint p);
// Length 4096, each coordinate toward zero; the zero vector stays zero.
IntgPoint IntgPointNormalise(IntgPoint v);

inline void IntgPointSwap(IntgPoint& a, IntgPoint& b) { std::swap(a, b); }
inline void IntgLineSwap(IntgLine& a, IntgLine& b) { std::swap(a, b); }

// The decoders' other names for the same operations.
inline constexpr auto& IntgPointAdd2 = IntgPointAdd;
inline constexpr auto& IntgPointFromFloat2 = IntgPointFromFloat;
inline constexpr auto& IntgPointToDouble = IntgPointToFloat;
inline constexpr auto& IntgPointSwap2 = IntgPointSwap;
inline constexpr auto& IntgPointSwap3 = IntgPointSwap;

}  // namespace kestro
