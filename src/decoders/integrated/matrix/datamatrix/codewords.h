// From the joined data regions of an ECC 200 symbol to corrected codewords: the standard's placement read backwards,
// and the Reed-Solomon blocks.
#pragma once

#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// The symbol's size in modules along one side from its joined data region's.
int32_t IntgDmDataRegionToSymbolSize(int32_t n);
// 1, 2, 4 or 6 data regions along a side of this many modules; 0 for a size that has none.
int32_t IntgDmRegionsPerSide(int32_t size);

// Block, data and check counts for the joined data region rows x cols; false when ECC 200 has no such size.
bool IntgDmCodewordCounts(IntgDmContext& ctx);
// Works out the placement of every size now, at start-up, rather than at the first symbol read.
void IntgDmPreparePlacement();
// Fills codewords from the module matrix (rows x cols) by the standard's placement.
void IntgDmExtractCodewords(IntgDmContext& ctx);
// Mirrors the first n x n modules about their diagonal, as a symbol seen from behind reads.
void IntgDmTransposeModules(IntgDmContext& ctx, int n);

// Extraction and correction; true when every block corrected. Leaves quality and correctedErrors behind.
bool IntgDmCorrectEcc200(IntgDmContext& ctx);

}  // namespace kestro
