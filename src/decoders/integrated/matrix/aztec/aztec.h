// Engine I's Aztec Code reader: the bullseye search on the horizontal scan lines, confirmed by cuts down the column,
// along the row and the two diagonals; the bullseye's square measured from radial profiles; then the mode message,
// the data layers, their correction and the text.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

struct IntgDecodeContext;

// Edge positions are signed: negative for an edge into dark. The list is given back unchanged.
void IntgDecodeAztecCandidates(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx);

void IntgInstallAztec();

}  // namespace kestro
