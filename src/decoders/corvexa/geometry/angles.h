// Directions without floating point: a table of rays, a table of sines and a cheap angle.
#pragma once

#include <array>
#include <numbers>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

// Ordered so that the first 4, 8 or 16 entries are evenly spread.
// clang-format off
inline constexpr std::array<CvxPoint, 16> CvxDirTable{{
    {-2, -2}, {2, -2}, {2, 2}, {-2, 2},
    {0, -2}, {2, 0}, {0, 2}, {-2, 0},
    {-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1},
}};
// clang-format on

inline constexpr int kCvxSineTurn = 256;
inline constexpr int kCvxSineBits = 8;

// 256 x sine over a turn and a quarter, so that the cosine is found a quarter turn further on.
inline constexpr auto CvxSineTable = [] {
  std::array<int, kCvxSineTurn * 5 / 4> table{};
  for (int step = 0; step < static_cast<int>(table.size()); ++step) {
    const double angle = 2 * std::numbers::pi * step / kCvxSineTurn;
    double sine = 0;
    double term = angle;
    for (int power = 1; power < 50; power += 2) {  // std::sin is not constexpr
      sine += term;
      term *= -angle * angle / ((power + 1) * (power + 2));
    }
    table[step] = static_cast<int>(sine * (1 << kCvxSineBits) + (sine < 0 ? -0.5 : 0.5));
  }
  return table;
}();

// Any angle, in 256ths of a turn.
constexpr int CvxSine(int angle) { return CvxSineTable[angle & (kCvxSineTurn - 1)]; }
constexpr int CvxCosine(int angle) { return CvxSineTable[(angle & (kCvxSineTurn - 1)) + kCvxSineTurn / 4]; }

// The direction from one point to another, clockwise from straight up with `quarter` units to a right angle. It is
// exact at every eighth of a turn and linear in the slope between. -1 when the points coincide.
constexpr int CvxPseudoAngle(CvxPoint from, CvxPoint to, int quarter) {
  const CvxPoint v = to - from;
  if (v == CvxPoint{}) return -1;
  const bool steep = CvxAbs(v.x) <= CvxAbs(v.y);
  const int64_t major = steep ? v.y : v.x;
  const int64_t minor = steep ? -v.x : v.y;
  const int nearestAxis = (steep ? 2 : 1) + (major < 0 ? 2 : 0);
  const int angle = static_cast<int>((nearestAxis * quarter * major + quarter * minor / 2 + major / 2) / major);
  return angle >= 4 * quarter ? angle - 4 * quarter : angle;
}

}  // namespace kestro
