// The factory settings, and the resets that return to them.
#pragma once

#include "settings/profile.h"

namespace kestro {

enum class ResetMode {
  KeepCustomData,
  Full,  // also empties the custom data block
};

// The factory settings alone: the identity is blank and the check byte is not valid.
void SettingsDefaults(SettingsProfile& profile, ResetMode mode = ResetMode::Full);

}  // namespace kestro
