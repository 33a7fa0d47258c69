// Filling a PDF417 grid: growing from the cells read through a work stack, each neighbour's line placed from the row
// boundaries around it; repairing runs of unread cells in a column from the column beside them; a plain reading of
// every cell from predicted lines; and a re-reading of columns whose bars are weak at some profile positions.
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"

namespace kestro {
namespace {

using pdf417::kClusters;
using pdf417::kCodewordModules;

// A cell's attempts count its pops from the work stack, not its reads. With the count starting at
// zero, the thirteenth pop and later ones are dropped, which keeps the growing loop finite however
// often a cell is pushed again.
constexpr int kMostExpansions = 12;
constexpr std::array<std::array<int, 2>, 8> kNeighbours{
    {{0, 1}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}}};  // (row, column) offsets
constexpr int kRowsAbove = 3, kRowsBelow = 2;
// The line fit takes integers, so row offsets and pixel distances are both carried in hundredths.
// The common factor cancels in the slope, while the intercept has to be divided by it.
constexpr float kFitScale = 100.0f;
constexpr int kHistogramPositions = 95;
constexpr int kWeakFrom = 6, kWeakTo = 83;
constexpr int32_t kCodewordEnd = 91;
constexpr int kCoarseModuleMilli = 2000;
constexpr int kRepairWindow = 4;
constexpr int kRepairTries = 7;
constexpr float kFacingEndShare = 0.2f;
constexpr float kMilli = 1000.0f;

int ClusterOfRow(int row) { return row % kClusters; }

// Reads the cell at its line and keeps what it reads; false when it gave nothing.
bool ReadAndKeep(IntgPdfGrid& g, int row, int column) {
  IntgPdfEstimateCellLevels(g, row, column);
  const int codeword = IntgPdfReadCell(g, row, column);
  // On failure nothing is stored here, so the caller decides what becomes of the cell: Expand
  // ignores the answer, FinalPass marks the cell as failed.
  IntgPdfCell& cell = g.At(row, column);
  if (codeword < 0) return false;
  cell.codeword = codeword;
  IntgGridFloodFill(g, row, column);
  IntgPdfStoreCellLevels(g, row, column);
  return true;
}

// ---- Growing ----

struct LocalRows {
  IntgPointF direction;  // along the rows, unit
  IntgPointF base;       // the popped cell's left end on its row's centre line
  // Signed: with direction (1, 0) the normal is (0, -1), so rows that lie 10 pixels further down
  // in y give a spacing of -10.
  float spacing;         // of the rows, along the normal (direction.y, -direction.x)
  float length;          // of a codeword
};

// Estimates row direction and spacing from the boundaries stored around the popped cell. A cell's
// boundary lies half a row past its centre line, towards row + 1, which is why the window ends at
// rows - 2. Gives nothing when no direction can be formed or the line fit fails.
std::optional<LocalRows> FitLocalRows(const IntgPdfGrid& g, int r, int c) {
  const int firstRow = std::max(r - kRowsAbove, 0), lastRow = std::min(r + kRowsBelow, g.rows - 2);
  const int firstCol = std::max(c - 1, 0), lastCol = std::min(c + 1, g.stride - 1);
  IntgPointF sum{};
  for (int row = firstRow; row <= lastRow; ++row) {
    const IntgPdfCell* first = nullptr;
    const IntgPdfCell* last = nullptr;
    for (int col = firstCol; col <= lastCol; ++col) {
      const IntgPdfCell& cell = g.At(row, col);
      if (!cell.HasBoundary()) continue;
      if (first == nullptr) first = &cell;
      last = &cell;
    }
    if (first == nullptr) continue;
    // Two or more boundaries in a row give the vector from the first to the last, so a wider span
    // weighs more in the sum. A lone boundary can offer no more than its own direction.
    sum = TrackPointSum(sum, first == last ? first->boundaryDirection
                                           : TrackPointDifference(last->boundaryCentre, first->boundaryCentre));
  }
  const float norm = TrackLength(sum);
  // No boundary in the window, or vectors that cancel out, would otherwise lead to a division by
  // zero.
  if (norm == 0) return std::nullopt;
  const IntgPointF d = TrackPointScaled(sum, 1.0f / norm);
  const IntgPointF normal{d.y, -d.x};
  const IntgPdfCell& popped = g.At(r, c);
  // Six rows by three columns at most, so 18 points.
  constexpr int kMostPoints = (kRowsAbove + kRowsBelow + 1) * 3;
  std::array<int32_t, kMostPoints> xs{}, ys{};
  int n = 0;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) {
      const IntgPdfCell& cell = g.At(row, col);
      if (!cell.HasBoundary() || n == kMostPoints) continue;
      const IntgPointF off = TrackPointDifference(cell.boundaryCentre, popped.line.start);
      // Projecting on the normal drops the distance along the row, so boundaries of neighbouring
      // columns can share one fit. With horizontal rows 10 pixels apart and the popped line on its
      // centre, the boundary of row r gives x = 50, y = -500 and that of row r - 1 gives x = -50,
      // y = 500: slope -10, intercept 0.
      xs[n] = SaturatingTrunc((static_cast<float>(row - r) + 0.5f) * kFitScale);
      ys[n] = SaturatingTrunc((off.x * normal.x + off.y * normal.y) * kFitScale);
      ++n;
    }
  }
  const auto fit = IntgLeastSquaresLine(xs.data(), ys.data(), n);
  if (!fit) return std::nullopt;
  // The intercept is the distance at row offset 0, that is, how far the popped line's start lies
  // off the fitted centre line. The base is moved by it, so an error of the popped line is not
  // handed on to its neighbours.
  return LocalRows{d, TrackPointSum(popped.line.start, TrackPointScaled(normal, fit->intercept / kFitScale)),
                   fit->slope, TrackLength(TrackLineVector(popped.line))};
}

