// Telepen: ASCII or pairs of digits, as a stream of bits.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeTelepen(CorvexaContext& ctx);

}  // namespace kestro
