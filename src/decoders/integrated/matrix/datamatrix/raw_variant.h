// The raw matrix variant: 17 x 17 and 21 x 21 module grids without error correction, told apart by the spacing of
// the edges in their border band and reported as a bit matrix.
#pragma once

#include <optional>

#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// 17 or 21 from an 80 x 80 patch over the quad, or nothing when the border band fits neither well.
std::optional<int> IntgDmRawGridSize(const IntgDmContext& ctx);

// "]XB" and the modules as bits, the top row first; reported at once.
void IntgDmReportRawMatrix(IntgDmContext& ctx);

}  // namespace kestro