// Places and reads the unread cells among the eight around a popped one. A cell that carries a
// failure code other than kIntgPdfUnread is passed over.
void Expand(IntgPdfGrid& g, IntgPdfCellRef at) {
  const int r = at.row, c = at.column;
  std::optional<LocalRows> local;
  bool fitted = false;
  for (const auto& [dr, dc] : kNeighbours) {
    const int row = r + dr, column = c + dc;
    if (!g.Inside(row, column) || g.At(row, column).codeword != kIntgPdfUnread) continue;
    // The fit waits for the first unread neighbour, so a cell with none costs nothing, and it is
    // then shared by the remaining neighbours.
    if (!fitted) {
      fitted = true;
      local = FitLocalRows(g, r, c);
    }
    if (!local) return;
    const IntgPointF normal{local->direction.y, -local->direction.x};
    // With direction (1, 0), spacing -10 and length 80, the neighbour at (1, -1) starts at base +
    // (-80, 10).
    const IntgPointF start = TrackPointSum(
        local->base, TrackPointSum(TrackPointScaled(local->direction, static_cast<float>(dc) * local->length),
                                   TrackPointScaled(normal, static_cast<float>(dr) * local->spacing)));
    IntgPdfCell& cell = g.At(row, column);
    cell.line = {start, TrackPointSum(start, TrackPointScaled(local->direction, local->length))};
    ReadAndKeep(g, row, column);
  }
}

// Last attempt at the cells that growing and repair left unread. A cell whose line can't be
// predicted keeps its codeword, while one that was tried and failed is marked, so that it isn't
// tried here again.
void FinalPass(IntgPdfGrid& g) {
  for (int row = 0; row < g.rows; ++row) {
    for (int column = 0; column < g.stride; ++column) {
      IntgPdfCell& cell = g.At(row, column);
      if (cell.Read() || cell.codeword == kIntgPdfFinalPassFailed) continue;
      if (!IntgPdfPredictCellLine(g, row, column)) continue;
      if (!ReadAndKeep(g, row, column)) g.At(row, column).codeword = kIntgPdfFinalPassFailed;
    }
  }
}

