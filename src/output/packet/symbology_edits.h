// The output options of each symbology: check digits, number systems, start and stop characters, other number forms.
#pragma once

#include "output/packet/edited_result.h"
#include "settings/profile.h"

namespace kestro::output {

void ApplySymbologyEdits(const SettingsProfile& profile, EditedResult& result);

}  // namespace kestro::output
