// Code 39 (ISO/IEC 16388): nine elements a character, three of them wide, and a gap between characters.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro::code39 {

inline constexpr int kCharacterElements = 9;
inline constexpr int kCheckModulus = 43;

// By value. The last is the start and stop character, which has no check value.
inline constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
inline constexpr int kStartStop = 43;

inline constexpr std::array<uint16_t, kAlphabet.size()> kPatterns = {
    0b000110100, 0b100100001, 0b001100001, 0b101100000, 0b000110001, 0b100110000, 0b001110000, 0b000100101, 0b100100100,
    0b001100100, 0b100001001, 0b001001001, 0b101001000, 0b000011001, 0b100011000, 0b001011000, 0b000001101, 0b100001100,
    0b001001100, 0b000011100, 0b100000011, 0b001000011, 0b101000010, 0b000010011, 0b100010010, 0b001010010, 0b000000111,
    0b100000110, 0b001000110, 0b000010110, 0b110000001, 0b011000001, 0b111000000, 0b010010001, 0b110010000, 0b011010000,
    0b010000101, 0b110000100, 0b011000100, 0b010101000, 0b010100010, 0b010001010, 0b000101010, 0b010010100};
inline constexpr auto kValueByPattern = ValuesByPattern<kCharacterElements>(kPatterns);

// All characters but $ / + %, whose three wide elements are spaces.
constexpr bool HasWideBars(int value) { return (kPatterns[value] & 0b101010101) != 0; }

// text: characters of the alphabet without start and stop, the check character last.
constexpr bool EndsWithCheck(ByteView text) {
  if (text.empty()) return false;
  size_t sum = 0;
  for (const uint8_t character : text.first(text.size() - 1)) sum += kAlphabet.find(static_cast<char>(character));
  return static_cast<char>(text.back()) == kAlphabet[sum % kCheckModulus];
}

}  // namespace kestro::code39
