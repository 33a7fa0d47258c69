// The outline of a PDF417 symbol, from the places where its codewords were read.
#pragma once

#include "decoders/corvexa/stacked/pdf417/matrix.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::cvx_pdf417 {

// The first and the last cell of a row or a column that has been read.
struct Stretch {
  int first = 0;  // rows of a column, or columns of a row
  int last = 0;
  Segment firstCell;
  Segment lastCell;
  int cells = 0;  // present
};

std::optional<Stretch> StretchOfRow(const Matrix& matrix, int row);
std::optional<Stretch> StretchOfColumn(const Matrix& matrix, int column);

// Sets ctx.outline in whole pixels, clockwise from the start pattern's first row. False when there are no corners,
// or they are not fit to guide further lines.
bool CvxPdf417SymbolCorners(CorvexaContext& ctx, const SymbolSize& size);

}  // namespace kestro::cvx_pdf417
