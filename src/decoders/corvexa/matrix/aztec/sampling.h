// Finding the data modules of a solid Aztec symbol from its core, and telling dark from light.
#pragma once

#include <array>

#include "decoders/corvexa/matrix/aztec/core.h"

namespace kestro {

// Lines of alternating modules, for measuring print growth; the one through the centre first.
using CvxAztecLines = StaticVector<std::array<CvxPoint, 2>, 5>;

struct CvxAztecGeometry {
  Quad corners;
  CvxAztecLines horizontal;
  CvxAztecLines vertical;
};

// Fills ctx.search.modules. Small symbols are walked ring by ring, which follows any distortion; large ones are
// interpolated between the lines of their reference grid.
CvxAztecGeometry CvxAztecSampleLayers(CorvexaContext& ctx, const CvxAztecCore& core);

}  // namespace kestro
