// Turns one record into the bytes that the host receives: header, data block and trailer.
#pragma once

#include "base/bytes.h"
#include "frontend/decode_result.h"
#include "settings/profile.h"

namespace kestro {

// What shapes a packet besides the record.
struct PacketContext {
  const SettingsProfile& profile;
  ByteView ruleProgram;       // the custom data block
  bool hostCapsLock = false;  // the host will invert the case of the letters it gets
};

Bytes BuildHostPacket(const PacketContext& context, const DecodeResult& result);

// False when, under the settings in force, the edits leave nothing of the result's data.
bool ResultHasOutput(const DecodeResult& result);

}  // namespace kestro
