// Turns a segment across the bars of a linear symbol square to them, then traces the bars' two ends (the upper and
// the lower edge of the symbol) with an iterative edge follower.
#pragma once

#include "decoders/integrated/core/math/point.h"

namespace kestro {

struct IntgDecodeContext;

// segment (20.12) is turned about its middle to cross the bars at right angles; the two traced edge lines go to
// ctx's edge trace, the positive side first. True when the positive side's trace succeeded.
bool IntgRefineBarEdges(IntgLine& segment, IntgDecodeContext& ctx, int steps);

}  // namespace kestro
