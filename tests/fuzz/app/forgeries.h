// Commands, settings and results made of a fuzzer's choices.
#pragma once

#include <string>

#include "frontend/decode_result.h"
#include "fuzz/decoders/choices.h"
#include "settings/profile.h"

namespace kestro {

// Mostly short, and now and then repeated until it fills the room.
Bytes ForgeData(Choices& choices, size_t room);
Quad ForgeCorners(Choices& choices);
// Mostly with a tag that exists.
std::string ForgeCommand(Choices& choices);
// Setting codes reach every bit of the profile, so any value may be anywhere.
void SpoilSettings(Choices& choices, SettingsProfile& profile);
DecodeResult ForgeResult(Choices& choices);

}  // namespace kestro