// ---- Column repair ----

struct RepairRun {
  int startRow;
  int length;
  int reference;
  int target;
  bool referenceOnLeft;
  // The reference cells' ends facing the target, in pixels as a function of the row number. The
  // two slopes together are the step from one row to the next.
  IntgLineFit x, y;
  IntgPointF meanVector;
};

// Asks and records in one call: a run that isn't known yet is logged at once, so it counts as
// tried even when its repair fails later. Starts up to one run length apart in the same column
// count as the same run, for example rows 10 and 14 with length 4.
bool RepairedAlready(IntgPdfGrid& g, const RepairRun& run) {
  IntgPdfRepairLog& log = g.repairs;
  for (int i = 0; i < log.count; ++i) {
    if (log.targetColumns[i] == run.target && std::abs(log.startRows[i] - run.startRow) <= run.length) return true;
  }
  if (log.count < kIntgPdfMostRepairs) {
    log.startRows[log.count] = run.startRow;
    log.targetColumns[log.count] = run.target;
    ++log.count;
  }
  return false;
}

// Fits the facing ends of the reference cells that were read; gaps among them are bridged by the
// fit.
bool FitReference(const IntgPdfGrid& g, RepairRun& run) {
  std::array<int32_t, kRepairWindow> rows{}, xs{}, ys{};
  IntgPointF sum{};
  int n = 0;
  for (int row = run.startRow; row < run.startRow + run.length && n < kRepairWindow; ++row) {
    const IntgPdfCell& cell = g.At(row, run.reference);
    if (!cell.Read()) continue;
    sum = TrackPointSum(sum, TrackLineVector(cell.line));
    const IntgPointF facing = run.referenceOnLeft ? cell.line.end : cell.line.start;
    rows[n] = row;
    xs[n] = SaturatingTrunc(facing.x * kMilli);
    ys[n] = SaturatingTrunc(facing.y * kMilli);
    ++n;
  }
  const auto fx = IntgLeastSquaresLine(rows.data(), xs.data(), n);
  const auto fy = IntgLeastSquaresLine(rows.data(), ys.data(), n);
  if (!fx || !fy) return false;
  // Here the positions alone are scaled, not the row numbers, so slope and intercept both need the
  // division.
  run.x = {fx->slope / kMilli, fx->intercept / kMilli};
  run.y = {fy->slope / kMilli, fy->intercept / kMilli};
  run.meanVector = TrackPointScaled(sum, 1.0f / static_cast<float>(n));
  return true;
}

// Lays the target cells' lines beside the reference's fitted facing ends, each the reference's mean cell vector long.
void PlaceTargetLines(IntgPdfGrid& g, const RepairRun& run) {
  // The mean vector points from line start to line end. For a reference on the right it is turned
  // round, and the line is then stored far end first, so it still runs in reading direction:
  // facing end (300, 40) and mean (80, 2) give (220, 38) to (300, 40).
  const IntgPointF vector = run.referenceOnLeft ? run.meanVector : TrackPointScaled(run.meanVector, -1.0f);
  for (int row = run.startRow; row < run.startRow + run.length; ++row) {
    const auto r = static_cast<float>(row);
    const IntgPointF facing{run.x.slope * r + run.x.intercept, run.y.slope * r + run.y.intercept};
    IntgPdfCell& cell = g.At(row, run.target);
    const IntgPointF far = TrackPointSum(facing, vector);
    cell.line = run.referenceOnLeft ? IntgLineF{facing, far} : IntgLineF{far, facing};
  }
}

