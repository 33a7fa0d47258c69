/*
 * Grows a grid of decoded characters outwards from cells already in a priority queue. A reset
 * clears the queue, the cell states and the column counts and chooses a first row step; a caller
 * then records or reloads at least one cell to seed the queue before the walk starts. The walk
 * takes a queued cell, places the tracker's line on each unvisited neighbour, decodes there and
 * records a success, which queues that neighbour in turn. The tracker and its lattice are shared
 * working state: the line, thresholds and row step left by one call are inputs of the next.
 */
#include "decoders/integrated/core/track/lattice.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

constexpr float kLongestRowStep2 = 100.0f;  // squared pixels; a longer step is cut to 10 pixels
constexpr float kShortestRowStep2 = 9.0f;   // a shorter one is stretched to 3 pixels
constexpr uint8_t kStatusOpen = 2;          // the end status of the side a column move opens

// The queue keeps rows and columns in signed bytes.
constexpr int kMostRowsOrColumns = 127;

// The walk needs at least one inner column between the two border columns, and one row of cells
// beyond the counted rows. 10 rows and 8 columns therefore take 88 cells and 6 column counts.
bool Fits(const IntgTrackLattice& lattice) {
  return lattice.rows > 0 && lattice.columns > 2 && lattice.rows <= kMostRowsOrColumns &&
         lattice.columns <= kMostRowsOrColumns &&
         lattice.cells.size() >= static_cast<size_t>(lattice.rows + 1) * lattice.columns &&
         lattice.columnCounts.size() >= static_cast<size_t>(lattice.columns - 2);
}

bool Inner(const IntgTrackLattice& lattice, int row, int col) {
  return row >= 0 && row < lattice.rows && col >= 1 && col < lattice.columns - 1;
}

// Rows form a ring: with 10 rows, the row above row 0 is row 9. The extra row at index rows is not
// reachable this way.
int WrapRow(const IntgTrackLattice& lattice, int row) {
  return row < 0 ? lattice.rows - 1 : (row >= lattice.rows ? 0 : row);
}

int32_t& ColumnCount(IntgTrackLattice& lattice, int col) { return lattice.columnCounts[static_cast<size_t>(col - 1)]; }

// Queues the cell, counts it in its column and lets the cell callback set its priority.
int Enqueue(IntgScanTracker& t, int row, int col) {
  IntgTrackLattice& lattice = t.lattice;
  // Counted before the check for a full queue, so a cell that finds no room still uses up its
  // column's quota; it stays decoded but is not expanded.
  ColumnCount(lattice, col) += 1;
  if (lattice.queueCount >= static_cast<int>(lattice.queue.size())) return 0;
  IntgQueueEntry& entry = lattice.queue[static_cast<size_t>(lattice.queueCount++)];
  entry = {0, static_cast<int8_t>(row), static_cast<int8_t>(col)};
  return lattice.cell != nullptr ? lattice.cell(t, entry, row, col) : 0;
}

// The row step from the vertical neighbour on the other side, when it holds the same value; else the cell's own.
IntgLineF VerticalStep(const IntgTrackLattice& lattice, IntgTrackCell& cell, int otherRow, int col, bool fromBelow) {
  // The other cell's line is used only once it is decoded, since a reset leaves lines from an
  // earlier read in place. The difference is taken so that the step points towards higher row
  // numbers in both directions. The cell's own step is updated as well, unless the measured one is
  // more than twice as long.
  const IntgTrackCell& other = lattice.At(otherRow, col);
  if (lattice.noNeighbourStep || other.state != kIntgCellDecoded || other.value != cell.value) return cell.step;
  IntgLineF step = fromBelow ? TrackLineDifference(other.line, cell.line) : TrackLineDifference(cell.line, other.line);
  IntgKeepShorterStep(step, cell.step);
  return step;
}

