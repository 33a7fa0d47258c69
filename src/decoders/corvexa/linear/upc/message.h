// From the checked digits of a UPC/EAN symbol to the result that the settings ask for.
#pragma once

#include "decoders/corvexa/linear/upc/digit.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro {

// What the search for an add-on needs to know of the symbol at ctx.linear.span.
struct CvxUpcMeasures {
  int lastDigitWidth = 0;
  CvxUpcInk ink;
};

using CvxEan13Digits = std::array<uint8_t, 13>;

// Adds the digit that the parity of the left half stands for. Nothing when there is none or the check digit is wrong.
std::optional<CvxEan13Digits> CvxCompleteEan13(ByteView left, unsigned leftParity, ByteView right);

// Each answers whether the settings let the symbol pass. Without measures no add-on is looked for.
bool CvxUpcFinish(CorvexaContext& ctx, const CvxEan13Digits& digits, std::optional<CvxUpcMeasures> measures);
bool CvxUpcFinishUpcE(CorvexaContext& ctx, const upc::UpcEDigits& digits, CvxUpcMeasures measures);
bool CvxUpcFinishEan8(CorvexaContext& ctx, ByteView digits, CvxUpcMeasures measures);

}  // namespace kestro
