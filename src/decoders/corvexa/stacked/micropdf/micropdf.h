// MicroPDF417 and the composite components CC-A and CC-B, collected row by row.
#pragma once

namespace kestro {

struct CorvexaContext;

// For one edge list, in this order.
void CvxMicroPdfRowsClear(CorvexaContext& ctx);
void CvxMicroPdfRowAt(CorvexaContext& ctx, int entry);
bool CvxMicroPdfAssemble(CorvexaContext& ctx);  // whether the line held a row
bool CvxDecodeCompositeAB(CorvexaContext& ctx);

}  // namespace kestro
