// The OCR template grammar: one parsed format, the user sets of a template, the rules a format must keep, and the
// variable repeats that expand into several formats.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// The byte at, a missing one reading as the end of the template.
uint8_t IntgOcrTemplateByte(ByteView bytes, size_t at);
// How many argument bytes follow a code.
size_t IntgOcrArgumentBytes(uint8_t code);

// One format as the parser leaves it.
struct IntgOcrParsedFormat {
  uint8_t fontCodeIndex = 0;
  uint8_t fontFlags = 0;
  uint8_t rowCount = 0;
  uint16_t positionCount = 0;
  uint8_t checkCount = 0;
  std::array<uint8_t, kIntgOcrMaxRows> rowLengths{};
  std::array<uint8_t, kIntgOcrMaxRows> leadingSpaces{};
  std::array<IntgOcrClassMask, kIntgOcrMaxPositions> masks{};
  std::array<IntgOcrCheckPosition, kIntgOcrMaxChecks> checks{};
};

// The user sets of one template; set n is at n - 1.
inline constexpr int kIntgOcrUserSets = 255;
struct IntgOcrUserSets {
  std::array<IntgOcrClassMask, kIntgOcrUserSets> masks{};
  std::array<bool, kIntgOcrUserSets> defined{};
};

// Parses the format that starts at at (its code 1), leaving at on the byte that ended it (0 or the next 1); false
// when the format breaks a rule. An expanded copy may define its sets again.
bool IntgOcrParseFormat(ByteView bytes, size_t& at, IntgOcrParsedFormat& out, IntgOcrUserSets& sets,
                        uint32_t optionWord, bool expandedCopy);

// The value characters of a check position: "0".."9", then "A"...
uint8_t IntgOcrCheckValueChar(int value);

// Adds a character's class to a mask (emptied first with clear); false when the font has no class for it.
bool IntgOcrAddCharToMask(IntgOcrClassMask& mask, const std::array<uint8_t, 256>& charToClass, uint8_t character,
                          bool clear);
// The character's class is in the mask, or the font has no class for it.
bool IntgOcrMaskHasChar(IntgOcrClassMask mask, const std::array<uint8_t, 256>& charToClass, uint8_t character);

// A code 15 of a format: where it stands in the template and its range.
struct IntgOcrRepeatItem {
  size_t at = 0;
  int least = 1;
  int most = 1;
};

// A format with variable repeats: its bytes in the template and its items.
struct IntgOcrExpansionGroup {
  size_t start = 0;  // its code 1
  size_t end = 0;    // the byte that ends it
  std::vector<IntgOcrRepeatItem> items;
};

std::vector<IntgOcrExpansionGroup> IntgOcrFindExpansions(ByteView bytes);
// The group's format with each code 15 replaced by a code 14 of the given count, ended by a code 1.
Bytes IntgOcrExpansionCopy(ByteView bytes, const IntgOcrExpansionGroup& group, std::span<const int> counts);
// Advances the counts like an odometer, the first item fastest; false when every item wrapped to its minimum.
bool IntgOcrNextExpansion(const IntgOcrExpansionGroup& group, std::span<int> counts);

}  // namespace kestro
