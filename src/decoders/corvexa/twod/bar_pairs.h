// Finding linear symbols by their bars: two long sides that lie parallel and abreast are likely edges of one symbol.
#pragma once

#include "decoders/corvexa/shapes/side.h"

namespace kestro {

struct CorvexaContext;

// Compares the side with the earlier ones of the pass, reads across every pair of bar edges, and remembers it. Two
// sides that form a corner are offered to the Data Matrix reader.
void CvxSideToLinear(CorvexaContext& ctx, const CvxSide& side);

// Condenses the whole height of the bars between and beyond two edges into one line, and decodes that. It reads
// bars that are broken or made of dots.
void CvxReadModuleProfile(CorvexaContext& ctx, CvxSide a, CvxSide b);

}  // namespace kestro
