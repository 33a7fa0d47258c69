// Returning to the defaults, and what survives that. Callers are serialised, as all writers of a profile are.
#pragma once

#include "settings/profile.h"

namespace kestro {

// The factory settings, or the custom defaults if there are any. The identity, the model and the choice of extra
// defaults stay; so does the output route, unless custom defaults bring their own.
void SettingsReset(SettingsProfile& profile);

// Around a change: an output route that is locked before and after it keeps its value.
void PortFieldKeep(const SettingsProfile& profile);
void PortFieldRestore(SettingsProfile& profile);

}  // namespace kestro
