// The ways of telling the host which symbology a result came from.
#pragma once

#include "base/bytes.h"
#include "output/packet/edited_result.h"
#include "settings/profile.h"

namespace kestro::output {

// ISO/IEC 15424, with the departures that docs/output.md lists. May be empty.
Bytes AimIdentifier(const SettingsProfile& profile, const EditedResult& result);

// Whether this is a DataBar result whose "SI_" setting asks for its identifier.
bool WantsDataBarIdentifier(const SettingsProfile& profile, const EditedResult& result);

// The character that the user gave this symbology; 0 for none.
uint8_t ConfiguredCodeId(const SettingsProfile& profile, const EditedResult& result);

// The letter that goes into the data itself.
std::string_view SymbologyLetterPrefix(const SettingsProfile& profile, const EditedResult& result);

// The symbology's number in point-of-sale reports and packed frames; 0 when it has none.
uint8_t HidPosSymbologyId(uint8_t symbologyLetter);

// The two bytes that open a typed packet: for host interface 0, and for the USB keyboard and serial interfaces.
uint8_t PacketKind(const SettingsProfile& profile, const EditedResult& result);
uint8_t UpcVariantCode(const EditedResult& result);
Bytes UsbPacketType(const EditedResult& result);

// The character that closes a packet in SpecialFraming::LengthAndType.
uint8_t TrailerTypeCharacter(const EditedResult& result);

}  // namespace kestro::output
