// Measuring a MaxiCode's bull's eye, and finding from it how the symbol is turned and squeezed.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/symbology/maxicode/layout.h"

namespace kestro {

struct CorvexaContext;

// A module has six neighbours, and a ring of modules six sides.
inline constexpr int kCvxMaxiSides = static_cast<int>(maxicode::kDirections.size());

struct CvxMaxiLattice {
  CvxPoint centre;
  std::array<CvxPoint, kCvxMaxiSides> steps;  // one module in each of maxicode::kDirections
};

// `inside` lies in the light centre. The answer has `extraBits` more fraction bits than the context.
std::optional<CvxMaxiLattice> CvxMaxiFindLattice(CorvexaContext& ctx, CvxPoint inside, int extraBits);

}  // namespace kestro
