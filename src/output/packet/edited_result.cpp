/*
 * Sets up the editable copy of a decode result and classifies its UPC/EAN type and add-on. The
 * source is held by reference and must outlive the copy.
 */
#include "output/packet/edited_result.h"

#include "output/text_edits.h"
#include "settings/fields/packet.h"

namespace kestro::output {
namespace {

// The length of the part and its modifier have to agree. If they do not, partData is still kept,
// but it counts as no add-on.
AddOn AddOnOf(const DecodeResult& result) {
  if (!result.Is(SymbologyCode::UpcEan)) return AddOn::None;
  const size_t length = result.partData.size();
  if (length == 2 && result.Has(modifier::kAddOn2)) return AddOn::TwoDigits;
  if (length == 5 && result.Has(modifier::kAddOn5)) return AddOn::FiveDigits;
  if (length > 5 && result.Has(modifier::kLinkedPart)) return AddOn::LinkedPart;
  return AddOn::None;
}

}  // namespace

EditedResult::EditedResult(const DecodeResult& result)
    : source(result),
      modifiers(result.modifiers),
      data(ToBytes(result.data)),
      partData(ToBytes(result.partData)),
      idChar(SymbologyIdChar(result).value_or(SymbologyIdentifier{}).character),
      addOn(AddOnOf(result)) {
  Append(data, result.extraData);
}

// Reads the copy's modifiers, so edits to them change the type. EAN-13 is what remains when no
// other flag is set.
UpcEanType EditedResult::Type() const {
  if (Has(modifier::kUpcE)) return UpcEanType::UpcE;
  if (Has(modifier::kEan8)) return UpcEanType::Ean8;
  if (Has(modifier::kUpcA)) return UpcEanType::UpcA;
  return UpcEanType::Ean13;
}

bool EditedResult::ShowsUpcEanType(const SettingsProfile& profile) const {
  return Is(SymbologyCode::UpcEan) && (addOn == AddOn::None || profile[kAddOnKeepsIdentifier]);
}

}  // namespace kestro::output
