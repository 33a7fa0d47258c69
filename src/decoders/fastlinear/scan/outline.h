// How far the bars of a symbol reach on either side of the line that read it.
#pragma once

#include "decoders/fastlinear/fast_linear.h"

namespace kestro::fld {

// Follows the edges at which a line entered and left a symbol to their ends: top of the start, top of the end, bottom
// of the end, bottom of the start. A blot or a faint edge makes the outline smaller than the symbol.
Quad TraceOutline(const FldImage& image, Point start, Point end);

}  // namespace kestro::fld
