// The element strings whose length GS1 fixes by the first two digits of their application identifier, so that no
// FNC1 need end them (the GS1 standard's table of predefined lengths).
#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

namespace kestro::gs1 {

struct PredefinedRange {
  int firstPrefix;
  int lastPrefix;
  int length;  // with the identifier
};

inline constexpr std::array<PredefinedRange, 7> kPredefinedLengths{
    {{0, 0, 20}, {1, 3, 16}, {4, 4, 18}, {11, 19, 8}, {20, 20, 4}, {31, 36, 10}, {41, 41, 16}}};

// Of 23, the third digit tells the length.
inline constexpr int kPrefixWithLengthDigit = 23;

// Of the element string that the text begins with, its identifier included. Nothing where the identifier fixes no
// length, 0 where it does but the text is too short to tell.
constexpr std::optional<int> PredefinedLength(ByteView text) {
  if (text.size() < 2 || !IsDigit(text[0]) || !IsDigit(text[1])) return std::nullopt;
  const int prefix = 10 * (text[0] - '0') + text[1] - '0';
  if (prefix == kPrefixWithLengthDigit) return text.size() < 3 || !IsDigit(text[2]) ? 0 : 2 * (text[2] - '0' + 2);
  for (const PredefinedRange& range : kPredefinedLengths) {
    if (prefix >= range.firstPrefix && prefix <= range.lastPrefix) return range.length;
  }
  return std::nullopt;
}

}  // namespace kestro::gs1
