// Code 39, Code 32 and Trioptic.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeCode39(CorvexaContext& ctx);

// Looks for a Trioptic symbol that ends at an even entry of the current edge list.
void CvxDecodeTrioptic(CorvexaContext& ctx, int entry);

}  // namespace kestro
