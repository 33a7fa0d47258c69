/*
 * Regroups the digits of a 44-digit barcode and puts a computed check digit behind each group. A
 * leading 8 selects the collection form; anything else is taken as a bank form. The characters are
 * used as digits unchecked, so the caller has to pass digits only.
 */
#include "output/rewrites/bank_form.h"

#include "output/text_edits.h"

namespace kestro::output {
namespace {

// Both weigh the digits from the right.
int Mod10Digit(ByteView digits) {
  int sum = 0;
  for (size_t place = 0; place < digits.size(); ++place) {
    // A two-digit product counts as the sum of its digits: 7 * 2 = 14 adds 5. For 123 the sum is 6
    // + 2 + 2 = 10, so the check digit is 0.
    const int product = (digits[digits.size() - 1 - place] - '0') * (place % 2 == 0 ? 2 : 1);
    sum += product / 10 + product % 10;
  }
  return (10 - sum % 10) % 10;
}

int Mod11Digit(ByteView digits, int inPlaceOfTenOrEleven) {
  int sum = 0;
  for (size_t place = 0; place < digits.size(); ++place) {
    sum += (digits[digits.size() - 1 - place] - '0') * static_cast<int>(2 + place % 8);
  }
  const int digit = 11 - sum % 11;
  // The difference lies between 1 and 11, and 10 and 11 are no single digit.
  return digit > 9 ? inPlaceOfTenOrEleven : digit;
}

// Utility bills and taxes: four groups, each followed by a check digit of the kind that the third digit names.
std::optional<Bytes> CollectionLine(std::string_view barcode) {
  constexpr size_t kGroupLength = 11;
  const char valueKind = barcode[2];
  if (valueKind < '6' || valueKind > '9') return std::nullopt;
  Bytes line;
  for (size_t at = 0; at < barcode.size(); at += kGroupLength) {
    const ByteView group = AsBytes(barcode.substr(at, kGroupLength));
    Append(line, group);
    line.push_back('0' + (valueKind <= '7' ? Mod10Digit(group) : Mod11Digit(group, 0)));
  }
  return line;
}

Bytes BankLine(std::string_view barcode) {
  const std::string_view bankAndCurrency = barcode.substr(0, 4);  // the barcode's own check digit follows
  const std::string_view dueDateAndAmount = barcode.substr(5, 14);
  const std::string_view freeField = barcode.substr(19);

  Bytes line;
  // Fields of 9, 10 and 10 digits, since the free field has 25.
  for (const Bytes& field : {Join({bankAndCurrency, freeField.substr(0, 5)}), ToBytes(freeField.substr(5, 10)),
                             ToBytes(freeField.substr(15))}) {
    Append(line, field);
    line.push_back('0' + Mod10Digit(field));
  }
  // Covers 43 digits, all but the barcode's own check digit.
  line.push_back('0' + Mod11Digit(Join({bankAndCurrency, dueDateAndAmount, freeField}), 1));
  Append(line, dueDateAndAmount);
  return line;
}

}  // namespace

std::optional<Bytes> TypeableLine(std::string_view barcode) {
  return barcode.starts_with('8') ? CollectionLine(barcode) : BankLine(barcode);
}

}  // namespace kestro::output
