// The profile, translated into the front end's properties.
#pragma once

#include "base/bytes.h"
#include "frontend/core/front_end.h"
#include "settings/profile.h"

namespace kestro {

struct DecoderSettings {
  const SettingsProfile& profile;
  bool programmingMode;
  Bytes& markingBuffers;  // lent to the engines until the settings are next applied
};

void DecoderApplyAllSettings(FrontEnd& frontEnd, const DecoderSettings& settings);

// Only the stacked, matrix and OCR symbologies.
void DecoderApplySettings(FrontEnd& frontEnd, const DecoderSettings& settings);

// Whether `after` switches a postal code on that cannot be read beside the others it has on. Postnet, Planet,
// Intelligent Mail and Postal-4i are read together; any other postal code is read alone, and would silently switch
// the others off or be switched off by them.
bool PostalCodesClash(const SettingsProfile& before, const SettingsProfile& after);

// Switches off every stacked, matrix, postal and OCR symbology.
void DecoderDefaultProperties(FrontEnd& frontEnd);

}  // namespace kestro
