// The packet builder's private copy of a record, which the edits shape before header and trailer go around it.
#pragma once

#include "base/bytes.h"
#include "frontend/decode_result.h"
#include "frontend/symbology_id_char.h"
#include "settings/profile.h"

namespace kestro::output {

// What follows a UPC/EAN symbol. The values are what each adds to the symbol's SymbologyIdChar.
enum class AddOn : uint8_t {
  None = 0,
  TwoDigits = id_char::kWithAddOn2,
  FiveDigits = id_char::kWithAddOn5,
  LinkedPart = id_char::kWithLinkedPart,
};

enum class UpcEanType { UpcA, UpcE, Ean8, Ean13 };

// Its buffers grow, so an edit that lengthens the data never cuts it.
struct EditedResult {
  explicit EditedResult(const DecodeResult& result);

  const DecodeResult& source;
  uint32_t modifiers;
  Bytes data;  // of a long QR Code: data and extraData in one
  Bytes partData;
  uint8_t idChar;  // the SymbologyIdChar, as the edits leave it
  AddOn addOn;
  bool suppressAffixes = false;

  SymbologyCode Code() const { return source.symbologyCode; }
  bool Is(SymbologyCode code) const { return source.Is(code); }
  bool Has(uint32_t modifierFlags) const { return (modifiers & modifierFlags) != 0; }
  bool IsGs1128() const { return Is(SymbologyCode::Code128) && Has(modifier::kGs1); }
  std::string_view Text() const { return AsText(data); }
  size_t TotalLength() const { return data.size() + partData.size(); }
  uint8_t TotalLengthByte() const { return TotalLength() & 0xFF; }

  // Only meaningful for a UPC/EAN result.
  UpcEanType Type() const;
  // A UPC/EAN result that the identifiers label by its type, which one with an add-on is only if the settings say so.
  bool ShowsUpcEanType(const SettingsProfile& profile) const;
};

}  // namespace kestro::output
