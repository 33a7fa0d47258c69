// The front end's properties as settings of the Corvexa engine.
#pragma once

#include <cstdint>

#include "decoders/corvexa/corvexa.h"
#include "frontend/core/property.h"

namespace kestro {

// Where the scanner differs from the engine's own defaults.
void SetDefaultMenu(CorvexaContext& context);

// A property that the engine has no setting for changes nothing. False when the engine refuses the value.
bool TranslateToMenu(CorvexaContext& context, SdPropertyId id, int32_t value);

}  // namespace kestro
