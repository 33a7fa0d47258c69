// The files in flash that hold the settings. A file is replaced in one step, so a power cut leaves the old or the new.
#pragma once

#include <optional>

#include "settings/profile.h"

namespace kestro {

// Nothing when the file is missing, short, foreign or corrupt.
std::optional<ProfileImage> SettingsLoad();

// Lays the user's own defaults over the profile, all but the identity, and refreshes the custom data block. False when
// there are none.
bool CustomSettingsLoad(SettingsProfile& profile);
void DeleteCustomDefaults();

// The last reset ended in custom defaults, and nobody has confirmed that yet.
bool CustomDefaultsActive();
void ClearCustomDefaultsActive();

// Applies the forced settings to the profile itself, and gives its bytes with a valid check byte.
ProfileImage BuildSavedImage(SettingsProfile& profile);
// An image with kCustomDefaultsMark becomes the custom defaults too.
bool SettingsWriteFile(const ProfileImage& image);

// Whether this firmware wrote the files; and the note that it has.
bool FirmwareVersionMatches();
void RecordFirmwareVersion();

bool TriggerJffs2Gc();

}  // namespace kestro