// Moves to the next column (forward) or the previous one: the new line continues the cell's from its far edge.
void ColumnMove(IntgScanTracker& t, const IntgTrackCell& cell, bool forward) {
  IntgTrackLattice& lattice = t.lattice;
  // The new column starts with the row step of the cell it was reached from.
  lattice.rowStep = cell.step;
  IntgPointF d = forward ? TrackLineVector(cell.line) : TrackLineVector(TrackLineReversed(cell.line));
  IntgPointF anchor;
  if (forward) {
    anchor = lattice.keepEdgePoints ? cell.edgePoints.end : cell.line.end;
  } else {
    anchor = lattice.keepEdgePoints ? cell.edgePoints.start : cell.line.start;
  }
  // The back-up is a share of the unstretched width, so it must come before the stretch. A line
  // from x = 100 to 120 moving forward with a back-up of 0.1 and a stretch of 1.5 gives an anchor
  // of 118 and a far end of 148.
  if (lattice.backUpSet) anchor = TrackPointDifference(anchor, TrackPointScaled(d, lattice.backUp));
  if (lattice.stretchSet) d = TrackPointScaled(d, lattice.stretch);
  const IntgPointF far = TrackPointSum(anchor, d);
  // The far point goes first on a backward move, so that the line keeps running from left to right
  // whichever way the walk goes.
  t.line = forward ? IntgLineF{anchor, far} : IntgLineF{far, anchor};
  t.endSearch = forward ? kIntgFindLeftEnd : kIntgFindRightEnd;
  // The edge shared with the known cell inherits that cell's status; only the opposite side is
  // open.
  t.leftStatus = forward ? cell.rightStatus : kStatusOpen;
  t.rightStatus = forward ? kStatusOpen : cell.leftStatus;
  // The vector is already stretched here, so the extension is a share of the stretched width.
  if (lattice.extendSet) t.line = TrackLineMoved(t.line, TrackPointScaled(d, lattice.extend));
}

struct Neighbour {
  int row;
  int col;
};

Neighbour NeighbourOf(const IntgTrackLattice& lattice, int k, int row, int col) {
  switch (k) {
    case kIntgRowAbove:
      return {WrapRow(lattice, row - 1), col};
    case kIntgRowBelow:
      return {WrapRow(lattice, row + 1), col};
    case kIntgNextColumn:
      return {row, col + 1};
    default:
      return {row, col - 1};
  }
}

}  // namespace

namespace {

// The lattice's cells are large, and a store of them much larger than the cache: a reader that also wants their
// values reset has it done in the same pass.
size_t ResetLattice(IntgScanTracker& t, std::optional<int32_t> cellValue) {
  IntgTrackLattice& lattice = t.lattice;
  lattice.queueCount = 0;
  lattice.cursor = 0;
  if (!Fits(lattice)) return 0;
  for (int row = 0; row <= lattice.rows; ++row) {
    for (int col = 0; col < lattice.columns; ++col) {
      IntgTrackCell& cell = lattice.At(row, col);
      if (cellValue) cell.value = *cellValue;
      // The border state stops the walk at both outer columns without a separate range check.
      cell.state = col == 0 || col == lattice.columns - 1 ? kIntgCellBorder : kIntgCellUnvisited;
      cell.mark = 0;
    }
  }
  std::fill(lattice.columnCounts.begin(), lattice.columnCounts.end(), 0);
  IntgTrackerInitStep(t);
  return static_cast<size_t>(lattice.rows + 1) * static_cast<size_t>(lattice.columns);
}

}  // namespace

// Cell values survive this form, so a cell's state has to be checked before its value is used.
void IntgTrackerResetLattice(IntgScanTracker& t) { ResetLattice(t, std::nullopt); }

size_t IntgTrackerResetLattice(IntgScanTracker& t, int32_t cellValue) { return ResetLattice(t, cellValue); }

