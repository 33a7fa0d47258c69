// The factory settings as they differ between host interfaces, models and customers.
// Many of these lists write whole bytes: they clear the byte of a field, then set its bits by name.
#pragma once

#include "settings/profile.h"

namespace kestro {

// What the profile's default set asks for; without one, the USB interface in use and the model's own values.
void ApplyVariantDefaults(SettingsProfile& profile);

// Each starts with SettingsReset.
void ResetWithMainOverrides(SettingsProfile& profile);
void ResetForInterfaceZero(SettingsProfile& profile);
void ResetForUsbKeyboard(SettingsProfile& profile);
void ResetForKeyboardOverRs232(SettingsProfile& profile);
void ResetForSerialOverRs232(SettingsProfile& profile);

}  // namespace kestro
