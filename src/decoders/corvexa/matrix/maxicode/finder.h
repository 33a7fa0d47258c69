// Measuring a MaxiCode's bull's eye, and finding from it how the symbol is turned and squeezed.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

struct CvxMaxiLattice {
  CvxPoint centre;
  std::array<CvxPoint, 6> steps;  // one module in each of maxicode::kDirections
};

// `inside` lies in the light centre. The answer has `extraBits` more fraction bits than the context.
std::optional<CvxMaxiLattice> CvxMaxiFindLattice(CorvexaContext& ctx, CvxPoint inside, int extraBits);

}  // namespace kestro
