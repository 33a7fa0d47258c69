// The Code 128 family: Code 128, GS1-128, ISBT 128, the rows of Codablock F, and menu symbols.
#pragma once

namespace kestro {

struct CorvexaContext;
struct CvxSpan;
struct EdgeList;

// Reads ctx.linear.span into the result.
bool CvxDecodeCode128(CorvexaContext& ctx);

// For a reader that found the characters in its own way: makes the result of the start, data and check characters in
// the codeword store. What needs the edge list (calibration points, ISBT 128 pairs) is left to that reader.
bool CvxCode128FromCodewords(CorvexaContext& ctx);

// For the empty menu symbol in the result, whose elements lie between these edges in the span, in the direction of
// ctx.linear; the line is so long in the edges' unit.
void CvxNoteCalibrationPoints(CorvexaContext& ctx, const EdgeList& edges, CvxSpan span, int lineLength);

}  // namespace kestro
