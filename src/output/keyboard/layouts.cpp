#include "output/keyboard/layouts.h"

#include <algorithm>

#include "output/keyboard/key_positions.h"
#include "output/keyboard/layout_lists.h"

namespace kestro::output {
namespace {

// Letters have their case from Shift alone, wherever they lie.
CharacterKeys KeysOf(int layout, const KeyPlace& place) {
  Key key{kUsageOfPosition.at(place.position), place.modifiers};
  if (IsUpper(place.character)) key.modifiers |= kLeftShift;
  if (IsLower(place.character)) key.modifiers &= ~kLeftShift;
  return {key, place.dead ? KeyAfterDeadKey(layout, place.character) : Key{}};
}

}  // namespace

KeyTable KeyTableBuild(int layout) {
  KeyTable table;
  for (const KeyPlace& place : kUsLayout) table[place.character] = KeysOf(layout, place);
  for (const KeyPlace& place : DifferencesFromUs(layout)) table.at(place.character) = KeysOf(layout, place);
  return table;
}

Key KeyAfterDeadKey(int layout, uint8_t character) {
  constexpr int kVowelAfterDeadKeyLayouts[] = {15, 32};
  if (std::ranges::count(kSpaceAfterDeadKeyLayouts, layout) > 0) return {usage::kSpace};
  if (std::ranges::count(kVowelAfterDeadKeyLayouts, layout) == 0) return {};
  // clang-format off
  switch (character) {
    case '@': return {usage::Letter('e'), kLeftShift};
    case '`': return {usage::Letter('e')};
    case '^': return {usage::Letter('u'), kLeftShift};
    case '~': return {usage::Letter('u')};
    default:  return {};
  }
  // clang-format on
}

std::optional<Key> PolishLetterKey(uint8_t lead, uint8_t trail) {
  constexpr std::u8string_view kCapitals = u8"ĄĆĘŁŃÓŚŹŻ";
  constexpr std::u8string_view kSmallLetters = u8"ąćęłńóśźż";
  constexpr std::string_view kKeysWithAltGr = "acelnosxz";
  for (size_t letter = 0; letter < kKeysWithAltGr.size(); ++letter) {
    const auto isIn = [&](std::u8string_view text) {
      return text[2 * letter] == lead && text[2 * letter + 1] == trail;
    };
    if (isIn(kCapitals)) return Key{usage::Letter(kKeysWithAltGr[letter]), kRightAlt | kLeftShift};
    if (isIn(kSmallLetters)) return Key{usage::Letter(kKeysWithAltGr[letter]), kRightAlt};
  }
  return std::nullopt;
}

}  // namespace kestro::output
