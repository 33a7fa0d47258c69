// The check digits of a passport's machine-readable zone (ICAO Doc 9303), whose second line carries them.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>

#include "base/bytes.h"

namespace kestro::mrz {

inline constexpr size_t kLineLength = 44;
inline constexpr uint8_t kFiller = '<';

// Digits count for themselves, letters from 10 for A and fillers 0, weighted 7, 3, 1 in turn across all the pieces.
constexpr int CheckDigit(std::initializer_list<ByteView> pieces) {
  constexpr std::array kWeights{7, 3, 1};
  int sum = 0;
  size_t position = 0;
  for (const ByteView piece : pieces) {
    for (const uint8_t c : piece) {
      const int value = IsDigit(c) ? c - '0' : IsUpper(c) ? c - 'A' + 10 : 0;
      sum += value * kWeights[position++ % kWeights.size()];
    }
  }
  return sum % 10;
}

// A field of the second line, and the check digit that follows it.
struct CheckedField {
  size_t first;
  size_t check;
};

inline constexpr CheckedField kDocumentNumber{0, 9};
inline constexpr CheckedField kDateOfBirth{13, 19};
inline constexpr CheckedField kDateOfExpiry{21, 27};
inline constexpr CheckedField kPersonalNumber{28, 42};
inline constexpr std::array kCheckedFields{kDocumentNumber, kDateOfBirth, kDateOfExpiry, kPersonalNumber};

// Over the document number, the date of birth and all from the date of expiry on, each with its check digit.
inline constexpr size_t kCompositeCheck = 43;
static_assert(kCompositeCheck + 1 == kLineLength);

// Whether the check digit at `at` of a second line holds. A personal number that is all fillers may have a filler for
// its check digit. A position that holds no check digit passes.
constexpr bool SecondLineCheckHolds(ByteView line, size_t at) {
  if (line.size() != kLineLength) return false;
  const auto upTo = [line](size_t first, size_t end) { return line.subspan(first, end - first); };
  const auto holds = [&](std::initializer_list<ByteView> pieces) { return line[at] - '0' == CheckDigit(pieces); };
  if (at == kCompositeCheck) {
    return holds({upTo(kDocumentNumber.first, kDocumentNumber.check + 1),
                  upTo(kDateOfBirth.first, kDateOfBirth.check + 1), upTo(kDateOfExpiry.first, at)});
  }
  if (at == kPersonalNumber.check &&
      std::ranges::all_of(upTo(kPersonalNumber.first, at + 1), [](uint8_t c) { return c == kFiller; })) {
    return true;
  }
  return std::ranges::all_of(kCheckedFields,
                             [&](CheckedField field) { return at != field.check || holds({upTo(field.first, at)}); });
}

}  // namespace kestro::mrz