void IntgTrackerInitStep(IntgScanTracker& t) {
  IntgTrackLattice& lattice = t.lattice;
  // Set before the early return: without a context the span is still valid, while the row step
  // keeps its earlier value.
  lattice.rowSpan = lattice.maxPerColumn;
  if (t.ctx == nullptr) return;
  const Point c0 = t.ctx->quad[0], c1 = t.ctx->quad[1];
  IntgPointF step;
  if (c0 != c1) {
    // A column of maxPerColumn rows divides the side into one part more; 9 rows on a side of 60
    // pixels give steps of 6 pixels.
    const float parts = static_cast<float>(std::max(lattice.maxPerColumn + 1, 1));
    step = {static_cast<float>(c0.x - c1.x) / parts, static_cast<float>(c0.y - c1.y) / parts};
  } else {
    // Without a usable side the step is a unit vector across the segment, which the limits below
    // stretch to 3 pixels.
    const Point a = t.ctx->segment.start, b = t.ctx->segment.end;
    const IntgPointF normal{static_cast<float>(b.y - a.y), static_cast<float>(a.x - b.x)};
    const float length = TrackLength(normal);
    if (length > 0) step = TrackPointScaled(normal, 1.0f / length);
  }
  const float length2 = step.x * step.x + step.y * step.y;
  if (length2 > kLongestRowStep2) {
    // The test for a length above zero keeps a zero step out of the division. Stretched steps
    // cover the same height in fewer rows: with 9 rows and a step of 2 pixels the scale is 1.5 and
    // the span becomes 6.
    step = TrackPointScaled(step, 10.0f / std::sqrt(length2));
  } else if (length2 < kShortestRowStep2 && length2 > 0) {
    const float scale = 3.0f / std::sqrt(length2);
    step = TrackPointScaled(step, scale);
    lattice.rowSpan = SaturatingTrunc(static_cast<float>(lattice.maxPerColumn) / scale);
  }
  lattice.rowStep = {step, step};
}

// The tracker must still hold the reading to be stored, and the lattice's row step must be the one
// that led to it.
int IntgTrackerRecordCell(IntgScanTracker& t, int row, int col, int fromRow, int fromCol) {
  IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice) || !Inner(lattice, row, col)) return 0;
  IntgTrackCell& cell = lattice.At(row, col);
  cell.value = t.lastValue;
  cell.state = kIntgCellDecoded;
  cell.line = t.line;
  cell.fromRow = fromRow;
  cell.fromCol = fromCol;
  cell.step = lattice.rowStep;
  if (lattice.keepEdgePoints) cell.edgePoints = t.edgePoints;
  cell.extraA = t.extraA;
  // The cell callback runs in here, before the level, thresholds, end statuses, second extra and
  // edge count are stored. It must take those from the tracker, as the cell still holds older
  // ones.
  const int result = Enqueue(t, row, col);
  cell.levelUsed = t.levelIndex - 1;
  cell.thresholdB = t.thresholdB;
  cell.thresholdA = t.thresholdA;
  // End statuses are kept only for a reading that went past the last level; otherwise both are
  // zero.
  const bool levelsRanOut = t.levelIndex > t.levelCount;
  cell.leftStatus = levelsRanOut ? t.leftStatus : 0;
  cell.rightStatus = levelsRanOut ? t.rightStatus : 0;
  cell.extraB = t.extraB;
  if (lattice.storeEdgeCount != 0) cell.edgeCount = t.edgesPerChar;
  return result;
}

// Queues a cell whose value and line are already stored, without decoding it again. Its step is
// replaced by the lattice's current one, and its column is counted once more.
int IntgTrackerReloadCell(IntgScanTracker& t, int row, int col) {
  IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice) || !Inner(lattice, row, col)) return 0;
  IntgTrackCell& cell = lattice.At(row, col);
  cell.state = kIntgCellDecoded;
  t.lastValue = cell.value;
  cell.step = lattice.rowStep;
  return Enqueue(t, row, col);
}

