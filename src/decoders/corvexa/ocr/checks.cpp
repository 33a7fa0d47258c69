// The check-character schemes of OCR fields.
#include <algorithm>

#include "decoders/corvexa/ocr/field.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/upc_ean.h"
#include "decoders/symbology/ocr/machine_readable_zone.h"

namespace kestro {
namespace {

using std::string_view;

constexpr string_view kDigits = "0123456789";

bool AllDigits(string_view text) { return std::ranges::all_of(text, IsDigit); }

// The body's digits count; what else it holds (a prefix, hyphens) does not.
bool IsIsbn10(string_view body, char check) {
  std::array<uint8_t, 9> digits;
  // The count must come first: the copy below has no bound of its own and would run past the nine
  // places.
  if (std::ranges::count_if(body, IsDigit) != std::ssize(digits)) return false;
  std::ranges::copy_if(body, digits.begin(), IsDigit);
  return upc::IsbnCheckCharacter(digits) == static_cast<uint8_t>(check);
}

bool IsMod10(string_view text, bool luhn) {
  return AllDigits(text) && (luhn ? EndsWithLuhnCheck(AsBytes(text)) : EndsWithMod10Check(AsBytes(text)));
}

bool IsMod11(string_view body, char check, string_view variant) {
  const ByteView digits = AsBytes(body);
  const auto checkDigit = static_cast<uint8_t>(check);
  // Plain "mod11" leaves the variant empty, so either formula may match; "a" leaves just the
  // alternating one and "b" just the other.
  return AllDigits(body) && ((variant != "b" && checkDigit == Mod11AlternatingCheckDigit(digits)) ||
                             (variant != "a" && checkDigit == Mod11CheckDigit(digits)));
}

// The pair of check digits ends at `at`; its number begins behind the last separator before it.
bool IsMod97(string_view text, string_view classes, size_t at) {
  // With the classes "dddd+ddddcc" and `at` 10, the last separator is at 4, so the number is the
  // four characters from 5 on. Without a separator npos + 1 wraps to 0, the start of the text.
  const size_t first = classes.substr(0, at - 1).find_last_of("c+<") + 1;
  const int remainder = Mod97Remainder(AsBytes(text.substr(first, at - 1 - first)));
  return AllDigits(text.substr(at - 1, 2)) && remainder == (text[at - 1] - '0') * 10 + text[at] - '0';
}

bool SumsToMultiple(string_view text, string_view alphabet) {
  size_t sum = 0;
  // A character counts as its position in the alphabet, and as 0 when it is not there. Over the
  // ten digits "19" sums to 10 and holds.
  for (const char c : text) sum += alphabet.find(c) != string_view::npos ? alphabet.find(c) : 0;
  return !alphabet.empty() && sum % alphabet.size() == 0;
}

// `at` moves on over a second check digit.
bool VerifyAt(std::string& field, string_view classes, string_view scheme, size_t& at) {
  constexpr string_view kIsbn = "ISBN";
  const string_view text = field;
  // A name is recognised only behind the ten digits. A scheme that matches no name below is itself
  // the alphabet, so "0123456789X" without an ISBN row means a sum modulo 11.
  const string_view name = scheme.starts_with(kDigits) ? scheme.substr(kDigits.size()) : "";
  const bool isLast = at + 1 == classes.size();
  const bool removed = classes[at] == 'c';

  // "ISBN" and nine digits fill 13 places, so the check character cannot stand earlier.
  if (name == "X" && classes.starts_with(kIsbn) && at > 12) return IsIsbn10(text.substr(0, at), text[at]);
  if (name == "x731") return mrz::SecondLineCheckHolds(AsBytes(text), at);
  // The call gets the old `at`; the decrement then lets the caller's loop step over both digits.
  if (name == "mod97" && at > 0 && classes[at - 1] == 'c') return IsMod97(text, classes, at--);
  if (isLast && (name == "mod11" || name == "mod11a" || name == "mod11b"))
    return IsMod11(text.substr(0, at), text[at], name.substr(5));
  if (isLast && (name == "x3x1" || name == "x2x1")) {
    // `text` views the field's own storage, so the verdict has to be reached before anything is
    // removed.
    const bool valid = IsMod10(text, name == "x2x1");
    if (removed) field.pop_back();
    return valid;
  }
  const bool valid = SumsToMultiple(text, scheme);
  // Blanks and fillers left at the end go too; if nothing else remains, npos + 1 clears the field.
  if (removed) field.erase(at, 1).erase(field.find_last_not_of(" <") + 1);
  return valid;
}

}  // namespace

bool CvxOcrVerifyChecks(std::string& text, std::string_view classes, std::string_view scheme) {
  // From back to front, so that removing a character does not shift the positions still to be
  // checked.
  for (size_t at = classes.size(); at-- > 0;) {
    const bool isCheck = at < text.size() && (classes[at] == 'c' || classes[at] == 'k');
    if (isCheck && !VerifyAt(text, classes, scheme, at)) return false;
  }
  return true;
}

}  // namespace kestro
