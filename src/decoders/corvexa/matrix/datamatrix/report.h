// The print-quality report of a Data Matrix symbol.
#pragma once

#include "decoders/corvexa/matrix/datamatrix/lattice.h"
#include "decoders/corvexa/matrix/datamatrix/symbol.h"

namespace kestro {

// Does nothing unless a report is wanted.
void CvxDmReport(CorvexaContext& ctx, const CvxDmLattice& lattice, const CvxDmSymbol& symbol);

}  // namespace kestro
