// UPC and EAN (ISO/IEC 15420): digit patterns, what the choice of character sets encodes, UPC-E and ISBN.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro::upc {

inline constexpr int kDigitElements = 4;
inline constexpr int kDigitModules = 7;

// Bar, space, bar at either end, and five elements between the halves; UPC-E ends with six instead.
inline constexpr int kGuardElements = 3;
inline constexpr int kCentreGuardElements = 5;
inline constexpr int kUpcEEndGuardElements = 6;

// Of a whole symbol without add-on. UPC-A has as many as EAN-13.
inline constexpr int kEan13Elements = 2 * kGuardElements + kCentreGuardElements + 12 * kDigitElements;
inline constexpr int kEan8Elements = 2 * kGuardElements + kCentreGuardElements + 8 * kDigitElements;
inline constexpr int kUpcEElements = kGuardElements + 6 * kDigitElements + kUpcEEndGuardElements;
static_assert(kEan13Elements == 59 && kEan8Elements == 43 && kUpcEElements == 33);

// Set A as printed, a space first. Set C has the same widths with a bar first; set B is their mirror image.
inline constexpr auto kSetA = Patterns<kDigitElements>({3211, 2221, 2122, 1411, 1132, 1231, 1114, 1312, 1213, 3112});
static_assert(AllSpan(kSetA, kDigitModules));

// A parity word has one bit per digit, the first digit highest, set where the digit is printed in set A.

// Of the left half of EAN-13, by leading digit.
inline constexpr std::array<uint8_t, 10> kEan13Parities = {0b111111, 0b110100, 0b110010, 0b110001, 0b101100,
                                                           0b100110, 0b100011, 0b101010, 0b101001, 0b100101};

// Of UPC-E in number system 0, by check digit. Number system 1 has the complements.
inline constexpr std::array<uint8_t, 10> kUpcEParities = {0b000111, 0b001011, 0b001101, 0b001110, 0b010011,
                                                          0b011001, 0b011100, 0b010101, 0b010110, 0b011010};

// Of a five-digit add-on, by its check value.
inline constexpr std::array<uint8_t, 10> kAddOn5Parities = {0b00111, 0b01011, 0b01101, 0b01110, 0b10011,
                                                            0b11001, 0b11100, 0b10101, 0b10110, 0b11010};

// Digits are ASCII throughout.
constexpr std::optional<uint8_t> DigitOfParity(const std::array<uint8_t, 10>& parities, unsigned parity) {
  const auto found = std::ranges::find(parities, parity);
  if (found == parities.end()) return std::nullopt;
  return '0' + (found - parities.begin());
}

constexpr std::optional<uint8_t> Ean13LeadingDigit(unsigned parity) { return DigitOfParity(kEan13Parities, parity); }

// Whether some leading digit agrees with the parity bits that are `known` so far.
constexpr bool Ean13ParityPossible(unsigned parity, unsigned known) {
  return std::ranges::any_of(kEan13Parities, [&](unsigned word) { return ((word ^ parity) & known) == 0; });
}

// The parity word that an add-on of two or five digits must have.
constexpr unsigned AddOnParity(ByteView digits) {
  if (digits.size() == 2) return 3 - ((digits[0] - '0') * 10 + digits[1] - '0') % 4;
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 9);
  return kAddOn5Parities[sum % 10];
}

using UpcEDigits = std::array<uint8_t, 8>;  // number system, the six printed digits, check digit
using UpcADigits = std::array<uint8_t, 12>;

// The last printed digit says where zeros were suppressed.
constexpr UpcADigits ExpandUpcE(const UpcEDigits& digits) {
  const auto [system, a, b, c, d, e, last, check] = digits;
  constexpr uint8_t o = '0';
  if (last <= '2') return {system, a, b, last, o, o, o, o, c, d, e, check};
  if (last == '3') return {system, a, b, c, o, o, o, o, o, d, e, check};
  if (last == '4') return {system, a, b, c, d, o, o, o, o, o, e, check};
  return {system, a, b, c, d, e, o, o, o, o, last, check};
}

// Adds the two digits that the parity word stands for. Nothing when it is unknown or the check digit is wrong.
constexpr std::optional<UpcEDigits> CompleteUpcE(std::span<const uint8_t, 6> printed, unsigned parity) {
  const bool systemOne = (parity & 0b100000) != 0;
  const auto check = DigitOfParity(kUpcEParities, systemOne ? parity ^ 0b111111 : parity);
  if (!check) return std::nullopt;
  UpcEDigits digits{static_cast<uint8_t>('0' + systemOne)};
  std::ranges::copy(printed, digits.begin() + 1);
  digits.back() = *check;
  if (!EndsWithMod10Check(ExpandUpcE(digits))) return std::nullopt;
  return digits;
}

// The check character of an ISBN-10 (ISO 2108): the mod 11 check value, with X for 10.
constexpr uint8_t IsbnCheckCharacter(std::span<const uint8_t, 9> digits) {
  return "0123456789X"[Mod11CheckValue(digits)];
}

// GS1 prefixes of a thirteen-digit number, in which a UPC-A is led by 0.
constexpr bool IsCouponNumber(std::string_view number) { return number.starts_with("05") || number.starts_with("99"); }
constexpr bool IsBooklandNumber(std::string_view number) {
  return number.starts_with("978") || number.starts_with("979");
}

// Of the add-on of a book only a price stays with its ISBN: five digits led by the currency, 1 to 4, or 5 for US
// dollars, which is written with a 0. 59999, a price above 99.98, is none. Answers whether the add-on stays.
constexpr bool KeepBookPrice(std::span<uint8_t> addOn) {
  constexpr size_t kPriceDigits = 5;
  if (addOn.size() != kPriceDigits) return false;
  if (addOn[0] == '5') {
    if (std::ranges::all_of(addOn.subspan(1), [](uint8_t digit) { return digit == '9'; })) return false;
    addOn[0] = '0';
    return true;
  }
  return addOn[0] >= '1' && addOn[0] <= '4';
}

}  // namespace kestro::upc
