// Reading the codewords that are missing between those already found. The size must be known.
#pragma once

#include "decoders/corvexa/stacked/pdf417/matrix.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

// Between the indicators already read, and then beyond them.
void CvxPdf417FillIndicatorColumn(CorvexaContext& ctx, Side side);

// Inwards from both indicators, as far as anything can be read.
void FillRowGaps(CorvexaContext& ctx, int row);

void FillColumnGaps(CorvexaContext& ctx, int column);

}  // namespace kestro::cvx_pdf417
