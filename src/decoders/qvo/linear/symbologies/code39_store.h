// The store of setting group 'B' (Code 39 and Code 39 CPI): 16 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::code39_store {

// Maps each parameter identifier of the group to a place in the packed bytes, and pairs it with
// the values it accepts. The field constants give byte, first bit and width; the rule table limits
// the same identifiers, and the specification at the end joins rules, fields and defaults. Because
// the bytes are saved as they lie, moving a field changes the meaning of stores already saved.
inline constexpr uint8_t kGroup = 'B';
inline constexpr uint16_t kSize = 16;

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kFullAscii = BitField('Z', 0, 1, 1);
inline constexpr GroupField kEdgeDecoder = BitField('G', 0, 2, 1);
inline constexpr GroupField kKeepStartStop = BitField('X', 0, 3, 1);
inline constexpr GroupField kStartStop = BitField('Y', 0, 4, 2);  // bit 0 '$', bit 1 '*'
inline constexpr GroupField kCheckMode = BitField('L', 0, 6, 2);  // none, modulo 43, modulo 11 of seven, CPI
inline constexpr GroupField kTransmitCheck = BitField('T', 1, 0, 1);
inline constexpr GroupField kDotPairs = BitField('_', 1, 1, 1);
inline constexpr GroupField kSecurity = BitField('O', 1, 2, 2);
inline constexpr GroupField kLengthMode = BitField('S', 1, 4, 2);
// Eight bits from bit 6 cross a byte border: bits 6 and 7 of byte 1, then bits 0 to 5 of byte 2.
// The next length starts right behind, at bit 6.
inline constexpr GroupField kLength1 = BitField('P', 1, 6, 8);
inline constexpr GroupField kLength2 = BitField('Q', 2, 6, 8);
inline constexpr GroupField kLength3 = ByteField('R', 4);
inline constexpr GroupField kCodeIdentifier = ByteField('H', 5);
// Six bytes hold a two-byte length and up to four characters, last one first: "B1" lies as 2, 0,
// '1', 'B'.
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);
inline constexpr GroupField kRelaxed = BitField('C', 14, 0, 1);

// Masks for the extracted two-bit value, not for byte 0: default byte 0x25 gives 2, '*' alone.
inline constexpr uint8_t kDollarStartStop = 1 << 0, kStarStartStop = 1 << 1;

// 'Y' starts at 1, so at least one start/stop character stays selected. 'O' and 'S' stop at 2
// although their two bits could hold 3.
inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('Z', 0, 1),
    Range('_', 0, 1),
    Range('G', 0, 1),
    Range('X', 0, 1),
    Range('T', 0, 1),
    Range('C', 0, 1),
    Range('Y', 1, 3),
    Range('L', 0, 3),
    Range('O', 0, 2),
    Range('S', 0, 2),
    Range('P', 0, 255),
    Range('Q', 0, 255),
    Range('R', 0, 255),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields = std::to_array<GroupField>(
    {kEnabled, kFullAscii, kEdgeDecoder, kKeepStartStop, kStartStop, kCheckMode, kTransmitCheck, kDotPairs, kSecurity,
     kLengthMode, kLength1, kLength2, kLength3, kCodeIdentifier, kCodeString, kRelaxed});
// On, the edge decoder on, '*' as start and stop; code identifier '*', code string "B1".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x25, 0, 0, 0, 0, '*', 0x02, 0x00, '1', 'B', 0, 0});

void Handler(QvoProtocol& protocol, QvoParamRequest& request);

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::code39_store
