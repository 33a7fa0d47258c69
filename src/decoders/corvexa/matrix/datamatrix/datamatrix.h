// Data Matrix, found by the two solid sides of its finder.
#pragma once

#include "decoders/corvexa/shapes/side.h"

namespace kestro {

struct CorvexaContext;

// The first side ends where the second starts. A read is committed.
void CvxTryDataMatrix(CorvexaContext& ctx, const CvxSide& first, const CvxSide& second);

}  // namespace kestro
