// MSI, with its modulo 10 check digit.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeMsi(CorvexaContext& ctx);

}  // namespace kestro
