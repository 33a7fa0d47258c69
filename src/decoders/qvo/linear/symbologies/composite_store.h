// The store of setting group 'V' (composite linkage): 20 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::composite_store {

inline constexpr uint8_t kGroup = 'V';
inline constexpr uint32_t kSize = 20;
inline constexpr uint16_t kProtectionAt = 16;  // the two enable-bit words

inline constexpr GroupField kMicroPdfComponents = BitField(0x40, 0, 0, 1);  // CC-A and CC-B
inline constexpr GroupField kPdf417Components = BitField('A', 0, 1, 1);     // CC-C
inline constexpr GroupField kReserved = BitField('C', 0, 2, 1);
inline constexpr GroupField kLinearAtOnce = BitField('D', 0, 3, 1);
inline constexpr GroupField kUpcEanLinkage = BitField('^', 0, 4, 2);
inline constexpr GroupField kWithoutAimPrefixes = BitField('E', 0, 6, 2);
inline constexpr GroupField kCodeIdentifierAB = ByteField('H', 1);
inline constexpr GroupField kCodeIdentifierC = ByteField('I', 2);
inline constexpr GroupField kCodeStringAB = StringField(0xC0, 4, 6);
inline constexpr GroupField kCodeStringC = StringField(0xC1, 10, 6);

// Item '^': when a UPC/EAN symbol is taken for the linear part of a composite.
enum class UpcEanLinkage : uint8_t { Never = 0, Always = 1, Automatic = 2 };

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('A', 0, 1),
    Range('C', 0, 0),
    Range('D', 0, 1),
    Range('^', 0, 2),
    Range('E', 0, 1),
    Range('H', 0, 255),
    Range('I', 0, 255),
    Length(0xC0, 0, 4),
    Length(0xC1, 0, 4),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kMicroPdfComponents, kPdf417Components, kReserved, kLinearAtOnce, kUpcEanLinkage,
                               kWithoutAimPrefixes, kCodeIdentifierAB, kCodeIdentifierC, kCodeStringAB, kCodeStringC});
// Composites off, automatic UPC/EAN linkage, code identifiers '*', code strings "G0" and "G1".
inline constexpr auto kDefaults = std::to_array<uint8_t>(
    {uint8_t(uint8_t(UpcEanLinkage::Automatic) << 4), '*', '*', 0, 0x02, 0x00, '0', 'G', 0, 0, 0x02, 0x00, '1', 'G'});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::composite_store
