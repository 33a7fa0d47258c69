// The store of setting group 'G' (Plessey): 16 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::plessey_store {

inline constexpr uint8_t kGroup = 'G';

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 1, 1);
inline constexpr GroupField kLengthMode = BitField('S', 0, 2, 2);
inline constexpr GroupField kAlternativeStop = BitField('C', 0, 4, 1);
inline constexpr GroupField kLength1 = BitField('P', 0, 5, 8);
inline constexpr GroupField kLength2 = BitField('Q', 1, 5, 8);
inline constexpr GroupField kLength3 = BitField('R', 2, 5, 8);
inline constexpr GroupField kCodeIdentifier = ByteField('H', 4);
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('T', 0, 1),
    Range('S', 0, 2),
    Range('C', 0, 1),
    Range('P', 0, 255),
    Range('Q', 0, 255),
    Range('R', 0, 255),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields = std::to_array<GroupField>({kEnabled, kTransmitCheck, kLengthMode, kAlternativeStop,
                                                           kLength1, kLength2, kLength3, kCodeIdentifier, kCodeString});
// Off; code identifier 'D', code string "C2".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0, 0, 0, 0, 'D', 0, 0x02, 0x00, '2', 'C', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::plessey_store
