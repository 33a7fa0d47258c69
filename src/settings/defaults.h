// The factory settings.
#pragma once

#include "settings/profile.h"

namespace kestro {

// The identity is blank and the check byte is not valid. Also empties the custom data block.
void SettingsDefaults(SettingsProfile& profile);

// Returns the bytes that tune the camera and the engines to their factory values.
void ApplyMainOverrides(SettingsProfile& profile);

}  // namespace kestro
