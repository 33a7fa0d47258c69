// The store of setting group 'A' (Code 93): 16 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::code93_store {

inline constexpr uint8_t kGroup = 'A';

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kRawValues = BitField('a', 0, 1, 1);
inline constexpr GroupField kLengthMode = BitField('S', 0, 2, 2);
inline constexpr GroupField kLength1 = BitField('P', 0, 4, 8);
inline constexpr GroupField kLength2 = BitField('Q', 1, 4, 8);
inline constexpr GroupField kLength3 = BitField('R', 2, 4, 8);
inline constexpr GroupField kCodeIdentifier = ByteField('H', 4);
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('a', 0, 1),
    Range('S', 0, 2),
    Range('P', 0, 255),
    Range('Q', 0, 255),
    Range('R', 0, 255),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields = std::to_array<GroupField>(
    {kEnabled, kRawValues, kLengthMode, kLength1, kLength2, kLength3, kCodeIdentifier, kCodeString});
// Off; L1 1 (bits 4 to 11 of the first word); code identifier 'D', code string "B6".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x10, 0, 0, 0, 'D', 0, 0x02, 0x00, '6', 'B', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::code93_store
