// The ISBN and price-line parser: "ISBN" with a ten- or thirteen-digit number as printed above a book's barcode, and
// the price line "C", four digits, a space, a currency sign, three to six digits and "E". Each line found is a result
// of its own. IntgOcrParseIsbnOrPrice and IntgOcrTryFreeIsbnLine (ocr.h) are its entries.
#pragma once

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// A stretch of the current row in reading positions.
struct IntgOcrSpan {
  int first = 0;
  int length = 0;
};

// 1 when the span is an ISBN line and was reported, else 0.
int IntgOcrCheckIsbn(IntgOcrContext& ctx, IntgOcrSpan span);
// 1 when the span is a price line and was reported, else 0.
int IntgOcrCheckPriceLine(IntgOcrContext& ctx, IntgOcrSpan span);
// Looks for an ISBN or a price line inside the current row: nonzero when one was reported.
int IntgOcrFindIsbnInLine(IntgOcrContext& ctx);

}  // namespace kestro
