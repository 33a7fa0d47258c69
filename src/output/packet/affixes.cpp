#include "output/packet/affixes.h"

#include <bit>

#include "output/packet/code_identifiers.h"
#include "output/packet/emulated_identifiers.h"
#include "output/text_edits.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/upc_ean.h"

namespace kestro::output {
namespace {

using ascii::kEtx;
using ascii::kStx;

constexpr uint8_t kDc1 = 0x11;
constexpr uint8_t kTerminalOpening[] = {kStx, '='};

struct IdentifierStyle {
  Field setting;
  Bytes (*format)(const SettingsProfile&, const EditedResult&);
};

Bytes DataBarIdentifier(const SettingsProfile& profile, const EditedResult& result) {
  return WantsDataBarIdentifier(profile, result) ? ToBytes("]e0") : Bytes();
}

// In the order in which they are written; DataBar's own identifier comes between the two lists.
constexpr IdentifierStyle kEarlyStyles[] = {{kUpcEanLettersInHeader, UpcEanHeaderLetters},
                                            {kSanyoIdentifier, SanyoIdentifier},
                                            {kLowerCaseIdentifier, LowerCaseIdentifier},
                                            {kPunctuationIdentifier, PunctuationIdentifier}};
constexpr IdentifierStyle kLateStyles[] = {{kAimIdentifier, AimIdentifier},
                                           {kUpperCaseIdentifier, UpperCaseIdentifier},
                                           {kCountedIdentifier, CountedIdentifier},
                                           {kNumberedIdentifier, NumberedIdentifier},
                                           {kCountedIdentifierVariant, CountedIdentifierVariant}};

void AppendIfSet(Bytes& bytes, uint8_t character) {
  if (character != 0) bytes.push_back(character);
}

bool IsUpcE(const EditedResult& result) { return result.Is(SymbologyCode::UpcEan) && result.Has(modifier::kUpcE); }

Bytes AffixText(const SettingsProfile& profile, ByteRange field) {
  Bytes text = ProfileText(profile, field);
  if (text.size() != 1) return text;
  return Bytes(std::max(profile[field[field.count - 1]], 1), text.front());
}

void AppendPrefixes(const SettingsProfile& profile, const EditedResult& result, Bytes& header) {
  if (profile[kShortTerminalFraming]) Append(header, kTerminalOpening);
  if (profile[kStxEtxFraming]) header.push_back(IsUpcE(result) ? 'C' : kStx);
  if (profile[kPrefix1Enabled]) AppendIfSet(header, profile[kPrefix1]);
  if (profile[kPrefix2Enabled]) AppendIfSet(header, profile[kPrefix2]);
  if (profile[kNamePrefix]) Append(header, "KALDERWICK");
  Append(header, AffixText(profile, kPrefixText));
  if (profile[kTerminalFraming]) Append(header, kTerminalOpening);
  if (profile[kUpcEanDollarPrefix] && result.Is(SymbologyCode::UpcEan)) header.push_back('$');
}

void AppendIdentifiers(const SettingsProfile& profile, const EditedResult& result, Bytes& header) {
  const auto appendSelected = [&](std::span<const IdentifierStyle> styles) {
    for (const IdentifierStyle& style : styles) {
      if (profile[style.setting]) Append(header, style.format(profile, result));
    }
  };
  appendSelected(kEarlyStyles);
  Append(header, DataBarIdentifier(profile, result));
  appendSelected(kLateStyles);
  if (!profile[kCodeIdInTrailer]) AppendIfSet(header, ConfiguredCodeId(profile, result));
  if (profile[kCouponCode] && result.IsGs1128()) Append(header, "]C1");
}

void AppendLineEnd(const SettingsProfile& profile, const EditedResult& result, Bytes& trailer) {
  if (WantsDataBarIdentifier(profile, result)) {
    Append(trailer, "\r\n");
  } else {
    if (profile[kSuffix1Enabled]) AppendIfSet(trailer, profile[kSuffix1]);
    if (profile[kSuffix2Enabled]) AppendIfSet(trailer, profile[kSuffix2]);
  }
  trailer.insert(trailer.end(), profile[kTerminatorCr] + std::popcount<unsigned>(profile[kExtraCrBits]), '\r');
  if (profile[kTerminatorLf]) trailer.push_back('\n');
}

}  // namespace

Bytes HeaderItems(const SettingsProfile& profile, const EditedResult& result) {
  Bytes header;
  AppendPrefixes(profile, result, header);
  AppendIdentifiers(profile, result, header);
  return header;
}

TrailerEnd AppendTrailerItems(const SettingsProfile& profile, const EditedResult& result, Bytes& trailer) {
  if (profile[kCodeIdInTrailer]) AppendIfSet(trailer, ConfiguredCodeId(profile, result));
  if (profile[kUpcEanLettersInTrailer]) Append(trailer, UpcEanTrailerLetters(profile, result));
  Append(trailer, AffixText(profile, kSuffixText));
  if (profile[kTerminatorTab]) trailer.push_back('\t');
  if (profile[kTerminalFraming]) {
    const uint8_t mark = profile[kTerminalFraming] & 1 ? kDc1 : 'S';
    Append(trailer, Bytes{mark, '<', kEtx, mark});
  }
  if (profile[kShortTerminalFraming]) {
    Append(trailer, Bytes{kDc1, '<', kEtx});
    return TrailerEnd::NoBlockCheck;
  }
  AppendLineEnd(profile, result, trailer);
  if (profile[kStxEtxFraming] && IsUpcE(result)) {
    trailer.push_back('\r');
    return TrailerEnd::Closed;
  }
  if (profile[kStxEtxFraming] || profile[kTerminatorEtx]) trailer.push_back(kEtx);
  return TrailerEnd::Open;
}

}  // namespace kestro::output
