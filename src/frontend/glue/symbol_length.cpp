/*
 * Judges a symbol's length in two rounds, and both must accept it. The first asks the profile's
 * list of fixed lengths and turns to the common fixed or minimum length only when the list doesn't
 * name the symbology; the second applies the limits that belong to the 2 of 5 codes. Setting
 * codes, symbols with a second part, retail symbols and those without an identifier character skip
 * both rounds.
 */
#include "frontend/glue/symbol_length.h"

#include <optional>

#include "frontend/symbology_id_char.h"
#include "settings/fields/linear.h"
#include "settings/fields/scan.h"
#include "settings/fields/symbol_rules.h"

namespace kestro {
namespace {

bool IsRetailSymbol(uint8_t character) { return id_char::IsUpcEan(character) || id_char::IsDataBar(character); }

// Nothing when the list does not name the symbology.
std::optional<bool> HasListedLength(const SettingsProfile& profile, uint8_t character, int length) {
  std::optional<bool> verdict;
  if (profile[kMultiCodeRules] != 0) return verdict;  // the bytes hold those rules instead
  for (int at = 0; at < kFixedLengthPairs.count; at += 2) {
    const int listedLength = profile[kFixedLengthPairs[at]];
    const int listedCharacter = profile[kFixedLengthPairs[at + 1]];
    // A zero in either half ends the list, so pairs behind a gap have no effect.
    if (listedLength == 0 || listedCharacter == 0) break;
    if (listedCharacter != character) continue;
    if (listedLength == length) return true;
    // A mismatch is provisional, as the list may name a symbology once for each length it allows.
    // With 8 and 12 listed, length 12 fails the first pair and passes the second, while length 10
    // leaves the loop with false.
    verdict = false;
  }
  return verdict;
}

bool MeetsCommonRules(const SettingsProfile& profile, uint8_t character, int length) {
  if (const auto verdict = HasListedLength(profile, character, length)) return *verdict;
  const int fixed = profile[kCommonFixedLength];
  return fixed != 0 ? length == fixed : length >= profile[kCommonMinLength];
}

// The 2 of 5 codes read short when the scan line leaves the symbol, so they have rules of their own.
bool MeetsOwnRules(const SettingsProfile& profile, uint8_t character, int length) {
  if (character == id_char::kInterleaved25) {
    // A zero first length selects the minimum length, and the second is then ignored. With 14 and
    // 8 both lengths pass; with 14 and 0 only 14 does.
    const int first = profile[kInterleaved25FixedLength1];
    const int second = profile[kInterleaved25FixedLength2];
    return first == 0 ? length >= profile[kInterleaved25MinLength]
                      : length == first || (second != 0 && length == second);
  }
  const int fixed = character == id_char::kStraight25 ? profile[kStraight25FixedLength] : 0;
  return fixed == 0 || length == fixed;
}

}  // namespace

bool CheckSymbolLength(const SettingsProfile& profile, SymbologyCode code, uint32_t modifiers, size_t length,
                       size_t partLength) {
  const bool carriesSettings = code == SymbologyCode::Code128 || code == SymbologyCode::Pdf417;
  // This has to come before the length rules, or a strict profile would refuse the very symbols
  // that change settings.
  if (carriesSettings && (modifiers & modifier::kSettingCode) != 0) return true;
  const auto id = SymbologyIdChar(code, modifiers, length);
  if (!id || id->twoParts || partLength != 0 || IsRetailSymbol(id->character)) return true;
  return MeetsCommonRules(profile, id->character, static_cast<int>(length)) &&
         MeetsOwnRules(profile, id->character, static_cast<int>(length));
}

}  // namespace kestro
