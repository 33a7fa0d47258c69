// From the outline of a partly read symbol to the area that further lines are laid over.
#pragma once

#include "decoders/corvexa/core/result.h"

namespace kestro {

// Unequal diagonals mean that the tracking of a bar stopped early: completes the other three corners to a
// parallelogram.
void CvxOutlineSquare(Quad& corners);

// Squares the outline, in whole pixels, and answers it lengthened by so many modules at both ends.
Quad CvxOutlineWithMargins(CvxOutline& outline, int modules);

}  // namespace kestro
