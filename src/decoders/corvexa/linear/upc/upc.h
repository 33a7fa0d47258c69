// UPC-A, UPC-E, EAN-13 and EAN-8 with their add-ons.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/linear/upc/digit.h"

namespace kestro {

// The halves of a UPC-A or EAN-13 as they lie along the line, each from its outer guard inwards. They may come from
// different lines.
using CvxUpcHalfStore = std::array<std::optional<CvxUpcDigits>, 2>;

// Looks for a half of a UPC-A or EAN-13 that ends at an even entry of the current edge list.
void CvxUpcHalves(CorvexaContext& ctx, int entry);

// Each reads ctx.linear.span into the result.
bool CvxDecodeUpcA(CorvexaContext& ctx);  // or EAN-13; both halves at once
bool CvxDecodeUpcE(CorvexaContext& ctx);
bool CvxDecodeEan8(CorvexaContext& ctx);

}  // namespace kestro
