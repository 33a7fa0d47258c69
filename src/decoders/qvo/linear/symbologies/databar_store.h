// The store of setting group 'O' (GS1 DataBar): 24 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::databar_store {

inline constexpr uint8_t kGroup = 'O';
inline constexpr uint16_t kSize = 24;

// The first word: the three enables, then the three code-identifier characters.
inline constexpr GroupField kOmniEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kLimitedEnabled = BitField(0x41, 0, 1, 1);
inline constexpr GroupField kExpandedEnabled = BitField(0x42, 0, 2, 1);
inline constexpr GroupField kOmniCodeIdentifier = BitField(0x48, 0, 3, 8);
inline constexpr GroupField kLimitedCodeIdentifier = BitField(0x49, 1, 3, 8);
inline constexpr GroupField kExpandedCodeIdentifier = BitField(0x4A, 2, 3, 8);
inline constexpr GroupField kOmniCodeString = StringField(0xC0, 4, 6);
inline constexpr GroupField kLimitedCodeString = StringField(0xC1, 10, 6);
inline constexpr GroupField kExpandedCodeString = StringField(0xC2, 16, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range(0x41, 0, 1),
    Range(0x42, 0, 1),
    Range(0x48, 0, 255),
    Range(0x49, 0, 255),
    Range(0x4A, 0, 255),
    Length(0xC0, 0, 4),
    Length(0xC1, 0, 4),
    Length(0xC2, 0, 4),
});
inline constexpr auto kFields = std::to_array<GroupField>({
    kOmniEnabled,
    kLimitedEnabled,
    kExpandedEnabled,
    kOmniCodeIdentifier,
    kLimitedCodeIdentifier,
    kExpandedCodeIdentifier,
    kOmniCodeString,
    kLimitedCodeString,
    kExpandedCodeString,
});
// All off; code identifiers '*' (42 at bits 3, 11 and 19 of the first word); code strings "C3", "C4" and "C5".
inline constexpr auto kDefaults = std::to_array<uint8_t>({
    0x50, 0x51, 0x51, 0x01,        //
    0x02, 0x00, '3',  'C',  0, 0,  //
    0x02, 0x00, '4',  'C',  0, 0,  //
    0x02, 0x00, '5',  'C',  0, 0,
});
static_assert(kDefaults.size() == kSize - 2);  // the enable-bit word of the setting framework closes the store

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::databar_store
