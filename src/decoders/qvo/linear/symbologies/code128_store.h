// The store of setting group 'C' (Code 128, GS1-128 and ISBT 128): 28 bytes, saved as they lie, so every position
// here is a stored format.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::code128_store {

inline constexpr uint8_t kGroup = 'C';
inline constexpr uint16_t kSize = 28;
inline constexpr uint16_t kProtectionAt = 22;

// Byte 0.
inline constexpr GroupField kFnc1Replacement = ByteField('Y', 0);
// Byte 1.
inline constexpr GroupField kEnabled = BitField(0x40, 1, 0, 1);
inline constexpr GroupField kGs1Prefix = BitField('X', 1, 1, 1);    // ]C1 in front of GS1-128 data
inline constexpr GroupField kIsbtJoining = BitField('A', 1, 2, 1);  // ISBT 128 concatenation enabled
inline constexpr GroupField kJoinMode = BitField('Z', 1, 3, 2);     // 0 never, 1 required, 2 when possible
inline constexpr GroupField kJoinAny = BitField('[', 1, 5, 1);      // not only the pairs of the table
inline constexpr GroupField kFixedFormat = BitField('L', 1, 6, 1);  // 14 characters with a mod 11 check
inline constexpr GroupField kGtinMode = BitField(0x60, 1, 7, 1);    // GS1-128 only as AI (01) or linked
// Byte 2, the module's option byte as the reread stage reads it: an ISBT 128 read with the edge decoder on needs
// no more confirmations than any other.
inline constexpr uint16_t kOptionByte = 2;
inline constexpr GroupField kSecurity = BitField('O', 2, 0, 2);
inline constexpr GroupField kGs1Enabled = BitField('B', 2, 2, 1);
inline constexpr GroupField kEdgeDecoder = BitField('G', 2, 3, 1);
inline constexpr GroupField kRawValues = BitField('a', 2, 4, 1);
inline constexpr GroupField kOptions = BitField('C', 2, 5, 3);
// Lengths and identifiers.
inline constexpr GroupField kLength1 = ByteField('P', 3);
inline constexpr GroupField kLength2 = ByteField('Q', 4);
inline constexpr GroupField kLength3 = ByteField('R', 5);
inline constexpr GroupField kLengthMode = ByteField('S', 6);
inline constexpr GroupField kCodeIdentifier = ByteField('H', 7);
inline constexpr GroupField kGs1CodeIdentifier = ByteField('I', 8);
inline constexpr GroupField kCodeString = StringField(0xC0, 10, 6);
inline constexpr GroupField kGs1CodeString = StringField(0xC1, 16, 6);

// Bits of the option field 'C'.
namespace option {
inline constexpr uint8_t kFnc1BothPositions = 1 << 0;
inline constexpr uint8_t kIgnoreFnc2 = 1 << 1;
inline constexpr uint8_t kIgnoreFnc4 = 1 << 2;
}  // namespace option

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),  Range('B', 0, 1),   Range('X', 0, 1),   Range('C', 0, 7), Range('Y', 0, 255),
    Range('L', 0, 1),   Range('A', 0, 1),   Range('Z', 0, 2),   Range('[', 0, 1), Range('O', 0, 2),
    Range('P', 0, 255), Range('Q', 0, 255), Range('R', 0, 255), Range('S', 0, 2), Range(0x60, 0, 1),
    Length(0xC0, 0, 4), Length(0xC1, 0, 4), Range('G', 0, 1),   Range('a', 0, 1), Range('H', 0, 255),
    Range('I', 0, 255),
});
inline constexpr auto kFields = std::to_array<GroupField>({
    kFnc1Replacement, kEnabled,  kGs1Prefix,  kIsbtJoining,    kJoinMode,          kJoinAny,    kFixedFormat,
    kGtinMode,        kSecurity, kGs1Enabled, kEdgeDecoder,    kRawValues,         kOptions,    kLength1,
    kLength2,         kLength3,  kLengthMode, kCodeIdentifier, kGs1CodeIdentifier, kCodeString, kGs1CodeString,
});
// GS (29) for a later FNC1; Code 128 and GS1-128 on with the ]C1 prefix; GS1-128 and the edge decoder on, option 1;
// code identifiers "D"; code strings "B3" and "C9" (each a length word and one packed word, first byte high).
inline constexpr auto kDefaults = std::to_array<uint8_t>({
    29,   0x03, 0x2C, 0,   0, 0, 0, 'D', 'D', 0,  //
    0x02, 0x00, '3',  'B', 0, 0,                  //
    0x02, 0x00, '9',  'C', 0, 0,
});
static_assert(kDefaults.size() <= kProtectionAt);

// Writing 'G' also marks the settings as changed.
void Handler(QvoProtocol& protocol, QvoParamRequest& request);

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::code128_store
