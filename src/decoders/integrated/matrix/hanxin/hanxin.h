// Engine I's Han Xin Code reader: the finder search on the horizontal scan lines, and the decoder it hands a finder
// to, which grows a module lattice over the symbol, samples it and decodes it.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

struct IntgDecodeContext;

// Edge positions are signed: negative for an edge into dark. The list is given back unchanged.
void IntgDecodeHanXinCandidates(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx);

void IntgInstallHanXin();

}  // namespace kestro
