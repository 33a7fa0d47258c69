/*
 * Spreads through a symbol from one row indicator, in quarter pixels. It first walks along that
 * indicator's row to measure the width of a codeword, then up and down the indicator column to
 * settle the size and the pitch of the rows. What was read on these walks seeds a grid of cells,
 * and rounds of filling then read each empty cell from a neighbour already located. The matrix
 * collects the votes and is decoded after each round; positions are stored there in whole pixels.
 */
#include "decoders/corvexa/stacked/pdf417/area/grid_walk.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/stacked/pdf417/area/cell_reader.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"
#include "decoders/corvexa/stacked/pdf417/row.h"

namespace kestro::cvx_pdf417 {
namespace {

constexpr int kQuarterPixels = 2;  // fraction bits

// Where the indicator of each row lies, as the mean of all its reads.
class IndicatorColumn {
 public:
  void Add(int row, Segment where) {
    if (row >= kMaxRows) return;
    Entry& entry = entries_[row];
    entry = {{entry.sum.start + where.start, entry.sum.end + where.end}, entry.reads + 1};
  }

  // A single read at the end of a run has only grazed its row.
  std::optional<Segment> Mean(int row) const {
    const int reads = Reads(row);
    // With reads in rows 7, 8 and 9 but none in row 10, a single read of row 9 is dropped. Row 0
    // also needs more than one, since no row lies above it.
    if (reads == 0 || (reads == 1 && (Reads(row - 1) == 0 || Reads(row + 1) == 0))) return std::nullopt;
    return Segment{CvxPointDivRound(entries_[row].sum.start, reads), CvxPointDivRound(entries_[row].sum.end, reads)};
  }

 private:
  struct Entry {
    Segment sum;
    int reads = 0;
  };

  int Reads(int row) const { return row >= 0 && row < kMaxRows ? entries_[row].reads : 0; }

  std::array<Entry, kMaxRows> entries_;
};

class GridWalk {
 public:
  GridWalk(CorvexaContext& ctx, Side side)
      : ctx_(ctx), matrix_(ctx.pdf417.matrix), side_(side), inwards_(side == Side::Left ? 1 : -1) {}

  void Run(Segment indicator) {
    if (!RereadIndicator(indicator)) return;
    const bool crossed = WalkRow();
    WalkIndicators();
    if (!matrix_.Size()) return;
    size_ = *matrix_.Size();
    // A walk that reached the opposite pattern has collected every data column and the far
    // indicator, so 5 codewords for 4 columns. Another count contradicts the voted size, and the
    // walk is given up before any cell is seeded.
    if (crossed && row_.Count() != size_.columns + 1) return;

    SeedIndicators();
    if (crossed) SeedRow();
    // Each round that gains fills at least one empty cell and none is emptied again, so the rounds
    // must come to an end.
    while (FillRound() && !Decoded() && SizeHolds() && !ctx_.Stopped()) {
    }
    // For a symbol not decoded here, the indicators found give the later filling of gaps more
    // places to start from.
    if (!Decoded() && SizeHolds()) KeepIndicators();
  }

 private:
  struct Cell {
    std::optional<Segment> where;
    uint8_t triedFrom = 0;  // a bit for each neighbour
  };

  bool Decoded() const { return ctx_.result.Is(CvxState::Read); }
  // Votes can change the size at any time. The cells are laid out by size_, so the walk ends when
  // the two differ.
  bool SizeHolds() const { return matrix_.Size() == size_; }

  bool Contains(Place place) const {
    return place.row >= 0 && place.row < size_.rows && place.column >= -1 && place.column <= size_.columns;
  }
  // Each row has two more cells than data columns. With 4 columns, row 2 runs from index 12, its
  // left indicator at column -1, to 17, its right one at column 4. The place must satisfy
  // Contains.
  Cell& At(Place place) { return cells_[place.row * (size_.columns + 2) + place.column + 1]; }

  bool RereadIndicator(Segment where) {
    step_ = where.Vector();
    // Later pairs are copies of this one moved elsewhere, so its heading down the symbol serves
    // the whole walk.
    origin_ = WalkerPair::Across(where);
    const Codeword indicator = CvxPdf417ReadPairShifted(ctx_, origin_, {});
    if (!indicator.Readable()) return false;
    matrix_.VoteIndicator(side_, indicator);
    firstRow_ = CvxPdf417RowOfIndicator(indicator);
    indicators_.Add(firstRow_, origin_.Where());
    return true;
  }

