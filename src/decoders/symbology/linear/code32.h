// Code 32, the Italian pharmaceutical code: nine decimal digits written as six base-32 characters of Code 39.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace kestro::code32 {

inline constexpr size_t kCharacters = 6;

using Digits = std::array<uint8_t, 9>;

// The digits as text, the check digit last. Nothing when the characters are no Code 32.
constexpr std::optional<Digits> ToDigits(ByteView characters) {
  constexpr std::string_view kAlphabet = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
  if (characters.size() != kCharacters) return std::nullopt;
  uint32_t number = 0;
  for (const uint8_t character : characters) {
    const size_t value = kAlphabet.find(static_cast<char>(character));
    if (value == std::string_view::npos) return std::nullopt;
    number = number * kAlphabet.size() + value;
  }

  Digits digits{};
  int sum = 0;
  for (size_t i = digits.size(); i-- > 0; number /= 10) {
    const int digit = static_cast<int>(number % 10);
    digits[i] = '0' + digit;
    const int weighted = i % 2 == 0 ? digit : 2 * digit;
    if (i + 1 < digits.size()) sum += weighted / 10 + weighted % 10;
  }
  if (number != 0 || sum % 10 != digits.back() - '0') return std::nullopt;
  return digits;
}

}  // namespace kestro::code32
