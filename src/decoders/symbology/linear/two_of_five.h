// The digits of the 2 of 5 codes (ISO/IEC 16390): five elements, two of them wide.
#pragma once

#include "decoders/symbology/linear/pattern.h"

namespace kestro::two_of_five {

inline constexpr int kDigitElements = 5;

inline constexpr std::array<uint8_t, 10> kPatterns = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                                                      0b10100, 0b01100, 0b00011, 0b10010, 0b01010};
inline constexpr auto kDigitByPattern = ValuesByPattern<kDigitElements>(kPatterns);

// COOP 2 of 5 weighs the first four elements 7, 4, 2, 1 where the others weigh them 1, 2, 4, 7: its digits are the
// patterns above with those four elements in reverse order.
inline constexpr std::array<uint8_t, 10> kCoopPatterns = [] {
  std::array<uint8_t, 10> patterns{};
  for (size_t d = 0; d < kPatterns.size(); ++d) {
    const unsigned p = kPatterns[d];
    const unsigned firstFour = ((p >> 4) & 1) << 1 | ((p >> 3) & 1) << 2 | ((p >> 2) & 1) << 3 | ((p >> 1) & 1) << 4;
    patterns[d] = static_cast<uint8_t>(firstFour | (p & 1));
  }
  return patterns;
}();
static_assert(kCoopPatterns[0] == 0b11000 && kCoopPatterns[1] == 0b00011 && kCoopPatterns[7] == 0b10001);

}  // namespace kestro::two_of_five
