// Aztec Code, found by a square of its bull's eye.
#pragma once

namespace kestro {

struct CorvexaContext;

// ctx.probe holds the centre and two axes of four modules each, in eighths of a pixel, while ctx.frame has no
// fraction bits; v lies a quarter turn anticlockwise of u. The caller restores both. Each call starts without a
// previous symbol of a structured-append set. A read is committed.
void CvxDecodeAztec(CorvexaContext& ctx);

}  // namespace kestro
