// From a located Data Matrix quadrilateral and a few size hypotheses to a decoded symbol: the modules are sampled on
// the projective lattice, or, when the hypothesis fails, on lines laid through the timing patterns, binarised region
// by region and read as ECC 200 or as one of the older levels, each also mirrored.
#pragma once

#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// true when a result was reported. Leaves the whole decode when the host says stop.
bool IntgDmSampleAndDecode(IntgDmContext& ctx, std::span<const IntgDmHypothesis> hypotheses);

// The modules along one timing side S0-S1 of nominal n modules: one line per module, laid across from side A to side
// B at the module's centre. 0 when the side cannot be counted.
int IntgDmCountTimingModules(IntgDmContext& ctx, std::span<IntgLine> lines, IntgLine side, int nominal, IntgLine a,
                             IntgLine b);

}  // namespace kestro
