// Check characters that several symbologies share. Digits are ASCII.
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

}  // namespace kestro
