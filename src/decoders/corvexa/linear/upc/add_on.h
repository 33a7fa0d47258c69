// The two- or five-digit symbol that may follow a UPC/EAN symbol.
#pragma once

#include "decoders/corvexa/linear/upc/digit.h"

namespace kestro {

struct CvxAddOnFind {
  StaticVector<uint8_t, 6> digits;  // none when no add-on was read
  bool cutOff = false;              // one seems to begin where the line ends

  // The gap before it included.
  int Elements() const { return digits.empty() ? 0 : 6 * digits.Count() + 2; }
};

// Looks beyond ctx.linear.span in the direction of reading. digitWidth: of the symbol's last digit.
CvxAddOnFind CvxAddOn(CorvexaContext& ctx, int digitWidth, CvxUpcInk ink);

}  // namespace kestro
