// The print-quality report of a Grid Matrix symbol.
#pragma once

#include "decoders/corvexa/matrix/gridmatrix/symbol.h"

namespace kestro {

// Does nothing unless a report is wanted.
void CvxGmReport(CorvexaContext& ctx, const CvxGmSymbol& symbol);

}  // namespace kestro
