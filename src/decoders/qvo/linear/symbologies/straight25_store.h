// The store of setting group 'H' (Straight 2 of 5, Industrial and IATA): 16 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::straight25_store {

inline constexpr uint8_t kGroup = 'H';

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kCheck = BitField('L', 0, 1, 1);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 2, 1);
inline constexpr GroupField kIata = BitField('X', 0, 3, 1);
inline constexpr GroupField kLengthMode = BitField('S', 0, 4, 2);
inline constexpr GroupField kLength1 = BitField('P', 0, 6, 8);
inline constexpr GroupField kLength2 = BitField('Q', 1, 6, 8);
inline constexpr GroupField kLength3 = BitField('R', 2, 6, 8);
inline constexpr GroupField kCodeIdentifier = ByteField('H', 4);
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('L', 0, 1),
    Range('T', 0, 1),
    Range('X', 0, 1),
    Range('S', 0, 2),
    Range('P', 0, 255),
    Range('Q', 0, 255),
    Range('R', 0, 255),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields = std::to_array<GroupField>(
    {kEnabled, kCheck, kTransmitCheck, kIata, kLengthMode, kLength1, kLength2, kLength3, kCodeIdentifier, kCodeString});
// Off, Industrial; L1 6 (bits 6 to 13 of the first word); code identifier 'D', code string "B5".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x80, 0x01, 0, 0, 'D', 0, 0x02, 0x00, '5', 'B', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::straight25_store
