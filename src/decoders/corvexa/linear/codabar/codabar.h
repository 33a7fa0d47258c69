// Codabar, with the concatenation of neighbouring symbols.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeCodabar(CorvexaContext& ctx);

}  // namespace kestro
