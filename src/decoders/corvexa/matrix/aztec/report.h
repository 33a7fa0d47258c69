// The print-quality report of a solid Aztec symbol.
#pragma once

#include "decoders/corvexa/matrix/aztec/sampling.h"

namespace kestro {

// Right after the symbol has been read, while ctx.rs still describes it.
void CvxAztecReport(CorvexaContext& ctx, const CvxAztecCore& core, const CvxAztecGeometry& geometry);

}  // namespace kestro
