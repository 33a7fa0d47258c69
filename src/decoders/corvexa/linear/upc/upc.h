// UPC-A, UPC-E, EAN-13 and EAN-8 with their add-ons.
#pragma once

namespace kestro {

struct CorvexaContext;

// Looks for a half of a UPC-A or EAN-13 that ends at an even entry of the current edge list.
void CvxUpcHalves(CorvexaContext& ctx, int entry);

// Each reads ctx.linear.span into the result.
bool CvxDecodeUpcA(CorvexaContext& ctx);  // or EAN-13; both halves at once
bool CvxDecodeUpcE(CorvexaContext& ctx);
bool CvxDecodeEan8(CorvexaContext& ctx);

}  // namespace kestro
