/*
 * Fills holes in the matrix by predicting where a codeword must lie from cells that were already
 * read. Indicator columns are walked a pixel at a time, since each indicator tells its own row;
 * data cells are reached by steps of a codeword's width along a row, or of an even share of the
 * gap down a column. What is found goes into the matrix, where later passes start from it.
 */
#include "decoders/corvexa/stacked/pdf417/area/gaps.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/stacked/pdf417/area/cell_reader.h"
#include "decoders/corvexa/stacked/pdf417/corners.h"

namespace kestro::cvx_pdf417 {
namespace {

// Missing rows of a column, between two that were read.
struct Gap {
  int above;
  int below;
  WalkerPair pair;  // from the one to the other

  int Rows() const { return below - above; }
  int Steps() const { return pair.start.steps; }
};

// Cells in rows 2 and 5 with none between them give above 2, below 5 and Rows() 3, with rows 3 and
// 4 missing. Rows before the first cell or after the last are no gap. Callers go on from below, so
// a gap that could not be filled is not met again in the same pass.
std::optional<Gap> NextGap(const Matrix& matrix, int column, int fromRow) {
  std::optional<int> above;
  for (int row = fromRow; row < matrix.Rows(); ++row) {
    const auto cell = matrix.Cell({row, column});
    if (!cell) continue;
    if (above && row > *above + 1) return Gap{*above, row, WalkerPair::Between(*matrix.Cell({*above, column}), *cell)};
    above = row;
  }
  return std::nullopt;
}

// Reads an indicator column pixel by pixel, from one row towards another.
class IndicatorWalk {
 public:
  IndicatorWalk(CorvexaContext& ctx, Side side, WalkerPair pair, int fromRow, int toRow)
      : ctx_(ctx), side_(side), pair_(pair), reached_(fromRow), goal_(toRow) {}

  int Steps() const { return steps_; }
  Segment Where() const { return pair_.Where(); }

  Codeword ReadNext() {
    Step();
    // Only this copy is moved onto the edges. The pair keeps to its planned path, so a wrong edge
    // cannot pull the walk aside.
    Segment snapped = pair_.Where();
    const Codeword indicator = CvxPdf417ReadBetween(ctx_, snapped);
    const int row = CvxPdf417RowOfIndicator(indicator);
    Matrix& matrix = ctx_.pdf417.matrix;
    // Rows may only advance towards the goal: on a walk from 3 to 8, once 5 was accepted, a 4 is
    // refused. Taking the smaller and larger of the two lets the same test serve walks up and
    // down.
    if (row >= std::min(reached_, goal_) && row <= std::max(reached_, goal_) &&
        matrix.VoteIndicator(side_, indicator)) {
      matrix.SetCell({row, matrix.IndicatorColumn(side_)}, pair_.Where());
      reached_ = row;
      Step();
    }
    return indicator;
  }

 private:
  void Step() {
    pair_.Walk(1);
    ++steps_;
  }

  CorvexaContext& ctx_;
  Side side_;
  WalkerPair pair_;
  int reached_;
  int goal_;
  int steps_ = 0;
};

// From the outermost indicator on, away from `behind`.
void ExtendIndicators(CorvexaContext& ctx, Side side, Segment from, Segment behind, int fromRow, int endRow) {
  constexpr int kMaxMisses = 12;
  // The mirror image of `behind`, which only gives the direction: from 50 with 200 behind, the
  // walk heads for -100. It ends at the last row sought, at the border, or after 12 unreadable
  // places in succession.
  const Segment ahead{from.start * 2 - behind.start, from.end * 2 - behind.end};
  IndicatorWalk walk(ctx, side, WalkerPair::Between(from, ahead), fromRow, endRow);
  const auto inImage = [&](Segment at) {
    return CvxInImageMargin(ctx, at.start, 1) && CvxInImageMargin(ctx, at.end, 1);
  };
  for (int misses = 0; misses < kMaxMisses && inImage(walk.Where());) {
    const Codeword read = walk.ReadNext();
    if (read.Readable() && CvxPdf417RowOfIndicator(read) == endRow) return;
    misses = read == kUnreadable ? misses + 1 : 0;
  }
}

// Answers the column at which it stopped.
int FillRowFrom(CorvexaContext& ctx, int row, Side side, int endColumn) {
  const Matrix& matrix = ctx.pdf417.matrix;
  const int direction = side == Side::Left ? 1 : -1;
  Place place{row, matrix.IndicatorColumn(side)};
  std::optional<Segment> previous = matrix.Cell(place);
  if (!previous) return place.column;
  for (place.column += direction; (endColumn - place.column) * direction > 0; place.column += direction) {
    // Codewords are equally wide, so the next one is the previous moved by its own width: 100 to
    // 134 leads to 134 to 168 from the left, or 66 to 100 from the right.
    const Segment predicted = *previous + previous->Vector() * direction;
    if (!matrix.Cell(place) && CvxPdf417ReadCell(ctx, place, predicted) == kUnreadable) break;
    // A codeword of another row stores no cell, but shows that the symbol goes on, so the walk
    // continues from the prediction.
    previous = matrix.Cell(place).value_or(predicted);
  }
  return place.column;
}

}  // namespace

void CvxPdf417FillIndicatorColumn(CorvexaContext& ctx, Side side) {
  const Matrix& matrix = ctx.pdf417.matrix;
  const int column = matrix.IndicatorColumn(side);
  auto gap = NextGap(matrix, column, 0);
  if (!gap) return;
  for (; gap; gap = NextGap(matrix, column, gap->below)) {
    // With fewer pixels than rows, several rows would share a pixel, so the column is given up.
    if (gap->Steps() < gap->Rows()) return;
    for (IndicatorWalk walk(ctx, side, gap->pair, gap->above, gap->below); walk.Steps() < gap->Steps();)
      walk.ReadNext();
  }
  const auto known = StretchOfColumn(matrix, column);
  if (!known) return;
  ExtendIndicators(ctx, side, known->firstCell, known->lastCell, known->first, 0);
  ExtendIndicators(ctx, side, known->lastCell, known->firstCell, known->last, matrix.Rows() - 1);
}

void FillRowGaps(CorvexaContext& ctx, int row) {
  // The pass from the right ends before the column where the left one stopped: if that was 3 of
  // 10, it tries 9 down to 4. Without a left indicator, it may run through all the data columns.
  const int reached = FillRowFrom(ctx, row, Side::Left, ctx.pdf417.matrix.Columns());
  FillRowFrom(ctx, row, Side::Right, reached);
}

void FillColumnGaps(CorvexaContext& ctx, int column) {
  const Matrix& matrix = ctx.pdf417.matrix;
  for (auto gap = NextGap(matrix, column, 0); gap; gap = NextGap(matrix, column, gap->below)) {
    if (gap->Steps() < gap->Rows()) return;
    for (int row = gap->above + 1; row < gap->below; ++row) {
      // Each missing row lies one mean pitch further down: 31 steps over 3 rows give 10, so the
      // two missing rows are tried at 10 and 20.
      gap->pair.Walk(CvxDivRound(gap->Steps(), gap->Rows()));
      CvxPdf417ReadCell(ctx, {row, column}, gap->pair.Where());
    }
  }
}

}  // namespace kestro::cvx_pdf417
