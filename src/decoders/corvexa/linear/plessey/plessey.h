// Plessey: hexadecimal digits and an 8-bit cyclic check.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodePlessey(CorvexaContext& ctx);

}  // namespace kestro