// Reads every target cell at its line; answers how many gave a codeword.
int ReadTargetCells(IntgPdfGrid& g, const RepairRun& run) {
  int decoded = 0;
  for (int row = run.startRow; row < run.startRow + run.length; ++row) {
    IntgPdfCell& cell = g.At(row, run.target);
    IntgSetRegionBox(g.tracker, cell.line);
    IntgPdfEstimateCellLevels(g, row, run.target);
    uint32_t pattern = 0;
    // The failure code is stored as well, which clears what the previous try left in the cell;
    // RepairColumnRun turns it back into kIntgPdfUnread at the end.
    cell.codeword = IntgPdfReadAtTracker(g, ClusterOfRow(row), pattern);
    if (cell.codeword >= 0) {
      // The tracker's line replaces the placed one, so a later shift of this cell starts from
      // there.
      cell.line = g.tracker.line;
      cell.pattern = pattern;
      IntgPdfStoreCellLevels(g, row, run.target);
      ++decoded;
    }
  }
  return decoded;
}

// Moves the target lines for try n + 1: -0.5, +0.5, -1, +1, ... row displacements, the facing end a fifth as far.
void ShiftTargetLines(IntgPdfGrid& g, const RepairRun& run, int n) {
  const IntgPointF displacement{run.x.slope, run.y.slope};
  // Moves add to the earlier ones: -0.5, +1, -1.5, +2 and so on bring the lines to -0.5, +0.5, -1,
  // +1 rows from where they were placed.
  const float o = (n % 2 == 0 ? 1.0f : -1.0f) * static_cast<float>(n) / 2;
  const IntgPointF farMove = TrackPointScaled(displacement, o);
  const IntgPointF facingMove = TrackPointScaled(farMove, kFacingEndShare);
  for (int row = run.startRow; row < run.startRow + run.length; ++row) {
    IntgLineF& line = g.At(row, run.target).line;
    IntgPointF& facingEnd = run.referenceOnLeft ? line.start : line.end;
    IntgPointF& farEnd = run.referenceOnLeft ? line.end : line.start;
    facingEnd = TrackPointSum(facingEnd, facingMove);
    farEnd = TrackPointSum(farEnd, farMove);
  }
}

// Reads a run of a column beside a read reference column at several offsets and keeps the try that read most, when
// it read more than half the run.
bool RepairColumnRun(IntgPdfGrid& g, RepairRun run) {
  // The log comes first, so a run whose reference can't be fitted isn't tried again either.
  if (RepairedAlready(g, run) || !FitReference(g, run)) return false;
  PlaceTargetLines(g, run);
  std::array<IntgPdfCell, kRepairWindow> best{};
  // Below any real count, so the first try is stored even when it reads nothing. On a tie the
  // earlier try stays, which is the one with the smaller displacement.
  int bestCount = -1;
  for (int n = 1; n <= kRepairTries; ++n) {
    const int decoded = ReadTargetCells(g, run);
    if (decoded > bestCount) {
      bestCount = decoded;
      for (int i = 0; i < run.length; ++i) best[static_cast<size_t>(i)] = g.At(run.startRow + i, run.target);
    }
    ShiftTargetLines(g, run, n);
  }
  // A run of 4 needs 3 codewords (2 is below 2.5), a run of 3 needs 2. Below that the whole run
  // goes back to unread, as the tries have overwritten its cells.
  if (static_cast<float>(bestCount) < 0.5f * static_cast<float>(run.length) + 0.5f) {
    for (int row = run.startRow; row < run.startRow + run.length; ++row)
      g.At(row, run.target).codeword = kIntgPdfUnread;
    return false;
  }
  for (int i = 0; i < run.length; ++i) {
    const int row = run.startRow + i;
    g.At(row, run.target) = best[static_cast<size_t>(i)];
    if (g.At(row, run.target).Read()) {
      // The flood fill is left to the winning try; the tries themselves store cells without
      // spreading from them.
      IntgGridFloodFill(g, row, run.target);
    } else {
      g.At(row, run.target).codeword = kIntgPdfUnread;
    }
  }
  return true;
}

