// Grid Matrix, found by the frame of one macromodule.
#pragma once

#include "decoders/corvexa/shapes/side.h"

namespace kestro {

struct CorvexaContext;

// From three or four sides. A read is committed.
void CvxDecodeGridMatrix(CorvexaContext& ctx, const CvxSides& sides);

}  // namespace kestro
