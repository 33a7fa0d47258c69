// The print-quality report of a PDF417 symbol or a CC-C component.
#pragma once

#include "decoders/corvexa/stacked/pdf417/compaction.h"
#include "decoders/symbology/pdf417/size.h"

namespace kestro::cvx_pdf417 {

// Of the symbol just corrected and outlined, if a report is wanted. Samples lines of its own.
void WriteReport(CorvexaContext& ctx, const pdf417::SymbolSize& size, Linkage linkage);

// Heights are in tenths of a module. MicroPDF417 and the composites are graded alike, by a bar of their own.
void GradeRowHeight(CorvexaContext& ctx, int height, int leastHeight);

}  // namespace kestro::cvx_pdf417
