// The two- and five-digit add-ons that may follow a UPC or EAN symbol.
#pragma once

#include "decoders/fastlinear/symbols/upc_digits.h"

namespace kestro::fld {

// Each symbology has its own four properties.
struct AddOnProperties {
  FldProperty twoDigits;
  FldProperty fiveDigits;
  FldProperty required;
  FldProperty separator;
};

struct AddOn {
  StaticVector<uint8_t, 6> digits;  // empty when the symbol stands alone
  int elements = 0;                 // the gap before it included
};

// beyond: what follows the symbol. Nothing when the symbol must not be reported: a required add-on is missing, or
// there seems to be one that this line cannot read.
std::optional<AddOn> FindAddOn(const Elements& beyond, int digitWidth, const UpcDigitReader& reader,
                               const AddOnProperties& properties, const Settings& settings);

}  // namespace kestro::fld
