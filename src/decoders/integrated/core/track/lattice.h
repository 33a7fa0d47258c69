// The tracker lattice: the columns are a linear symbol's character positions and the rows parallel lines across its
// height. From one seed cell the walk reads the neighbours (the same character above and below, the next character
// left and right) in the order of a priority that the symbology sets, so that a damaged row or a smudged character
// is read from other rows. Each column is then decided by vote, and the agreement between rows scores the read.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

struct IntgDecodeContext;

// Neighbours of a cell, in the order the walk tries them.
enum IntgNeighbour : int { kIntgRowAbove = 0, kIntgRowBelow = 1, kIntgNextColumn = 2, kIntgPreviousColumn = 3 };

void IntgTrackerResetLattice(IntgScanTracker& t);
// The same, giving every cell it resets also this value, in the one pass over the cells; the number of cells it
// reset from the first (0 when the lattice does not fit its buffers).
size_t IntgTrackerResetLattice(IntgScanTracker& t, int32_t cellValue);
// The row step from the candidate quadrilateral's first side, or across the scan segment.
void IntgTrackerInitStep(IntgScanTracker& t);
// Records the tracker's reading in a cell and queues it; answers the cell callback's result.
int IntgTrackerRecordCell(IntgScanTracker& t, int row, int col, int fromRow, int fromCol);
int IntgTrackerReloadCell(IntgScanTracker& t, int row, int col);
void IntgTrackerDecodeLattice(IntgScanTracker& t);
// Places the tracker line for neighbour k of cell (row, col).
void IntgTrackerCellToLine(int k, int row, int col, IntgScanTracker& t);
// The shorter of two row steps replaces the other, unless a is more than twice as long.
void IntgKeepShorterStep(IntgLineF& a, IntgLineF& b);
void IntgTrackerFromCell(IntgScanTracker& t, const IntgTrackCell& cell);

// The winner's votes, written into the column's result cell; 0 for an empty column, -1 when not exactly one value
// carries marked cells.
int IntgLatticeEvalColumn(IntgScanTracker& t, int col);
// The best index, or -1 when the runner-up's score exceeds limits[best score] (or there is nothing).
int IntgBestIndexWithMargin(std::span<const int32_t> scores, std::span<const int8_t> limits);
// The margins of a column vote over up to kRows rows: below leastHits votes no value wins, and the runner-up must
// trail the winner by at least leastHits votes.
template <size_t kRows>
constexpr std::array<int8_t, kRows + 1> IntgColumnVoteLimits(int leastHits) {
  std::array<int8_t, kRows + 1> limits{};
  for (size_t b = 0; b <= kRows; ++b) {
    const int votes = static_cast<int>(b);
    limits[b] = static_cast<int8_t>(votes < leastHits ? -1 : votes - leastHits);
  }
  return limits;
}

// The value that the most of the first kRows rows read at column col, with the line of the first row that read it;
// nothing when no value wins by the margins of limits. Cells never visited and border cells do not vote.
struct IntgColumnVote {
  int32_t value = 0;
  IntgLineF line;
};
template <size_t kRows>
std::optional<IntgColumnVote> IntgVoteColumn(const IntgTrackLattice& lattice, int col, std::span<const int8_t> limits) {
  std::array<int32_t, kRows> values{};
  std::array<int32_t, kRows> scores{};
  std::array<const IntgTrackCell*, kRows> firstCells{};
  size_t distinct = 0;
  for (size_t row = 0; row < kRows; ++row) {
    const IntgTrackCell& cell = lattice.At(static_cast<int>(row), col);
    if (cell.state == kIntgCellUnvisited || cell.state == kIntgCellBorder) continue;
    const auto seen =
        static_cast<size_t>(std::find(values.begin(), values.begin() + distinct, cell.value) - values.begin());
    if (seen == distinct) {
      values[distinct] = cell.value;
      firstCells[distinct++] = &cell;
    }
    ++scores[seen];
  }
  const int best = IntgBestIndexWithMargin(std::span(scores).first(distinct), limits);
  if (best < 0) return std::nullopt;
  return IntgColumnVote{values[static_cast<size_t>(best)], firstCells[static_cast<size_t>(best)]->line};
}

// Fewer than 3 cells read in all inner columns together.
bool IntgLatticeFewMisses(const IntgScanTracker& t);
// Per cent of agreement from the first-level and later-level agreeing counts a and b of n columns of up to
// rowsMeasure rows, with the worst column averaged in when withWorst.
int IntgAgreementPercent(std::span<const int32_t> a, std::span<const int32_t> b, int rowsMeasure, bool withWorst);
int IntgLatticeAgreement(int col0, int col1, std::span<const IntgTrackCell> cells, int rows, int stride, bool withWorst,
                         int minRows);

using IntgLineComparator = bool (*)(const IntgTrackCell& cell, const IntgLineF& line);
// Whether line's start lies ahead of (behind) the cell's start along the start's row step, judged on the step's larger
// axis (y when both are equal); the B pair judges the ends.
bool IntgPointAheadOnAxisA(const IntgTrackCell& cell, const IntgLineF& line);
bool IntgPointBehindOnAxisA(const IntgTrackCell& cell, const IntgLineF& line);
bool IntgPointAheadOnAxisB(const IntgTrackCell& cell, const IntgLineF& line);
bool IntgPointBehindOnAxisB(const IntgTrackCell& cell, const IntgLineF& line);
// The two outermost lines among count cells from start, stride apart, that hold value: lineA the one that betterA
// prefers, lineB the one that betterB prefers. The tracker is loaded from the first. Answers how many hold value.
int IntgLatticeExtremeLines(IntgScanTracker& t, std::span<const IntgTrackCell> cells, int start, int count, int stride,
                            int value, IntgLineF& lineA, IntgLineF& lineB, IntgLineComparator betterA,
                            IntgLineComparator betterB);
// Whether the zone beyond the end column (column col, rows cells stride apart, holding value) is quiet for
// required samples; mode 1 compares on the second axis and reads the lines backwards.
bool IntgScanProfileEdges(IntgScanTracker& t, std::span<const IntgTrackCell> cells, int mode, int col, int rows,
                          int stride, int value, int required, bool countAlternations);

// A symbol tracked but not decoded becomes an undecodable record spanning the lattice's read cells.
void IntgLatticeToQuad(IntgDecodeContext& ctx, const IntgScanTracker& t, uint32_t orientation);
// The row of the cell of column col nearest the column's mean position, among visited cells holding value (any
// visited cell when value is negative); -1 when there is none.
int IntgLatticeColumnLine(const IntgScanTracker& t, int col, int value);
// The corners of the trace's pair from the bar ends traced at the best-placed cell of column col.
void IntgLatticeRows(IntgScanTracker& t, int col, IntgEdgeTraceSpec& trace);

}  // namespace kestro
