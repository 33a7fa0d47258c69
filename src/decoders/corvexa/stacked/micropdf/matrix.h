// The row table read as a symbol of one particular size.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/stacked/micropdf/state.h"
#include "decoders/corvexa/stacked/pdf417/compaction.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro::cvx_micropdf {

struct Matrix {
  pdf417::MicroSize size;
  int columns = 0;
  // Null where no codeword has been seen.
  std::array<std::array<const MicroPdfSlot*, pdf417::kMostMicroColumns>, pdf417::kMostMicroRows> cells{};

  int DataWords() const { return size.rows * columns - size.checkWords; }
  // Where the symbol begins, in the modules of MicroColumnStart.
  int LeftEdge() const { return size.IsCcA() && columns == 3 ? pdf417::kAddressModules : 0; }
  int Modules() const { return pdf417::MicroWidth(columns) - LeftEdge(); }
};

// Generously large, for sweeping further lines over.
std::optional<CvxMicroPdfOutline> CvxMicroPdfOutlineEstimate(const Matrix& matrix);

// The symbol's own corners, clockwise from the top left one, in pixels.
std::optional<Quad> CvxMicroPdfOutlineFinal(const Matrix& matrix);

// Of the symbol just read, whose corners are in ctx.outline.
void CvxMicroPdfReport(CorvexaContext& ctx, const Matrix& matrix, cvx_pdf417::Linkage linkage);

}  // namespace kestro::cvx_micropdf
