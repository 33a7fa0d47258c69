// Whether two linear symbols stand side by side.
#pragma once

#include "imaging/geometry.h"

namespace kestro {

// True when second follows first along its reading axis. Corners 0 and 3 are a symbol's start, 1 and 2 its end.
bool SymbolsAligned(const Quad& first, const Quad& second);

}  // namespace kestro
