// The digits of the 2 of 5 codes (ISO/IEC 16390): five elements, two of them wide.
#pragma once

#include "decoders/symbology/linear/pattern.h"

namespace kestro::two_of_five {

inline constexpr int kDigitElements = 5;

inline constexpr std::array<uint8_t, 10> kPatterns = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                                                      0b10100, 0b01100, 0b00011, 0b10010, 0b01010};
inline constexpr auto kDigitByPattern = ValuesByPattern<kDigitElements>(kPatterns);

}  // namespace kestro::two_of_five
