// A character as the direction of its outer contour, and how far that is from a template's.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/corvexa/shapes/contour.h"

namespace kestro {

inline constexpr int kCvxOcrBins = 32;
inline constexpr int kCvxOcrTurn = 128;

// The mean direction in each of 32 equally long stretches of the contour, in 128ths of a turn against the line of
// text. It falls by one turn from about 128.
using CvxOcrProfile = std::array<int, kCvxOcrBins>;

// A profile as it is stored: each value plus kCvxOcrTemplateBias.
using CvxOcrTemplate = std::array<uint8_t, kCvxOcrBins>;
inline constexpr int kCvxOcrTemplateBias = 40;

// Measured twice, from the points farthest from and nearest to a reference above and to the left of the character.
// Turning the character upside down exchanges the two.
struct CvxOcrShape {
  CvxOcrProfile fromFar;
  CvxOcrProfile fromNear;
  CvxPoint far;
  CvxPoint near;
};

// `outline` is every step once round the ink, and `along` the reading direction.
CvxOcrShape CvxOcrMeasureShape(std::span<const CvxContour> outline, CvxPoint along, int fractionBits);

// The squared error after stretching the profile a little, greedily, where that pays.
int CvxOcrMatchProfile(const CvxOcrProfile& profile, const CvxOcrTemplate& model);

}  // namespace kestro
