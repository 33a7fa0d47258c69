// Code 11: five elements a character, one or two of them wide, and a gap between characters.
#pragma once

#include <span>
#include <string_view>

#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro::code11 {

inline constexpr std::string_view kAlphabet = "0123456789-";
inline constexpr std::array<uint8_t, kAlphabet.size()> kPatterns = {
    0b00001, 0b10001, 0b01001, 0b11000, 0b00101, 0b10100, 0b01100, 0b00011, 0b10010, 0b10000, 0b00100};
inline constexpr auto kValueByPattern = ValuesByPattern<5>(kPatterns);
// Not among kPatterns, so it must be matched apart from the characters. Read backwards it is the
// pattern of 6.
inline constexpr unsigned kStartStop = 0b00110;

inline constexpr int kCheckModulus = 11;
inline constexpr int kMaxWeightOfC = 10;
inline constexpr int kMaxWeightOfK = 9;

constexpr bool EndsWithC(std::span<const int> values) {
  return EndsWithWeightedCheck(values, kMaxWeightOfC, kCheckModulus);
}

constexpr bool EndsWithCAndK(std::span<const int> values) {
  // K weighs C as well, so C is checked without the last value. An empty span fails the first test
  // and never reaches first(). After 1, 2, 3, C is 10 and K is 26 % 11 = 4.
  return EndsWithWeightedCheck(values, kMaxWeightOfK, kCheckModulus) && EndsWithC(values.first(values.size() - 1));
}

}  // namespace kestro::code11