  // Measures the width of a codeword on the way, and answers whether it came to the opposite pattern.
  bool WalkRow() {
    const int cluster = firstRow_ % kClusters;
    const Segment indicator = origin_.Where();
    for (WalkerPair pair = origin_;;) {
      const Codeword codeword = CvxPdf417ReadNextInRow(ctx_, pair, step_ * inwards_, cluster);
      if (codeword.cluster != cluster || row_.Full()) return codeword == (side_ == Side::Left ? kStop : kStart);
      const Segment read = pair.Where();
      // The distance from the outer end of the indicator to the far end of this codeword spans
      // both of them and all between. For the first codeword, an indicator starting at 100 and a
      // read ending at 168 give 68 / 2 = 34. Dividing the whole distance evens out errors at
      // single edges.
      step_ = CvxPointDivRound(side_ == Side::Left ? read.end - indicator.start : indicator.end - read.start,
                               row_.Count() + 2);
      // The pair is centred on the read with the mean width, so a badly placed edge does not
      // spread to the next codeword.
      const CvxPoint start = read.Middle() - step_ / 2;
      pair.MoveTo({start, start + step_});
      row_.Push({codeword, pair.Where()});
    }
  }

  // Up and down, until the size is known and there are enough rows to measure their pitch.
  void WalkIndicators() {
    constexpr int kEnoughRows = 4;
    constexpr int kMaxFruitlessRounds = 4;
    constexpr int kMaxRowJump = 2;
    const auto extend = [&](WalkerPair& pair, int& reached, int direction) {
      const Codeword indicator = CvxPdf417ReadPair(ctx_, pair);
      // Repeats of a row and steps of up to two rows are accepted. Going up from row 10, row 9
      // gives 1 and passes, while 11 gives -1 and 7 gives 3, and both are refused as misreads.
      const int jump = (CvxPdf417RowOfIndicator(indicator) - reached) * direction;
      if (!indicator.Readable() || jump < 0 || jump > kMaxRowJump) return false;
      reached += jump * direction;
      indicators_.Add(reached, pair.Where());
      matrix_.VoteIndicator(side_, indicator);
      return true;
    };
    WalkerPair upper = origin_;
    WalkerPair lower = origin_;
    int top = firstRow_;
    int bottom = firstRow_;
    // A pair that has left the image is read at its border, perhaps for ever.
    int roundsLeft = (std::max(ctx_.width, ctx_.height) << kQuarterPixels) / kRetrySteps;
    // Stops after four successive rounds in which neither pair read an acceptable indicator. For
    // an image 800 pixels wide and less high, there are at most 3200 / 5 = 640 rounds.
    for (int fruitless = 0; fruitless < kMaxFruitlessRounds && roundsLeft-- > 0;) {
      if (bottom - top >= kEnoughRows && matrix_.Size()) return;
      // The upper pair reads before it walks and the lower one after, so the starting place is not
      // read twice.
      const bool above = extend(upper, top, -1);
      upper.Walk(-kRetrySteps);
      lower.Walk(kRetrySteps);
      const bool below = extend(lower, bottom, 1);
      fruitless = above || below ? 0 : fruitless + 1;
    }
  }

  // Also measures the pitch of the rows.
  void SeedIndicators() {
    constexpr int kUsualRowHeight = 3;  // modules
    // A first estimate, which stays if fewer than two rows have a mean: with codewords 340 units
    // wide, a row is taken to be 340 * 3 / 17 = 60 high.
    rowStep_ = CvxPointScale(CvxPointPerp(step_), kUsualRowHeight, kCodewordModules);
    const int column = matrix_.IndicatorColumn(side_);
    std::optional<int> top;
    for (int row = 0; row < size_.rows; ++row) {
      const auto where = indicators_.Mean(row);
      if (!where) continue;
      At({row, column}).where = where;
      // Measured from the topmost row each time, so the widest span has the last word: rows 3 and
      // 8 that lie 300 apart give a pitch of 60.
      if (top) rowStep_ = CvxPointDivRound(where->start - At({*top, column}).where->start, row - *top);
      top = top.value_or(row);
    }
  }

  void SeedRow() {
    Place place{firstRow_, matrix_.IndicatorColumn(side_)};
    for (const Sighting& word : row_) {
      place.column += inwards_;
      // The first row was read before the size was known and may lie outside it.
      if (Contains(place)) CvxPdf417StoreCell(place, word);
    }
  }

