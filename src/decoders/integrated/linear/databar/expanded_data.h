// The data of a GS1 DataBar Expanded symbol: its characters' 12-bit values, packed after the encodation method that
// the first of them selects, and handed to the GS1 decompression.
#pragma once

#include <cstdint>
#include <span>

#include "base/text_writer.h"

namespace kestro {

inline constexpr int32_t kIntgExpandedCharacterBits = 12;
inline constexpr int32_t kIntgExpandedLinkageBit = 11;  // of the first data character: a composite component follows

constexpr bool IntgExpandedLinked(int32_t firstDataCharacter) {
  return (firstDataCharacter >> kIntgExpandedLinkageBit & 1) != 0;
}

// dataCharacters: in symbol order, the first the one right of finder A1; the check character is not among them.
// Appends the element strings; false when the method does not fit the symbol's length or a field is invalid.
bool IntgDataBarExpandedDataBits(std::span<const int32_t> dataCharacters, TextWriter& out);

}  // namespace kestro