// Cells read in each window of w rows of a column.
void WindowCounts(const IntgPdfGrid& g, int column, int w, std::span<int32_t> out) {
  std::array<int32_t, pdf417::kMaxRows> read{};
  for (int row = 0; row < g.rows; ++row) read[static_cast<size_t>(row)] = g.At(row, column).Read() ? 1 : 0;
  for (int s = 0; s + w <= g.rows; ++s) {
    int32_t sum = 0;
    for (int i = 0; i < w; ++i) sum += read[static_cast<size_t>(s + i)];
    out[static_cast<size_t>(s)] = sum;
  }
}

// ---- Column re-reading ----

void CountBars(IntgPdfGrid& g, int column, std::array<int32_t, kHistogramPositions>& h) {
  IntgScanTracker& t = g.tracker;
  for (int row = 0; row < g.rows; ++row) {
    const IntgPdfCell& cell = g.At(row, column);
    if (cell.codeword == kIntgPdfUnread) continue;
    IntgSetRegionBox(t, cell.line);
    if (!IntgTrackerStep(t, true)) continue;
    // The first step has to come before this choice, since it relies on the tracker's module
    // width; the second step then runs with the chosen modes.
    t.extractionModes = t.moduleMilli >= kCoarseModuleMilli ? std::array<int, 2>{1, 2} : std::array<int, 2>{0, 1};
    if (!IntgTrackerStep(t, false)) continue;
    IntgTrackerEdgesToPixels(t);
    // Counts the positions between edges 1 and 2, 3 and 4, and so on: edges 0, 8, 12, 20, 24 raise
    // positions 8 to 11 and 20 to 23. The first edge past the codeword's end stops the row.
    for (int k = 2; k < t.edgeCount && t.edges[k] <= kCodewordEnd; k += 2) {
      for (int j = std::max(t.edges[k - 1], 0); j < std::min(t.edges[k], kHistogramPositions); ++j) ++h[j];
    }
  }
}

// False when the column shows more than the ranges that can be kept.
bool FindWeakRanges(const IntgPdfGrid& g, const std::array<int32_t, kHistogramPositions>& h, IntgPdfWeakRanges& weak) {
  weak.count = 0;
  // With 20 rows the floor is 3, so positions counted at most twice are weak. Below 6 rows it is 0
  // and no position can be weak.
  const int32_t floor = g.rows / 6;
  for (int p = kWeakFrom; p <= kWeakTo; ++p) {
    if (h[static_cast<size_t>(p)] >= floor) continue;
    if (weak.count == kIntgPdfMostWeakRanges) return false;
    // Both ends of a range are inclusive, and p is left on the last weak position.
    const int start = p;
    while (p + 1 <= kWeakTo && h[static_cast<size_t>(p + 1)] < floor) ++p;
    weak.starts[static_cast<size_t>(weak.count)] = start;
    weak.ends[static_cast<size_t>(weak.count)] = p;
    ++weak.count;
  }
  return true;
}

}  // namespace

