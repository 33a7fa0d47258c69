// Code 11, MSI, Plessey and Telepen.
#pragma once

namespace kestro {

struct CorvexaContext;

// Each reads ctx.linear.span into the result.
bool CvxDecodeCode11(CorvexaContext& ctx);
bool CvxDecodeMsi(CorvexaContext& ctx);
bool CvxDecodePlessey(CorvexaContext& ctx);
bool CvxDecodeTelepen(CorvexaContext& ctx);

}  // namespace kestro
