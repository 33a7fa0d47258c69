/*
 * Works from coarse to fine on one outline and stops once a result is committed or the context is
 * stopped. The steps gather votes and cell positions in the matrix of the context, which is then
 * decoded. Lines across the outline and the grid walk come first. Once the size is known, gaps are
 * filled, corners fitted, and the better outline is swept, then rescanned row by row, then swept
 * densely.
 */
#include "decoders/corvexa/stacked/pdf417/area/area.h"

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/quad.h"
#include "decoders/corvexa/stacked/pdf417/area/gaps.h"
#include "decoders/corvexa/stacked/pdf417/area/grid_walk.h"
#include "decoders/corvexa/stacked/pdf417/area/sweep.h"
#include "decoders/corvexa/stacked/pdf417/corners.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"

namespace kestro::cvx_pdf417 {
namespace {

// One attempt at a symbol, by ever more laborious means.
class AreaReader {
 public:
  enum class Outcome { Ended, SizeChanged };

  explicit AreaReader(CorvexaContext& ctx) : ctx_(ctx), matrix_(ctx.pdf417.matrix), sweeper_(ctx) {}

  Outcome Read(Quad& quad, int lines) {
    matrix_.ClearCells();
    sweeper_.CvxPdf417SweepArea(quad, lines);
    if (!ctx_.menu.On(MenuTag::QualityReport)) WalkGrid(ctx_);  // the report grades what straight lines can read
    if (CommitEnds() || !LearnSize(quad, lines)) return Outcome::Ended;

    size_ = *matrix_.Size();
    FillGaps();
    if (DecodeEnds() || !FitCorners()) return Outcome::Ended;
    sweeper_.CvxPdf417SweepArea(WithQuietZones(ctx_.outline.corners), size_.rows);
    // The gaps and corners were worked out for size_, so another size makes them void. The next
    // attempt starts from the outline as LearnSize left it, because quad is a reference to the
    // caller's copy.
    if (matrix_.Size() != size_) return Outcome::SizeChanged;
    if (DecodeEnds()) return Outcome::Ended;

    for (int row = 0; row < size_.rows; ++row) RescanRow(row);
    if (!DecodeEnds() && FitCorners()) SweepDensely();
    return Outcome::Ended;
  }

 private:
  // Whatever the commit makes of a symbol that was read, there is nothing more to find here.
  bool CommitEnds() {
    if (!ctx_.result.Is(CvxState::Read)) return ctx_.Stopped();
    CvxCommitResult(ctx_);
    return true;
  }

  bool DecodeEnds() {
    CvxPdf417DecodeMatrix(ctx_);
    return CommitEnds();
  }

  // An unknown size compares unequal too, so corners are fitted only for the size with which the
  // gaps were filled.
  bool FitCorners() { return matrix_.Size() == size_ && CvxPdf417SymbolCorners(ctx_, size_); }

  // Pads a copy: the corners in the context stay as fitted, and repeated calls do not add up.
  Quad WithQuietZones(Quad quad) const {
    constexpr int kModules = 8;
    CvxQuadGrow(quad, kModules, size_.Modules(), kModules);
    return quad;
  }

  // The far side of an outline from one pattern is a guess, so it is tried higher and lower.
  bool LearnSize(Quad& quad, int lines) {
    constexpr int kShiftPercent = 20;
    const Quad given = quad;
    // Each shift starts from the given quad, so the second try lies 20 percent below it and not
    // back on it. If the size is known already, nothing is swept and the quad stays as it was.
    for (const int percent : {kShiftPercent, -kShiftPercent}) {
      if (matrix_.Size()) return true;
      quad = given;
      CvxSegmentExtend(quad[1], quad[2], percent, 100, -percent);
      sweeper_.CvxPdf417SweepArea(quad, lines);
    }
    return matrix_.Size().has_value();
  }

  // The order matters: rows are filled starting from indicator cells, and columns then bridge what
  // the rows have left between cells already found.
  void FillGaps() {
    for (const Side side : {Side::Left, Side::Right}) CvxPdf417FillIndicatorColumn(ctx_, side);
    for (int row = 0; row < matrix_.Rows(); ++row) FillRowGaps(ctx_, row);
    for (int column = 0; column < matrix_.Columns(); ++column) FillColumnGaps(ctx_, column);
  }

  // Along what has been read of an incomplete row, and a sixth of a row above and below.
  void RescanRow(int row) {
    const auto read = StretchOfRow(matrix_, row);
    // A full row has its data columns and both indicators, so 6 cells when there are 4 columns.
    if (!read || read->cells == size_.columns + 2) return;
    const auto [c0, c1, c2, c3] = WithQuietZones(ctx_.outline.corners);
    const CvxIntersection left = CvxIntersectLines(read->firstCell.start, read->lastCell.end, c0, c3);
    const CvxIntersection right = CvxIntersectLines(read->firstCell.start, read->lastCell.end, c1, c2);
    if (!left.found || !right.found) return;
    const Quad downToRow{c0, c1, right.point, left.point};
    const int parts = 3 * (row + 1);
    for (const int offset : {0, -1, 1}) CvxPdf417ScanLine(ctx_, LineAcross(downToRow, parts + offset, parts));
  }

  void SweepDensely() {
    constexpr int kSpacing = 5;  // pixels
    Quad quad = WithQuietZones(ctx_.outline.corners);
    CvxSegmentExtend(quad[0], quad[3], 1, size_.rows, 1);
    CvxSegmentExtend(quad[1], quad[2], 1, size_.rows, 1);
    // DecodeEnds stands before the test of the offset so that the last sweep is decoded as well.
    for (int offset = 0; !DecodeEnds() && offset < kSpacing; ++offset) sweeper_.SweepDensely(quad, offset, kSpacing);
  }

  CorvexaContext& ctx_;
  Matrix& matrix_;
  Sweeper sweeper_;
  SymbolSize size_;
};

}  // namespace
}  // namespace kestro::cvx_pdf417

namespace kestro {

void CvxPdf417ReadArea(CorvexaContext& ctx, Quad quad, int lines) {
  using cvx_pdf417::AreaReader;
  constexpr int kLeastLines = 16;
  constexpr int kAttempts = 2;
  const CvxRestore wholePixels(ctx.frame.fractionBits, 0);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (AreaReader(ctx).Read(quad, std::max(lines, kLeastLines)) == AreaReader::Outcome::Ended) return;
  }
}

}  // namespace kestro
