// Code 93 and its extended variant.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeCode93(CorvexaContext& ctx);

}  // namespace kestro