  void CvxPdf417StoreCell(Place place, const Sighting& word) {
    // The place is kept even if the vote below is refused, so that neighbours can still be reached
    // from it.
    At(place).where = word.where;
    if (place.column < 0 || place.column == size_.columns) {
      // This vote may alter the size, which is why a data codeword is voted only while the size
      // holds.
      matrix_.VoteIndicator(place.column < 0 ? Side::Left : Side::Right, word.codeword);
    } else if (SizeHolds() && matrix_.CvxPdf417VoteSlot(place, word.codeword.value)) {
      matrix_.SetCell(place, word.where >> kQuarterPixels);
      matrix_.SetCentre(place, word.where.Middle() >> kQuarterPixels);
    }
  }

  bool CvxPdf417FillFromNeighbours(Place place) {
    constexpr Place kMoves[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};  // from the neighbour to the cell
    Cell& cell = At(place);
    const int cluster = place.row % kClusters;
    for (size_t i = 0; i < std::size(kMoves) && !cell.where; ++i) {
      const Place move = kMoves[i];
      const Place neighbour{place.row - move.row, place.column - move.column};
      // A neighbour not yet located leaves its bit unset and can be used in a later round. One
      // that was tried is not used again for this cell, so a failed read is not repeated.
      if ((cell.triedFrom >> i & 1) != 0 || !Contains(neighbour) || !At(neighbour).where) continue;
      cell.triedFrom |= 1 << i;
      WalkerPair pair = origin_;
      pair.MoveTo(*At(neighbour).where);
      // The number of tries follows the pitch of the rows, so that the search in low rows does not
      // stray far: a pitch of 15 allows 3 tries, while 60 would allow 12 but is cut to 5 by the
      // reader.
      const Codeword codeword = CvxPdf417ReadPairCluster(ctx_, pair, step_ * move.column + rowStep_ * move.row,
                                                         CvxHeading::Of(rowStep_).Major() / kRetrySteps, cluster);
      if (codeword.cluster != cluster) continue;
      CvxPdf417StoreCell(place, {codeword, pair.Where()});
      return true;
    }
    return false;
  }

  // A row is filled towards the indicator, so that its cells come from above or below rather than from a chain of
  // guesses along it.
  bool FillRow(int row) {
    bool gained = false;
    for (Place place{row, side_ == Side::Left ? size_.columns : -1}; Contains(place); place.column -= inwards_) {
      gained |= CvxPdf417FillFromNeighbours(place);
    }
    return gained;
  }

  bool FillRound() {
    bool gained = false;
    // Going down, a cell just found can serve the row below in the same pass; going up does the
    // same for the rows above.
    for (int row = 0; row < size_.rows; ++row) gained |= FillRow(row);
    for (int row = size_.rows; row-- > 0;) gained |= FillRow(row);
    // Decoding works in whole pixels, so the quarter pixels of the walk are suspended until the
    // end of the round.
    const CvxRestore wholePixels(ctx_.frame.fractionBits, 0);
    matrix_.progress.aimed = true;
    CvxPdf417DecodeMatrix(ctx_);
    return gained;
  }

  void KeepIndicators() {
    for (int row = 0; row < size_.rows; ++row) {
      for (const Place place : {Place{row, -1}, Place{row, size_.columns}}) {
        if (At(place).where) matrix_.SetCell(place, *At(place).where >> kQuarterPixels);
      }
    }
  }

  CorvexaContext& ctx_;
  Matrix& matrix_;
  Side side_;  // of the indicator that the walk sets out from
  int inwards_;
  WalkerPair origin_;
  int firstRow_ = 0;
  CvxPoint step_;     // from a codeword to the one on its right
  CvxPoint rowStep_;  // to the one below
  StaticVector<Sighting, kMaxColumns + 1> row_;
  IndicatorColumn indicators_;
  SymbolSize size_;
  std::array<Cell, kMaxCells> cells_;
};

}  // namespace

void WalkGrid(CorvexaContext& ctx) {
  const Matrix& matrix = ctx.pdf417.matrix;
  const CvxRestore quarterPixels(ctx.frame.fractionBits, kQuarterPixels);
  for (int row = 0; row < kMaxRows; ++row) {
    for (const Side side : {Side::Left, Side::Right}) {
      const auto indicator = matrix.Cell({row, matrix.IndicatorColumn(side)});
      // Only one walk is made, from the first indicator found, with the left one preferred within
      // a row. Cells are held in whole pixels, hence the shift.
      if (indicator) return GridWalk(ctx, side).Run(*indicator << kQuarterPixels);
    }
  }
}

}  // namespace kestro::cvx_pdf417
