// Check digits of numbers, as symbologies and fields printed in OCR type carry them. Digits are ASCII.
#pragma once

#include <span>

#include "base/bytes.h"

namespace kestro {

// The weights alternate, beginning at the last digit before the check digit.
struct Mod10Weights {
  int last;
  int other;
};

inline constexpr Mod10Weights kGs1Weights{3, 1};     // UPC/EAN, GTIN, Interleaved 2 of 5
inline constexpr Mod10Weights kPostalWeights{4, 9};  // Leitcode and Identcode

constexpr uint8_t Mod10CheckDigit(ByteView digits, Mod10Weights weights = kGs1Weights) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? weights.last : weights.other);
  }
  return '0' + (10 - sum % 10) % 10;
}

constexpr bool EndsWithMod10Check(ByteView digits, Mod10Weights weights = kGs1Weights) {
  return !digits.empty() && digits.back() == Mod10CheckDigit(digits.first(digits.size() - 1), weights);
}

// Every second digit counts as the digit sum of its double (ISO/IEC 7812).
constexpr bool EndsWithLuhnCheck(ByteView digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int weighted = (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 1 : 2);
    sum += weighted / 10 + weighted % 10;
  }
  return !digits.empty() && sum % 10 == 0;
}

// The weights count up from 1 at the last value before the check, and start again after maxWeight.
constexpr bool EndsWithWeightedCheck(std::span<const int> values, int maxWeight, int modulus, int sum = 0) {
  const int count = static_cast<int>(values.size()) - 1;
  for (int i = 0; i < count; ++i) sum += values[count - 1 - i] * (1 + i % maxWeight);
  return !values.empty() && sum % modulus == values.back();
}

// The value, 0 to 10, that makes the sum of the digits up to a multiple of 11 with weights 2, 3, 4, ... from the last
// digit leftwards.
constexpr int Mod11CheckValue(ByteView digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += (digits[digits.size() - 1 - i] - '0') * static_cast<int>(i + 2);
  return (11 - sum % 11) % 11;
}

// Where the check value is 10, the check digit is 0.
constexpr uint8_t Mod11CheckDigit(ByteView digits) { return "01234567890"[Mod11CheckValue(digits)]; }

// Weights 1, 2, 1, 2, ... from the last digit leftwards. The check digit is the sum modulo 11, and 0 for 10.
constexpr uint8_t Mod11AlternatingCheckDigit(ByteView digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += (digits[digits.size() - 1 - i] - '0') * static_cast<int>(1 + i % 2);
  return "01234567890"[sum % 11];
}

// The number that the digits write, modulo 97, which its two check digits repeat. What only groups the digits (spaces,
// hyphens, slashes) is passed over.
constexpr int Mod97Remainder(ByteView text) {
  constexpr int kModulus = 97;
  int remainder = 0;
  for (const uint8_t c : text) {
    if (IsDigit(c)) remainder = (remainder * 10 + c - '0') % kModulus;
  }
  return remainder;
}

}  // namespace kestro