// Looks for a window where one neighbour column is well read, the target hardly and the other
// neighbour at most half. It returns at the first repair that succeeds, so that the caller can
// grow from the new cells before the next search.
bool IntgPdfRepairColumnRuns(IntgPdfGrid& g) {
  if (g.repairs.count >= kIntgPdfMostRepairs) return false;
  const int w = std::min(g.rows, kRepairWindow);
  const int windows = g.rows + 1 - w;
  // For a window of 4 the limits are high 3, low 1 and middle 2.
  const auto high = static_cast<int32_t>(0.75f * static_cast<float>(w) + 0.5f);
  const auto low = static_cast<int32_t>(0.25f * static_cast<float>(w) + 0.5f);
  const auto middle = static_cast<int32_t>(0.5f * static_cast<float>(w) + 0.5f);
  // Column c sits in slot c % 3: at c = 4 the slots 2, 0 and 1 hold columns 2, 3 and 4, and the
  // new counts replace those of column 1, which are no longer needed.
  std::array<std::array<int32_t, pdf417::kMaxRows>, 3> counts{};  // columns c - 2, c - 1, c in turn
  WindowCounts(g, 0, w, counts[0]);
  WindowCounts(g, 1, w, counts[1]);
  for (int c = 2; c < g.stride; ++c) {
    auto& left = counts[static_cast<size_t>((c - 2) % 3)];
    auto& target = counts[static_cast<size_t>((c - 1) % 3)];
    auto& right = counts[static_cast<size_t>(c % 3)];
    WindowCounts(g, c, w, right);
    for (int s = 0; s < windows; ++s) {
      const size_t i = static_cast<size_t>(s);
      if (left[i] >= high && target[i] <= low && right[i] <= middle &&
          RepairColumnRun(g,
                          {.startRow = s, .length = w, .reference = c - 2, .target = c - 1, .referenceOnLeft = true})) {
        return true;
      }
      if (right[i] >= high && target[i] <= low && left[i] <= middle &&
          RepairColumnRun(g, {.startRow = s, .length = w, .reference = c, .target = c - 1, .referenceOnLeft = false})) {
        return true;
      }
    }
  }
  return false;
}

// Drains the work stack, repairs one run and starts over until no repair succeeds. The stack has
// to be seeded beforehand for growing to begin. The loop ends because pops per cell and entries in
// the repair log are both limited.
void IntgTrackPdfGrid(IntgPdfGrid& g) {
  g.reads = 0;
  g.placedCells = 0;
  for (;;) {
    while (!g.workStack.empty()) {
      const IntgPdfCellRef at = g.workStack.back();
      g.workStack.pop_back();
      IntgPdfCell& cell = g.At(at.row, at.column);
      if (cell.attempts++ >= kMostExpansions || !cell.Read()) continue;
      Expand(g, at);
    }
    if (!IntgPdfRepairColumnRuns(g)) break;
  }
  FinalPass(g);
}

// Reads the grid afresh without growing or flood fill: cells already read are overwritten too, and
// a failed read leaves its failure code.
void IntgSamplePdfGrid(IntgPdfGrid& g) {
  for (int row = 0; row < g.rows; ++row) {
    for (int column = 0; column < g.stride; ++column) {
      if (!IntgPdfPredictCellLine(g, row, column)) {
        g.At(row, column).codeword = kIntgPdfUnread;
        continue;
      }
      IntgPdfEstimateCellLevels(g, row, column);
      const int codeword = IntgPdfReadCell(g, row, column);
      g.At(row, column).codeword = codeword;
      if (codeword >= 0) IntgPdfStoreCellLevels(g, row, column);
    }
  }
}

// True when a re-read gave a codeword other than the one held, including one for a cell that had
// failed. The first and last column are not examined.
bool IntgResamplePdfColumns(IntgPdfGrid& g) {
  bool changed = false;
  for (int column = 1; column <= g.stride - 2; ++column) {
    std::array<int32_t, kHistogramPositions> h{};
    CountBars(g, column, h);
    if (!FindWeakRanges(g, h, g.weak)) return false;
    if (g.weak.count == 0) continue;
    // The flag is set for the re-reading alone and cleared before the next column, because
    // CountBars works with the same tracker.
    g.tracker.reduceElements = true;
    for (int row = 0; row < g.rows; ++row) {
      IntgPdfCell& cell = g.At(row, column);
      if (cell.codeword == kIntgPdfUnread) continue;
      const int old = cell.codeword;
      const int codeword = IntgPdfReadCell(g, row, column);
      if (codeword >= 0) {
        changed = changed || codeword != old;
        // A new codeword replaces the old one, but a failed re-read may replace nothing more than
        // an earlier failure, so a codeword already held is not lost.
        cell.codeword = codeword;
      } else if (old < 0) {
        cell.codeword = codeword;
      }
    }
    g.tracker.reduceElements = false;
  }
  return changed;
}

}  // namespace kestro
