// Full ASCII of Code 39 and Code 93: a shift character and a capital letter stand for one ASCII character.
#pragma once

#include <span>
#include <string_view>

#include "base/bytes.h"

namespace kestro::full_ascii {

// In the order of Code 93's shift characters.
inline constexpr std::string_view kShifts = "$%/+";

constexpr bool IsShift(uint8_t character) { return kShifts.find(static_cast<char>(character)) != kShifts.npos; }

// letter is 'A'..'Z'.
constexpr uint8_t Shifted(uint8_t shift, uint8_t letter) {
  constexpr char kAfterPercent[] = "\x1B\x1C\x1D\x1E\x1F;<=>?[\\]^_{|}~\x7F\0@`\x7F\x7F\x7F";
  static_assert(sizeof kAfterPercent == 26 + 1);
  const int index = letter - 'A';
  if (shift == '%') return kAfterPercent[index];
  return index + (shift == '$' ? 1 : shift == '/' ? '!' : 'a');
}

// Replaces each pair in place and returns the new length. A shift before anything but a letter stands for itself.
constexpr size_t CollapsePairs(std::span<uint8_t> text) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t character = text[i];
    const bool pair = IsShift(character) && i + 1 < text.size() && IsUpper(text[i + 1]);
    text[length++] = pair ? Shifted(character, text[++i]) : character;
  }
  return length;
}

}  // namespace kestro::full_ascii
