// The data block of a packet: the result's bytes, replaced, converted and filtered one by one, and what is inserted.
#pragma once

#include "base/bytes.h"
#include "output/packet/edited_result.h"
#include "output/packet/host_packet.h"

namespace kestro::output {

Bytes BuildDataBlock(const PacketContext& context, const EditedResult& result);

void InsertCharacters(const SettingsProfile& profile, Bytes& block);

constexpr uint8_t InvertCase(uint8_t byte) { return IsUpper(byte) || IsLower(byte) ? byte ^ ('a' ^ 'A') : byte; }

}  // namespace kestro::output
