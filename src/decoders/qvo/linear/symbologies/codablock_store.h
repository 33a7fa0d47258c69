// The store of setting group 'M' (Codablock A and Codablock F): 20 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::codablock_store {

inline constexpr uint8_t kGroup = 'M';
inline constexpr uint16_t kSize = 20;

inline constexpr GroupField kAEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kFEnabled = BitField('A', 0, 1, 1);
inline constexpr GroupField kACodeIdentifier = BitField('H', 0, 2, 8);
inline constexpr GroupField kFCodeIdentifier = BitField('I', 1, 2, 8);
inline constexpr GroupField kACodeString = StringField(0xC0, 4, 6);
inline constexpr GroupField kFCodeString = StringField(0xC1, 10, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('A', 0, 1),
    Range('H', 0, 255),
    Range('I', 0, 255),
    Length(0xC0, 0, 4),
    Length(0xC1, 0, 4),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kAEnabled, kFEnabled, kACodeIdentifier, kFCodeIdentifier, kACodeString, kFCodeString});
// Both off; code identifiers '*', code strings "K0" and "K1".
inline constexpr auto kDefaults =
    std::to_array<uint8_t>({0xA8, 0xA8, 0x00, 0x00, 0x02, 0x00, '0', 'K', 0, 0, 0x02, 0x00, '1', 'K', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::codablock_store
