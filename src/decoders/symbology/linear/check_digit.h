// Modulo 10 check digits. Digits are ASCII.
#pragma once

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

}  // namespace kestro
