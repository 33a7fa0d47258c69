/*
 * Builds the code identifiers of several other scanner styles, one function to a style. Most first
 * ask ShowsUpcEanType and pick a text by UPC/EAN type; everything else goes to a table of
 * symbologies with a fallback letter. A UPC/EAN result whose add-on hides its type therefore takes
 * the second path too. Some styles append the length as well.
 */
#include "output/packet/emulated_identifiers.h"

#include "output/packet/label_table.h"
#include "output/text_edits.h"
#include "settings/fields/linear.h"
#include "settings/fields/packet.h"
#include "settings/fields/upc_ean.h"

namespace kestro::output {
namespace {

using enum SymbologyCode;

// What most of the styles agree on.
constexpr UpcEanTexts kUsualUpcEan{.upcA = "A", .upcE = "E", .ean8 = "FF", .ean13 = "F"};

// Only the last two digits of the length are sent: 123 bytes are reported as 23.
Bytes LetterAndLength(std::string_view letter, size_t length) {
  Bytes identifier = ToBytes(letter);
  AppendNumber(identifier, length % 100, 2);
  return identifier;
}

// The zero stands in for a UPC-E number system that is not sent.
Bytes UsualUpcEanWithZero(const EditedResult& result, bool wantsZero) {
  return Join({kUsualUpcEan[result.Type()], result.Type() == UpcEanType::UpcE && wantsZero ? "0" : ""});
}

// These styles go by the SymbologyIdChar, and have only a NUL for one that includes an add-on.
Bytes CountedUpcEan(uint8_t idChar, std::string_view upcA) {
  const IdCharText letters[] = {{id_char::kUpcA, upcA},
                                {id_char::kUpcE, kUsualUpcEan.upcE},
                                {id_char::kEan8, kUsualUpcEan.ean8},
                                {id_char::kEan13, kUsualUpcEan.ean13}};
  // The explicit size 1 is needed: built from the bare literal, the view would end before the NUL
  // and be empty.
  return ToBytes(LookUp(letters, idChar, {"\0", 1}));
}

}  // namespace

Bytes SanyoIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  static constexpr UpcEanTexts kUpcEan{.upcA = "A", .upcE = "C", .ean8 = "B", .ean13 = "A"};
  static constexpr FamilyText kOthers[] = {{Codabar, "N"}, {Interleaved25, "I"}, {Code128, "K"}, {Code93, "L"}};

  if (result.ShowsUpcEanType(profile)) {
    // The 0 marks a UPC-A result at its full 12 characters; a shorter one gets a plain "A", the
    // same as EAN-13.
    const bool isWholeUpcA = result.idChar == id_char::kUpcA && result.TotalLengthByte() == 12;
    return Join({kUpcEan[result.Type()], isWholeUpcA ? "0" : ""});
  }
  // With this setting both symbologies are reported with "M", as those without a letter are. The
  // length follows either way.
  const bool unknownToHost = profile[kSanyoWithoutCode128And93] && (result.Is(Code128) || result.Is(Code93));
  // The length is cut to a byte before it is cut to two digits: 300 becomes 44 here, where
  // CountedIdentifier reports 00.
  return LetterAndLength(unknownToHost ? "M" : LookUp(kOthers, result.Code(), "M"), result.TotalLengthByte());
}

Bytes LowerCaseIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  static constexpr UpcEanTexts kUpcEan{.upcA = "c", .upcE = "d", .ean8 = "g", .ean13 = "h"};
  static constexpr FamilyText kOthers[] = {{Codabar, "a"}, {Interleaved25, "e"}, {Code93, "i"}, {Code128, "j"}};
  return ToBytes(result.ShowsUpcEanType(profile) ? kUpcEan[result.Type()] : LookUp(kOthers, result.Code(), "b"));
}

Bytes PunctuationIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  constexpr size_t kCode32Characters = 6;
  static constexpr FamilyText kOthers[] = {
      {Codabar, "%"}, {Interleaved25, "i"}, {Iata25, "i"},          {Straight25, "i"},      {Code128, "#"},
      {Code93, "&"},  {Msi, "@"},           {OtherLinear, "@"},     {Code11, "O"},          {Matrix25, "B"},
      {Telepen, "S"}, {DataBar, "R4"},      {DataBarLimited, "RL"}, {DataBarExpanded, "RX"}};

  // Goes by Is and not by ShowsUpcEanType, so in this style an add-on never hides the type.
  if (result.Is(UpcEan)) return ToBytes(kUsualUpcEan[result.Type()]);
  // Code 32 is recognized by its length alone: while the setting is on, any Code 39 result with
  // six bytes of data gets "A".
  if (result.Is(Code39) && profile[kCode32Enabled] && result.data.size() == kCode32Characters) return ToBytes("A");
  return ToBytes(LookUp(kOthers, result.Code(), "*"));
}

Bytes UpperCaseIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  static constexpr FamilyText kOthers[] = {
      {Code128, "K"}, {Code93, "L"}, {Interleaved25, "I"}, {Codabar, "N"}, {Matrix25, "G"}};
  return ToBytes(result.ShowsUpcEanType(profile) ? kUsualUpcEan[result.Type()] : LookUp(kOthers, result.Code(), "M"));
}

Bytes NumberedIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  // UpcEan is listed for results whose add-on hides the type; without the entry they would fall to
  // "B3".
  static constexpr FamilyText kOthers[] = {{UpcEan, "B1"}, {Code39, "B1"}, {None, "B1"}, {Interleaved25, "B2"}};
  if (result.ShowsUpcEanType(profile)) return UsualUpcEanWithZero(result, !profile[kUpcESendNumberSystem]);
  return ToBytes(LookUp(kOthers, result.Code(), "B3"));
}

Bytes CountedIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  if (result.ShowsUpcEanType(profile)) return CountedUpcEan(result.idChar, "F0");
  // Code 128 is the only symbology outside UPC/EAN with a letter of its own here, and it goes
  // without a length.
  if (result.Is(Code128)) return ToBytes(result.IsGs1128() ? "W" : "K");
  return LetterAndLength("M", result.TotalLength());
}

Bytes CountedIdentifierVariant(const SettingsProfile& profile, const EditedResult& result) {
  static constexpr IdCharText kOthers[] = {
      {id_char::kCodabar, "J"}, {id_char::kInterleaved25, "L"}, {id_char::kCode128, "I"}, {id_char::kCode93, "H"}};
  if (result.ShowsUpcEanType(profile)) return CountedUpcEan(result.idChar, kUsualUpcEan.upcA);
  // Searched by idChar and not by symbology, so an identifier that the edits have changed decides
  // here.
  const std::string_view letter = LookUp(kOthers, result.idChar, "");
  return letter.empty() ? LetterAndLength("M", result.TotalLength()) : ToBytes(letter);
}

// UPC-E becomes "E0" only if its number system is neither sent nor replaced by a letter; otherwise
// it is "E".
Bytes UpcEanHeaderLetters(const SettingsProfile& profile, const EditedResult& result) {
  if (!result.ShowsUpcEanType(profile)) return {};
  return UsualUpcEanWithZero(result, !profile[kUpcESendNumberSystem] && !profile[kUpcELetterReplacesNumberSystem]);
}

Bytes UpcEanTrailerLetters(const SettingsProfile& profile, const EditedResult& result) {
  if (!result.ShowsUpcEanType(profile)) return {};
  // One letter is enough behind the data, so the "FF" of EAN-8 shrinks to "F" and looks like
  // EAN-13.
  return ToBytes(kUsualUpcEan[result.Type()].substr(0, 1));
}

}  // namespace kestro::output
