// Grey pixels eight at a time in 16-bit lanes, for the inner loops of engine M's binarisations and smoothing.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestro::pixel_lanes {

using PixelLanes = int16_t __attribute__((vector_size(16)));
using ByteLanes = uint8_t __attribute__((vector_size(8)));
using WideBytes = uint8_t __attribute__((vector_size(16)));
inline constexpr int kPixelLanes = 8;

inline PixelLanes LoadPixels(const uint8_t* p) {
  ByteLanes v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, PixelLanes);
}

// Sixteen pixels from one load, widened to two sets of lanes: interleaving the bytes with zeros makes the 16-bit
// lanes of a little-endian machine.
static_assert(std::endian::native == std::endian::little);
struct WidePixels {
  PixelLanes low, high;
};
inline WidePixels LoadWide(const uint8_t* p) {
  WideBytes v;
  std::memcpy(&v, p, sizeof v);
  const WideBytes zero{};
  return {PixelLanes(__builtin_shufflevector(v, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
          PixelLanes(__builtin_shufflevector(v, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31))};
}

}  // namespace kestro::pixel_lanes
