// Settings that other settings force.
#pragma once

#include "settings/profile.h"

namespace kestro {

// The fixed line format and packet check that kInterfaceOverrides stands for.
void ApplyProfileOverrides(SettingsProfile& profile);

// Whatever the profile's own settings force on it. Runs before a save and before the host port is set up.
void ApplyForcedSettings(SettingsProfile& profile);

}  // namespace kestro
