// The encodation methods of GS1 DataBar Expanded (ISO/IEC 24724).
#pragma once

#include <optional>

#include "decoders/symbology/gs1/field.h"

namespace kestro::databar {

inline constexpr int kExpandedCharacterBits = 12;
inline constexpr int kMaxExpandedDataCharacters = 21;

struct ExpandedHeader {
  bool linked;          // a composite component belongs to the symbol
  bool generalPurpose;  // the remaining bits are a field for gs1::DecodeField
};

// bits: those of all data characters, unread. Writes the compressed fields. Nothing when the symbol's length does not
// fit its method.
std::optional<ExpandedHeader> DecodeExpandedHeader(BitReader& bits, TextWriter& text);

}  // namespace kestro::databar
