// The decoders of the postal types, each reading the measured bars of the context and reporting what it reads.
#pragma once

#include "decoders/integrated/postal/postal.h"

namespace kestro {

// POSTNET and PLANET, by the context's type: one of them or either.
void IntgDecodePostnet(IntgPostalContext& ctx);

}  // namespace kestro
