#include "frontend/core/upc_ean_variant.h"

#include <algorithm>

namespace kestro {
namespace {

constexpr int kTypeCount = 5;
constexpr uint8_t kAimWithAddOn = '3';

constexpr uint8_t FirstCharacter(size_t addOnDigits) { return addOnDigits == 0 ? 'A' : addOnDigits == 2 ? 'a' : '0'; }

std::optional<UpcEanType> TypeOf(const SdResult& symbol) {
  switch (symbol.codeLetter) {
    case code_letter::kUpcA:
      return UpcEanType::UpcA;
    case code_letter::kUpcE:
      return symbol.Text().starts_with('0') ? UpcEanType::UpcE : UpcEanType::UpcE1;
    case code_letter::kEan8:
      return UpcEanType::Ean8;
    case code_letter::kEan13:
      return UpcEanType::Ean13;
    default:
      return std::nullopt;
  }
}

// An engine leaves out at most two digits of the main symbol, and the add-ons differ by three, so the length tells
// them apart.
size_t AddOnDigits(UpcEanType type, std::string_view text) {
  constexpr size_t kUpcADigits = 12;
  if (const size_t blank = text.find(' '); blank != std::string_view::npos) return text.size() - blank > 3 ? 5 : 2;
  const size_t mainDigits = type == UpcEanType::Ean13 ? 13 : type == UpcEanType::UpcA ? kUpcADigits : 8;
  const bool expandedUpcE = (type == UpcEanType::UpcE || type == UpcEanType::UpcE1) && text.size() == kUpcADigits + 2;
  return text.size() <= mainDigits + 2 || expandedUpcE ? 2 : 5;
}

// A book's EAN-13 sent as its ISBN carries no AIM mark of an add-on, though a price add-on may follow its ten
// characters.
constexpr uint8_t kAimOther = 'X';
constexpr size_t kIsbnLength = 10;

bool IsIsbn(UpcEanType type, const SdResult& symbol) {
  return type == UpcEanType::Ean13 && symbol.aimLetter == kAimOther;
}

size_t IsbnAddOnDigits(std::string_view text) {
  const size_t blanks = static_cast<size_t>(std::ranges::count(text, ' '));
  const size_t beyond = text.size() > kIsbnLength + blanks ? text.size() - kIsbnLength - blanks : 0;
  return beyond == 2 || beyond == 5 ? beyond : 0;
}

}  // namespace

uint8_t UpcEanVariant::Character() const { return FirstCharacter(addOnDigits) + static_cast<int>(type); }

std::optional<UpcEanVariant> UpcEanVariant::FromCharacter(uint8_t character) {
  for (const size_t digits : {0, 2, 5}) {
    const int type = character - FirstCharacter(digits);
    if (type >= 0 && type < kTypeCount) return UpcEanVariant{static_cast<UpcEanType>(type), digits};
  }
  return std::nullopt;
}

std::optional<UpcEanVariant> UpcEanVariantOf(const SdResult& symbol) {
  const auto type = TypeOf(symbol);
  if (!type) return std::nullopt;
  if (symbol.aimModifier == kAimWithAddOn) return UpcEanVariant{*type, AddOnDigits(*type, symbol.Text())};
  return UpcEanVariant{*type, IsIsbn(*type, symbol) ? IsbnAddOnDigits(symbol.Text()) : 0};
}

}  // namespace kestro