void IntgTrackerDecodeLattice(IntgScanTracker& t) {
  IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice)) return;
  lattice.queueCount = std::min(lattice.queueCount, static_cast<int>(lattice.queue.size()));
  while (lattice.queueCount > 0) {
    const auto entry = IntgPopMinEntry(lattice.queue.data(), lattice.queueCount);
    if (!entry || !Inner(lattice, entry->row, entry->col)) continue;
    const int row = entry->row, col = entry->col;
    IntgTrackCell& cell = lattice.At(row, col);
    t.thresholdA = cell.thresholdA;
    t.thresholdB = cell.thresholdB;
    // The midpoint of the two thresholds, rounded up: 100 and 103 give 102.
    t.levelReference = (cell.thresholdA + cell.thresholdB + 1) / 2;
    t.extraA = cell.extraA;
    t.extraB = cell.extraB;
    for (int k = kIntgRowAbove; k <= kIntgPreviousColumn; ++k) {
      if (lattice.neighbourFilter != nullptr && lattice.neighbourFilter(t, *entry, cell.value, k) != 0) continue;
      const Neighbour next = NeighbourOf(lattice, k, row, col);
      const IntgTrackCell& target = lattice.At(next.row, next.col);
      // The state must be tested first: a border column has no entry in the column counts, and its
      // state ends the condition before the count is looked up.
      if (target.state != kIntgCellUnvisited || ColumnCount(lattice, next.col) >= lattice.maxPerColumn) continue;
      lattice.curRow = next.row;
      lattice.curCol = next.col;
      // A fresh copy for each neighbour, so a change made to it by the callback does not carry
      // over to the next one.
      IntgQueueEntry current = *entry;
      if (lattice.preDecode != nullptr) lattice.preDecode(t, current);
      IntgTrackerCellToLine(k, row, col, t);
      const bool vertical = k == kIntgRowAbove || k == kIntgRowBelow;
      if (lattice.storeEdgeCount != 0) t.edgesPerChar = vertical ? cell.edgeCount : lattice.storeEdgeCount;
      int d = IntgTrackerDecode(t);
      if (vertical && d >= 0) {
        // A vertical neighbour belongs to the same character, so a different value counts as a
        // failed read unless a change was allowed.
        if (d != cell.value && !lattice.allowValueChange) {
          d = -1;
        } else if (!lattice.noNeighbourStep) {
          // The distance between the two lines as actually read replaces the predicted step, both
          // in the source cell and, through the record below, in the new one.
          lattice.rowStep =
              k == kIntgRowBelow ? TrackLineDifference(t.line, cell.line) : TrackLineDifference(cell.line, t.line);
          cell.step = lattice.rowStep;
        }
      }
      // The permission lasts for one decode and is withdrawn even when that decode failed.
      lattice.allowValueChange = false;
      // A failed neighbour stays unvisited, so it can be tried again from another cell.
      if (d < 0) continue;
      IntgTrackerRecordCell(t, next.row, next.col, row, col);
      if (lattice.postRecord != nullptr && lattice.postRecord(t, next.row, next.col) == 0) {
        // Emptying the queue ends the outer loop; the break alone would only leave this cell's
        // neighbours.
        lattice.queueCount = 0;
        break;
      }
    }
  }
}

void IntgTrackerCellToLine(int k, int row, int col, IntgScanTracker& t) {
  IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice) || !Inner(lattice, row, col)) return;
  IntgTrackCell& cell = lattice.At(row, col);
  // Only the geometry is swapped: the walk still counts the column up while the line moves the
  // other way.
  if (lattice.mirror && (k == kIntgNextColumn || k == kIntgPreviousColumn)) {
    k = k == kIntgNextColumn ? kIntgPreviousColumn : kIntgNextColumn;
  }
  switch (k) {
    case kIntgRowAbove:
      // The step comes from the opposite row: with the cell at y = 100 and the row below at 110,
      // the step is 10 and the line above is placed at 90.
      lattice.rowStep = VerticalStep(lattice, cell, WrapRow(lattice, row + 1), col, true);
      t.line = TrackLineDifference(cell.line, lattice.rowStep);
      break;
    case kIntgRowBelow:
      lattice.rowStep = VerticalStep(lattice, cell, WrapRow(lattice, row - 1), col, false);
      t.line = TrackLineSum(cell.line, lattice.rowStep);
      break;
    default:
      ColumnMove(t, cell, k == kIntgNextColumn);
      break;
  }
  if (k == kIntgRowAbove || k == kIntgRowBelow) {
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    t.leftStatus = cell.leftStatus;
    t.rightStatus = cell.rightStatus;
  }
}

void IntgKeepShorterStep(IntgLineF& a, IntgLineF& b) {
  // Squared lengths are compared, so the factor 4 means twice the length. Against a b of 9, an a
  // of 40 is replaced by b, while an a of 30 overwrites b.
  if (TrackSquaredNorm(a) > 4.0f * TrackSquaredNorm(b)) {
    a = b;
  } else {
    b = a;
  }
}

void IntgTrackerFromCell(IntgScanTracker& t, const IntgTrackCell& cell) {
  t.line = cell.line;
  t.thresholdA = cell.thresholdA;
  t.thresholdB = cell.thresholdB;
  t.levelReference = (cell.thresholdA + cell.thresholdB + 1) / 2;
}

}  // namespace kestro
