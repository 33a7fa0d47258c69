// Code 11, with one or two check digits.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeCode11(CorvexaContext& ctx);

}  // namespace kestro
