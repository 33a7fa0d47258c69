// The store of setting group 'M' (Codablock A and Codablock F): 20 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::codablock_store {

inline constexpr uint8_t kGroup = 'M';
inline constexpr uint32_t kSize = 20;
inline constexpr uint16_t kProtectionAt = 16;  // the bit-list word
inline constexpr uint32_t kCodeStringAAt = 4;
inline constexpr uint32_t kCodeStringFAt = 10;

inline constexpr GroupField kCodablockA = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kCodablockF = BitField('A', 0, 1, 1);
inline constexpr GroupField kCodeIdentifierA = BitField('H', 0, 2, 8);  // bits 2-9 of the first word
inline constexpr GroupField kCodeIdentifierF = BitField('I', 1, 2, 8);  // bits 10-17 of the first word
inline constexpr GroupField kCodeStringA = StringField(0xC0, kCodeStringAAt, 6);
inline constexpr GroupField kCodeStringF = StringField(0xC1, kCodeStringFAt, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('A', 0, 1),
    Range('H', 0, 255),
    Range('I', 0, 255),
    Length(0xC0, 0, 4),
    Length(0xC1, 0, 4),
});
inline constexpr auto kFields = std::to_array<GroupField>(
    {kCodablockA, kCodablockF, kCodeIdentifierA, kCodeIdentifierF, kCodeStringA, kCodeStringF});
// Both off; code identifiers '*' ('*' << 2 in byte 0, '*' << 10 in the word); code strings "K0" and "K1".
inline constexpr auto kDefaults = std::to_array<uint8_t>(
    {uint8_t('*' << 2), uint8_t('*' << 2), 0, 0, 0x02, 0x00, '0', 'K', 0, 0, 0x02, 0x00, '1', 'K'});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::codablock_store
