// Small questions about the bits of an integer.
#pragma once

#include <bit>
#include <cstdint>

namespace kestro {

// The set bits among the lowest `width`.
constexpr int CvxBitCount(uint32_t value, int width) {
  if (width <= 0) return 0;
  return std::popcount(width >= 32 ? value : value & ((1u << width) - 1));
}

// The smallest shift from 1 on that brings value up to target, but at most 8.
constexpr int CvxShiftToCover(int value, int target) {
  int shift = 1;
  while (shift < 8 && target > int64_t{value} << shift) ++shift;
  return shift;
}

}  // namespace kestro
