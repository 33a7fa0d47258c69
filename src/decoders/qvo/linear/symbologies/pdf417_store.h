// The store of setting group 'L' (PDF417 and MicroPDF417): 20 bytes, saved as they lie.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::pdf417_store {

inline constexpr uint8_t kGroup = 'L';
// The fields end with byte 15, since the last string starts at byte 10 and is 6 wide; the defaults
// cover just these 16 bytes.
inline constexpr uint16_t kSize = 20;

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kMicroEnabled = BitField(0x42, 0, 1, 1);
inline constexpr GroupField kAppendModifier = BitField(0x58, 0, 2, 1);
inline constexpr GroupField kComposite = BitField(0x45, 0, 3, 1);
inline constexpr GroupField kOptions = BitField(0x43, 0, 4, 2);
inline constexpr GroupField kStructuredAppend = BitField(0x41, 0, 6, 1);
// Starts at the last bit of byte 0 and ends in bit 0 of byte 1, which is why the identifiers below
// begin at bit 1. Details (2) is stored as 0 in the first of these bits and 1 in the second.
inline constexpr GroupField kOutputMode = BitField(0x61, 0, 7, 2);
inline constexpr GroupField kCodeIdentifier = BitField(0x48, 1, 1, 8);
inline constexpr GroupField kMicroCodeIdentifier = BitField(0x49, 2, 1, 8);
// Two length bytes, then room for four characters, which is the limit the rules set.
inline constexpr GroupField kCodeString = StringField(0xC0, 4, 6);
inline constexpr GroupField kMicroCodeString = StringField(0xC1, 10, 6);

// Bits of the option field.
inline constexpr uint8_t kLengthFromSize = 1 << 0;  // a zero length descriptor means rows x columns
inline constexpr uint8_t kNoEscapePrefix = 1 << 1;

// Two bits could also hold 3, but the rule for 0x61 ends at 2.
enum class OutputMode : uint8_t { Interpreted = 0, RawCodewords = 1, Details = 2 };

// The codes match those of kFields one for one, so a new setting needs an entry in both lists.
inline constexpr auto kRules = std::to_array<QvoParamRule>({
    Range(0x40, 0, 1),
    Range(0x42, 0, 1),
    Range(0x58, 0, 1),
    Range(0x45, 0, 1),
    Range(0x43, 0, 3),
    Range(0x41, 0, 1),
    Range(0x61, 0, 2),
    Range(0x48, 0, 255),
    Range(0x49, 0, 255),
    Length(0xC0, 0, 4),
    Length(0xC1, 0, 4),
});
inline constexpr auto kFields =
    std::to_array<GroupField>({kEnabled, kMicroEnabled, kAppendModifier, kComposite, kOptions, kStructuredAppend,
                               kOutputMode, kCodeIdentifier, kMicroCodeIdentifier, kCodeString, kMicroCodeString});
// PDF417 on, both code identifiers '*', code strings "C7" and "C8".
inline constexpr auto kDefaults =
    std::to_array<uint8_t>({0x01, 0x54, 0x54, 0x00, 0x02, 0x00, '7', 'C', 0, 0, 0x02, 0x00, '8', 'C', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::pdf417_store
