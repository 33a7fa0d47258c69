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

// Switches off every stacked, matrix, postal and OCR symbology.
void DecoderDefaultProperties(FrontEnd& frontEnd);

}  // namespace kestro
