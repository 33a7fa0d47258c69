// What the two stacked readers, Codablock F over Code 128 rows and Codablock A over Code 39 rows, do alike: a
// locating pass follows the stack's first column over a ring of 40 tracker rows and reads each row's indicator;
// a line fitted to the indicators maps tracker rows to symbol rows, which says where each symbol row is to be read
// and how far its trackers spread; a decoded row keeps the cells that bound it; a row that was missed is searched for
// by stepping across the rows from a decoded neighbour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/track/lattice.h"

namespace kestro {

inline constexpr int kIntgCodablockTrackerRows = 40;  // the ring of the locating pass
inline constexpr int kIntgCodablockMostRows = 44;     // symbol rows of the taller of the two forms
inline constexpr int kIntgCodablockRowBudget = 10;    // tracker rows per symbol row while a row is read
inline constexpr int kIntgCodablockFewestSamples = 7;

int IntgCodablockWrapRow(int row);

// Where the stack lies in the ring, and how symbol rows map onto it.
struct IntgCodablockStack {
  int firstTrackerRow = -1;
  int lastTrackerRow = -1;
  float slope = 0;  // symbol rows per tracker row
  float intercept = 0;
  int lowestRow = 0;
  int highestRow = 0;
  int searchRadius = 0;                                          // tracker rows about a symbol row's expected one
  IntgPointF rowStep;                                            // from one symbol row to the next, pixels
  std::array<int, kIntgCodablockMostRows> expectedTrackerRow{};  // -1: outside the ring
  Point savedCorner;                                             // quad corner 0 before the rows moved it

  // The locating pass's indicator of each tracker row, and what stands before it (Codablock F's selector).
  struct TrackerRow {
    bool hasIndicator = false;
    IntgTrackCell cell;
    int selector = -1;
  };
  std::array<TrackerRow, kIntgCodablockTrackerRows> trackerRows{};

  bool Rising() const { return slope > 0; }
};

// The ring's two ends across the widest jump between the starts of consecutive lines of col.
void IntgCodablockRingByWidestGap(const IntgTrackLattice& lattice, int col, IntgCodablockStack& stack);

// Fits the row numbers (smoothed over five neighbours, then each passed through settle) to the positions, over
// all but the last four samples, and takes the symbol rows the tracked rows cover, up to highestRow. False when
// there are too few samples or the slope gives rows thinner than about 2 or thicker than 40 tracker rows.
bool IntgCodablockFitRows(std::span<const int32_t> positions, std::span<int32_t> numbers, int32_t (*settle)(int32_t),
                          int highestRow, IntgCodablockStack& stack);

// From the fit: the search radius, the step from one symbol row to the next, where every symbol row is expected,
// and the quad's corner 0 one symbol row from corner 1, so that a row's trackers spread over that row alone.
void IntgCodablockPlanRows(IntgPointF trackerRowStep, CandidateQuad& quad, IntgCodablockStack& stack);

// The stored tracker rows about the one where symbol row `row` is expected, nearest first (e, e - 1, e + 1, ...,
// within the search radius), until visit answers true; false when none did.
template <typename Visit>
bool IntgCodablockVisitNear(const IntgCodablockStack& stack, int row, Visit visit) {
  const int expected = stack.expectedTrackerRow[static_cast<size_t>(row)];
  if (expected < 0) return false;
  const int radius = stack.searchRadius > 1 ? stack.searchRadius : 1;
  for (int d = 0; d < radius; ++d) {
    for (const int sign : {-1, 1}) {
      if (d == 0 && sign > 0) continue;
      if (visit(stack.trackerRows[static_cast<size_t>(IntgCodablockWrapRow(expected + sign * d))])) return true;
    }
  }
  return false;
}

// Of the cells of column col holding value, the two that bound their largest cyclic gap: the one towards higher
// symbol row numbers first. Empty cells when none holds it.
std::array<IntgTrackCell, 2> IntgCodablockBoundingCells(const IntgTrackLattice& lattice, int col, int value,
                                                        bool rising);

// The lines of a search across the rows from a decoded row's two bounding cells towards a higher (upwards) or lower
// row: five pixels a step, for a quarter of the row step's length in pixels.
class IntgCodablockSearch {
 public:
  IntgCodablockSearch(const std::array<IntgTrackCell, 2>& cells, bool upwards, IntgPointF rowStep);
  int Steps() const { return steps_; }
  const IntgTrackCell& From() const { return from_; }
  IntgLineF Line(int step) const;

 private:
  IntgTrackCell from_;
  IntgPointF startStep_, endStep_;
  int steps_ = 0;
};

enum class IntgCodablockRowRead { Decoded = 1, Missed = 0, SymbolCut = -1 };

// The rows that were not read where the fit expected them: a missing first row is searched for downwards from the
// lowest decoded row (up to lastRow), then every missing row up to the row count from the row below it. Missed as
// soon as one stays missing. decoded(r) says whether row r is read, search(from, to) searches and reads row to,
// rowCount() is the count that the first row gave.
template <typename Decoded, typename Search, typename RowCount>
IntgCodablockRowRead IntgCodablockSearchMissingRows(int lastRow, Decoded decoded, Search search, RowCount rowCount) {
  if (!decoded(0)) {
    int first = 1;
    while (first <= lastRow && !decoded(first)) ++first;
    if (first > lastRow) return IntgCodablockRowRead::Missed;
    for (int r = first; r >= 1; --r) {
      const IntgCodablockRowRead read = search(r, r - 1);
      if (read != IntgCodablockRowRead::Decoded) return read;
    }
  }
  if (rowCount() > lastRow + 1) return IntgCodablockRowRead::Missed;
  for (int r = 1; r < rowCount(); ++r) {
    if (decoded(r)) continue;
    const IntgCodablockRowRead read = search(r - 1, r);
    if (read != IntgCodablockRowRead::Decoded) return read;
  }
  return IntgCodablockRowRead::Decoded;
}

// The line one character before the given one.
IntgLineF IntgCodablockCharacterBefore(const IntgLineF& line);

}  // namespace kestro
