// MicroPDF417 and the composite components CC-A and CC-B, collected row by row.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// For one edge list, in this order.
void CvxMicroPdfRowsClear(CorvexaContext& ctx);
void CvxMicroPdfRowAt(CorvexaContext& ctx, int entry);
bool CvxMicroPdfAssemble(CorvexaContext& ctx);  // whether the line held a row
bool CvxDecodeCompositeAB(CorvexaContext& ctx);

// The first three in one, for the current edge list.
void CvxMicroPdfScanLine(CorvexaContext& ctx);

// Forgets the rows collected so far.
void CvxMicroPdfReset(CorvexaContext& ctx);
void CvxMicroPdfAge(CorvexaContext& ctx);  // once per scan line

// Of the size that the rows seen so far point to.
std::optional<int> CvxMicroPdfChosenRows(const CorvexaContext& ctx);

struct CvxMicroPdfOutline {
  Quad corners{};  // whole pixels
  int rows = 0;
};

// Where a failed decode estimated the symbol to be. Each estimate is handed out once.
std::optional<CvxMicroPdfOutline> CvxMicroPdfTakeOutline(CorvexaContext& ctx);

}  // namespace kestro
