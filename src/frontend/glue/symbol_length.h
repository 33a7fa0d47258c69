// The profile's rules on how long a symbol may be.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/symbology_code.h"
#include "settings/profile.h"

namespace kestro {

// True when the symbol is accepted. Setting codes and symbols of two parts always are.
bool CheckSymbolLength(const SettingsProfile& profile, SymbologyCode code, uint32_t modifiers, size_t length,
                       size_t partLength);

}  // namespace kestro
