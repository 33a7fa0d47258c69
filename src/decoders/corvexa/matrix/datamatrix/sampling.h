// The classes of the modules of a Data Matrix symbol.
#pragma once

#include "decoders/corvexa/matrix/datamatrix/lattice.h"

namespace kestro {

enum class CvxDmGrid {
  EvenRows,   // each row is divided evenly between the vertical lines: quick
  Crossings,  // a module lies where its row and its column cross: follows perspective and curved labels
};

// Fills ctx.search.modules inside the symbol's border, the top row first. False when the host has stopped the decode.
bool CvxDmSampleModules(CorvexaContext& ctx, const CvxDmLattice& lattice, CvxDmGrid grid);

}  // namespace kestro
