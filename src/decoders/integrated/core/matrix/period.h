// The module pitch of a matrix candidate along both of its axes, and a grey threshold, from a 48 x 48 grid of
// samples laid over it: edges seen on two neighbouring sample rows are paired, and of 32 candidate periods the one
// that their distances fit best wins.
#pragma once

#include <cstdint>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

inline constexpr int kIntgPeriodGrid = 48;   // samples per side
inline constexpr int kIntgPeriodCount = 32;  // candidate periods 3.0, 3.25, ... 10.75 samples

// Where to look: the candidate's corner and its two leg directions, all 20.12.
struct IntgPeriodAxes {
  IntgPoint axisU;
  IntgPoint axisV;
  IntgPoint origin;
  int32_t level = 0;  // the decoder's own contrast measure; 64 or less lowers the edge threshold when allowed
};

struct IntgPeriodOptions {
  bool lowContrast = false;  // a weaker edge counts at a low level
  bool wideRatio = false;    // the two pitches may differ by 2:1, else by 3:2
};

struct IntgModulePeriod {
  int32_t threshold = -1;  // grey halfway between dark and light, or -1: no period at this scale
  IntgPoint moduleU;       // one module along each axis, written as far as the estimate got
  IntgPoint moduleV;
};

// One grid step is (scale x axis) >> 3.
IntgModulePeriod IntgEstimateModulePeriod(const ImageDescriptor& image, const IntgPeriodAxes& axes, int scale,
                                          const IntgPeriodOptions& options);

}  // namespace kestro
