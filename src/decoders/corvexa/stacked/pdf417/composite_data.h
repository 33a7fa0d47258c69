// The GS1 data in the bit string of a composite component CC-A, CC-B or CC-C (ISO/IEC 24723).
#pragma once

#include "base/bit_reader.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

// Replaces the result with the data, and leaves it Read as the 2D half of a composite.
void CvxPdf417DecodeCompositeData(CorvexaContext& ctx, BitReader bits);

}  // namespace kestro::cvx_pdf417
