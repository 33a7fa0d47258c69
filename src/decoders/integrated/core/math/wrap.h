// The engine's integer arithmetic: 32-bit sums and products that wrap, and the one conversion of a float that may be
// huge or not a number.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestro {

constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// A left shift of a signed value, as the bits would move.
constexpr int32_t WrapShl(int32_t a, int shift) { return static_cast<int32_t>(static_cast<uint32_t>(a) << shift); }

// Toward zero, clamped to the 32-bit range; not a number gives 0.
constexpr int32_t SaturatingTrunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace kestro
