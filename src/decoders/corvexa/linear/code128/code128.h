// The Code 128 family: Code 128, GS1-128, ISBT 128, the rows of Codablock F, and menu symbols.
#pragma once

namespace kestro {

struct CorvexaContext;

// Reads ctx.linear.span into the result.
bool CvxDecodeCode128(CorvexaContext& ctx);

// For a reader that found the characters in its own way: makes the result of the start, data and check characters in
// the codeword store. What needs the edge list (calibration points, ISBT 128 pairs) is left out.
bool CvxCode128FromCodewords(CorvexaContext& ctx);

}  // namespace kestro
