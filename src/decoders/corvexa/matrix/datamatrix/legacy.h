// The older Data Matrix levels, ECC 000 to ECC 140.
#pragma once

#include "decoders/corvexa/matrix/datamatrix/symbol.h"

namespace kestro {

// From the size x size modules in ctx.search.modules; writes and labels the result.
std::optional<CvxDmLegacySymbol> CvxDmDecodeLegacy(CorvexaContext& ctx, int size);

}  // namespace kestro
