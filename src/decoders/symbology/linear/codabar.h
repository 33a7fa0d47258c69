// Codabar (EN 798): seven elements a character, two or three of them wide, and a gap between characters.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro::codabar {

inline constexpr int kCharacterElements = 7;
inline constexpr int kCheckModulus = 16;

// By value. The letters start and stop a symbol; read backwards, none of them is a character.
inline constexpr std::string_view kAlphabet = "0123456789-$:/.+ABCD";

inline constexpr std::array<uint8_t, kAlphabet.size()> kPatterns = {
    0b0000011, 0b0000110, 0b0001001, 0b1100000, 0b0010010, 0b1000010, 0b0100001, 0b0100100, 0b0110000, 0b1001000,
    0b0001100, 0b0011000, 0b1000101, 0b1010001, 0b1010100, 0b0010101, 0b0011010, 0b0101001, 0b0001011, 0b0001110};
inline constexpr auto kValueByPattern = ValuesByPattern<kCharacterElements>(kPatterns);

inline constexpr unsigned kBarBits = 0b1010101;

constexpr bool IsStartStop(uint8_t character) { return character >= 'A' && character <= 'D'; }

// text: characters of the alphabet, start and stop included.
constexpr bool HasValidCheck(ByteView text) {
  size_t sum = 0;
  for (const uint8_t character : text) sum += kAlphabet.find(static_cast<char>(character));
  return sum % kCheckModulus == 0;
}

}  // namespace kestro::codabar
