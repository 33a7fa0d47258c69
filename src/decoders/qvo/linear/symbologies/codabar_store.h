// The store of setting group 0x40 (Codabar): 16 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::codabar_store {

inline constexpr uint8_t kGroup = 0x40;

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kStartStopOutput =
    BitField('X', 0, 1, 3);  // dropped, as read, upper, stop as t n * e, controls
inline constexpr GroupField kSixteenFormat = BitField('Y', 0, 4, 1);
inline constexpr GroupField kCheck = BitField('L', 0, 5, 1);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 6, 1);
// Straddles a byte border: bit 7 of byte 0 is its low bit and bit 0 of byte 1 its high bit, so
// changing one of the bytes alone can spoil the mode.
inline constexpr GroupField kLengthMode = BitField('S', 0, 7, 2);
inline constexpr GroupField kJoin = BitField('Z', 1, 1, 2);
inline constexpr GroupField kJoinRule = BitField('[', 1, 3, 2);
// Also crosses a border: its lowest bit is the top bit of byte 1 and the other seven are the low
// bits of byte 2. The default 3 in byte 2 therefore reads as 3 * 2 = 6.
inline constexpr GroupField kLength1 = BitField('P', 1, 7, 8);
inline constexpr GroupField kLength2 = BitField('Q', 2, 7, 8);
inline constexpr GroupField kLength3 = ByteField('R', 4);
inline constexpr QvoLengthFields kLengths{kLengthMode, kLength1, kLength2, kLength3};
inline constexpr GroupField kCodeIdentifier = ByteField('H', 5);
// Six bytes: a two-byte count, low byte first, then room for four characters, which is why the
// rule for 0xC0 ends at 4. The default keeps "B7" as '7', 'B', last character first.
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);

inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range('Y', 0, 1),
    Range('L', 0, 1),
    Range('T', 0, 1),
    Range('X', 0, 4),
    Range('S', 0, 2),
    Range('Z', 0, 2),
    Range('[', 0, 2),
    Range('P', 0, 255),
    Range('Q', 0, 255),
    Range('R', 0, 255),
    Range('H', 0, 255),
    Length(0xC0, 0, 4),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kEnabled, kStartStopOutput, kSixteenFormat, kCheck, kTransmitCheck, kLengthMode, kJoin,
                               kJoinRule, kLength1, kLength2, kLength3, kCodeIdentifier, kCodeString});
// Off; L1 6 (bits 15 to 22 of the first word); code identifier 'D', code string "B7".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0, 0, 3, 0, 0, 'D', 0x02, 0x00, '7', 'B', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::codabar_store
