// The fast linear engine's names for the front end's properties.
#pragma once

#include "decoders/fastlinear/property.h"
#include "frontend/core/property.h"

namespace kestro {

// An identifier without a translation passes unchanged, so that the engine's own can be used too.
FldProperty FldPropertyToSet(SdPropertyId id);
FldProperty FldPropertyToGet(SdPropertyId id);

}  // namespace kestro
