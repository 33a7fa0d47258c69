// The store of setting group 'N' (TLC39): 12 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::tlc39_store {

inline constexpr uint8_t kGroup = 'N';
inline constexpr uint32_t kSize = 12;
inline constexpr uint16_t kProtectionAt = 10;  // the bit-list word

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kLinearAlone = BitField('D', 0, 1, 1);
inline constexpr GroupField kUnlinkedHold = ByteField('G', 1);  // reread hold of a Code 39 read without a linkage
inline constexpr GroupField kCodeIdentifier = ByteField('H', 2);
inline constexpr GroupField kCodeString = StringField(0xC0, 4, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('D', 0, 1),
    Range('G', 0, 100),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kEnabled, kLinearAlone, kUnlinkedHold, kCodeIdentifier, kCodeString});
// Off; an unlinked Code 39 read held 10; code identifier '*', code string "H0".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0, 10, '*', 0, 0x02, 0x00, '0', 'H'});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::tlc39_store
