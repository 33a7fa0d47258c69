// The 2 of 5 family.
#pragma once

namespace kestro {

struct CorvexaContext;

// Each reads ctx.linear.span into the result.
bool CvxDecodeI25(CorvexaContext& ctx);
bool CvxDecodeIata25(CorvexaContext& ctx);
bool CvxDecodeIndustrial25(CorvexaContext& ctx);
bool CvxDecodeMatrix25(CorvexaContext& ctx);

}  // namespace kestro
