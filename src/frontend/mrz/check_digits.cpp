/*
 * Counts how many check digits of a machine-readable zone disagree with the text they cover. The
 * layout's first kind selects a table of checks; each check joins its stretches of the zone,
 * computes a digit with MrzCheckDigit and compares it with the character that follows.
 */
#include "frontend/mrz/check_digits.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/bytes.h"

namespace kestro::mrz {
namespace {

struct Stretch {
  // Counted from 0, as is first.
  size_t line = 0;
  size_t first = 0;
  size_t count = 0;
};

// The digit follows the last stretch.
using Check = std::span<const Stretch>;

constexpr Stretch kDocumentNumber[] = {{1, 0, 9}};
constexpr Stretch kBirthDate[] = {{1, 13, 6}};
constexpr Stretch kExpiryDate[] = {{1, 21, 6}};
constexpr Stretch kPersonalNumber[] = {{1, 28, 14}};
// Each stretch takes in the check digit of its own field: 10 is the nine-character number and its
// digit.
constexpr Stretch kPassportComposite[] = {{1, 0, 10}, {1, 13, 7}, {1, 21, 22}};
constexpr Stretch kTd2Composite[] = {{1, 0, 10}, {1, 13, 7}, {1, 21, 14}};
constexpr Stretch kTd1DocumentNumber[] = {{0, 5, 9}};
constexpr Stretch kTd1BirthDate[] = {{1, 0, 6}};
constexpr Stretch kTd1ExpiryDate[] = {{1, 8, 6}};
constexpr Stretch kTd1Composite[] = {{0, 5, 25}, {1, 0, 7}, {1, 8, 7}, {1, 18, 11}};

constexpr Check kPassportChecks[] = {kDocumentNumber, kBirthDate, kExpiryDate, kPersonalNumber, kPassportComposite};
constexpr Check kVisaChecks[] = {kDocumentNumber, kBirthDate, kExpiryDate};
constexpr Check kTd2Checks[] = {kDocumentNumber, kBirthDate, kExpiryDate, kTd2Composite};
constexpr Check kTd1Checks[] = {kTd1DocumentNumber, kTd1BirthDate, kTd1ExpiryDate, kTd1Composite};

std::span<const Check> ChecksOf(const ZoneLayout& layout) {
  // The layout needs at least one kind; those not named here get the three visa checks.
  switch (layout.kinds.front()) {
    case OcrKind::PassportUpper:
      return kPassportChecks;
    case OcrKind::Td2Upper:
      return kTd2Checks;
    case OcrKind::Td1Upper:
      return kTd1Checks;
    default:
      return kVisaChecks;
  }
}

std::optional<int> ValueOf(char character) {
  if (IsDigit(character)) return character - '0';
  if (IsUpper(character)) return character - 'A' + 10;
  if (character == '<') return 0;
  return std::nullopt;
}

bool Passes(Check check, std::string_view zone, size_t lineLength) {
  std::string covered;
  size_t end = 0;
  for (const Stretch& stretch : check) {
    // With 30-character lines, the last TD1 composite stretch starts at 48 and ends before 59,
    // where its digit stands.
    const size_t start = stretch.line * lineLength + stretch.first;
    covered += zone.substr(start, stretch.count);
    end = start + stretch.count;
  }
  const auto digit = MrzCheckDigit(covered);
  // A filler counts as 0, so it passes where the sum ends in 0. A letter is at least 10 and cannot
  // match.
  return digit && digit == ValueOf(zone[end]);
}

}  // namespace

std::optional<int> MrzCheckDigit(std::string_view text) {
  constexpr int kWeights[] = {7, 3, 1};
  int sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto value = ValueOf(text[i]);
    if (!value) return std::nullopt;
    // Weights run on across joined stretches. AB2 gives 70 + 33 + 2 = 105, so the digit is 5.
    sum += *value * kWeights[i % std::size(kWeights)];
  }
  return sum % 10;
}

int CountCheckFailures(const ZoneLayout& layout, std::string_view zone) {
  const auto fails = [&](Check check) { return !Passes(check, zone, layout.lineLength); };
  // One misread character can fail both its field and the composite.
  return static_cast<int>(std::ranges::count_if(ChecksOf(layout), fails));
}

}  // namespace kestro::mrz
