// How a packet is framed and labelled, for hosts that were written for other scanners.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Identifiers. Without this bit, most styles label a UPC/EAN symbol that has an add-on as they do Code 39.
inline constexpr Field kAddOnKeepsIdentifier{.byte = 12, .firstBit = 4};
inline constexpr Field kSanyoWithoutCode128And93{.byte = 55, .firstBit = 5};
inline constexpr Field kCodeIdInTrailer{.byte = 55, .firstBit = 7};
inline constexpr ByteRange kCodeIdCharacters{.first = 56, .count = 19};  // one per symbology; 0 for none
inline constexpr Field kNumberedIdentifier{.byte = 79, .firstBit = 1};   // "B1", "B2", "B3"
inline constexpr Field kLowerCaseIdentifier{.byte = 79, .firstBit = 7};
inline constexpr Field kPunctuationIdentifier{.byte = 80, .firstBit = 0};
inline constexpr Field kSymbologyLetterInData{.byte = 161, .firstBit = 1};
inline constexpr Field kUpperCaseIdentifier{.byte = 161, .firstBit = 3};
inline constexpr Field kUpcEanLettersInTrailer{.byte = 166, .firstBit = 6};
inline constexpr Field kUpcEanLettersInHeader{.byte = 166, .firstBit = 7};
inline constexpr Field kUpcELetterReplacesNumberSystem{.byte = 245, .firstBit = 6};
inline constexpr Field kCountedIdentifierVariant{.byte = 246, .firstBit = 0};
inline constexpr Field kCountedIdentifier{.byte = 247, .firstBit = 6};
inline constexpr Field kIdAndLengthInData{.byte = 259, .firstBit = 6};

// Header and trailer. In a text of one character the last byte is a repeat count.
inline constexpr ByteRange kPrefixText{.first = 35, .count = 10};
inline constexpr ByteRange kSuffixText{.first = 45, .count = 10};
inline constexpr Field kUpcEanDollarPrefix{.byte = 55, .firstBit = 0};
inline constexpr Field kStxEtxFraming{.byte = 55, .firstBit = 1};
inline constexpr Field kNamePrefix{.byte = 55, .firstBit = 2};
inline constexpr Field kShortTerminalFraming{.byte = 79, .firstBit = 4};  // STX "=" ... DC1 "<" ETX
inline constexpr Field kTerminatorTab{.byte = 166, .firstBit = 0};
inline constexpr Field kTerminatorLf{.byte = 166, .firstBit = 2};
inline constexpr Field kTerminatorEtx{.byte = 166, .firstBit = 4};
// STX "=" ... X "<" ETX X, where X is DC1 if the low bit is set, else "S"
inline constexpr Field kTerminalFraming{.byte = 167, .firstBit = 0, .width = 2};
inline constexpr Field kPacketKindsReduced{.byte = 178, .firstBit = 3};
inline constexpr Field kPacketTypeBytes{.byte = 178, .firstBit = 7};
inline constexpr Field kSpecialFraming{.byte = 375, .firstBit = 0, .width = 4};  // needs kInterfaceOverrides
inline constexpr Field kExtraCrBits{.byte = 478, .firstBit = 1, .width = 3};     // one CR for each bit set

// Protection and escapes.
inline constexpr Field kBlockCheckSkipsFirstByte{.byte = 78, .firstBit = 0};
inline constexpr Field kBlockCheck{.byte = 78, .firstBit = 1};
inline constexpr Field kInvertPacketCase{.byte = 167, .firstBit = 2};
inline constexpr Field kDleStuffing{.byte = 201, .firstBit = 5};
inline constexpr Field kPacketCrc{.byte = 201, .firstBit = 6};
inline constexpr Field kEscapeDataBytes{.byte = 277, .firstBit = 7};
inline constexpr Field kEscapeHighPacketBytes{.byte = 292, .firstBit = 7};

// Point-of-sale reports. The prefix overlaps the multi-code patterns and kDigitsOnly.
inline constexpr ByteRange kPointOfSalePrefix{.first = 300, .count = 10};
inline constexpr Field kPointOfSalePrefixEnabled{.byte = 311, .firstBit = 0};

}  // namespace kestro
