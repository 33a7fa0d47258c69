/*
 * Relates the tracker's rows, which form a ring, to the numbered rows of a stacked symbol. The
 * widest gap in the ring gives its first and last tracker row, a line fitted through the row
 * numbers read along it gives slope and intercept, and the plan inverts that line to say at which
 * tracker row each symbol row is expected. These results gather in IntgCodablockStack, so the ring
 * and the fit must be done before the plan. The remaining functions find the outermost cells of
 * one row and step away from them in search of a neighbouring row.
 */
#include "decoders/integrated/linear/codablock/rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

constexpr int kSmoothingWindow = 5;
constexpr float kFlattestSlope = 0.025f;
constexpr float kSteepestSlope = 0.55f;
constexpr float kSearchStep = 5.0f;            // pixels across the rows
constexpr float kSearchStepsPerPixel = 0.25f;  // of the row step's length

bool Recorded(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

// The most frequent of a few sorted numbers; of equally frequent ones the smallest.
int32_t MostFrequent(std::array<int32_t, kSmoothingWindow> v) {
  std::sort(v.begin(), v.end());
  int32_t best = v[0];
  size_t bestRun = 0;
  for (size_t i = 0; i < v.size();) {
    size_t j = i;
    while (j < v.size() && v[j] == v[i]) ++j;
    // Strictly longer, so an equal later run does not win: 4 4 5 5 9 gives 4.
    if (j - i > bestRun) {
      bestRun = j - i;
      best = v[i];
    }
    i = j;
  }
  return best;
}

// Two coinciding points give a zero vector instead of a division by zero.
IntgPointF Unit(IntgPointF v) {
  const float length = TrackLength(v);
  return length > 0 ? TrackPointScaled(v, 1.0f / length) : IntgPointF{};
}

}  // namespace

// The remainder of a negative number is negative in C++, hence the second addition: -1 becomes the
// last row of the ring.
int IntgCodablockWrapRow(int row) {
  return ((row % kIntgCodablockTrackerRows) + kIntgCodablockTrackerRows) % kIntgCodablockTrackerRows;
}

// Compares the jumps between neighbouring recorded rows, the one from the last back to the first
// included; squared distances are enough for that. If rows 3, 4, 5 and 20 are recorded and the
// widest jump is from 5 to 20, the ring starts at 20 and ends at 5. A single recorded row becomes
// both ends, and with none the stack is left as it was.
void IntgCodablockRingByWidestGap(const IntgTrackLattice& lattice, int col, IntgCodablockStack& stack) {
  std::array<int, kIntgCodablockTrackerRows> rows{};
  int n = 0;
  for (int row = 0; row < kIntgCodablockTrackerRows; ++row) {
    if (Recorded(lattice.At(row, col))) rows[static_cast<size_t>(n++)] = row;
  }
  float widest = -1;
  for (int i = 0; i < n; ++i) {
    const int a = rows[static_cast<size_t>(i)];
    const int b = rows[static_cast<size_t>((i + 1) % n)];
    const IntgPointF jump = TrackPointDifference(lattice.At(b, col).line.start, lattice.At(a, col).line.start);
    const float distance2 = jump.x * jump.x + jump.y * jump.y;
    if (distance2 > widest) {
      widest = distance2;
      stack.firstTrackerRow = b;
      stack.lastTrackerRow = a;
    }
  }
}

// Changes numbers in place, by smoothing and then by settle, even when the fit is refused
// afterwards. The stack is written only on success.
bool IntgCodablockFitRows(std::span<const int32_t> positions, std::span<int32_t> numbers, int32_t (*settle)(int32_t),
                          int highestRow, IntgCodablockStack& stack) {
  const int n = static_cast<int>(std::min(positions.size(), numbers.size()));
  if (n < kIntgCodablockFewestSamples) return false;
  // A misread indicator gives way to its neighbours' majority. The windows ahead hold no replaced number yet.
  for (int i = 0; i + kSmoothingWindow <= n; ++i) {
    std::array<int32_t, kSmoothingWindow> window{};
    std::copy_n(numbers.begin() + i, kSmoothingWindow, window.begin());
    numbers[static_cast<size_t>(i)] = MostFrequent(window);
  }
  for (int32_t& number : numbers.first(static_cast<size_t>(n))) number = settle(number);
  // The last four numbers have no full window and stay unsmoothed, so the fit leaves them out: of
  // 12 samples, 8 are used.
  const int fitted = n - (kSmoothingWindow - 1);
  const auto fit = IntgLeastSquaresLine(positions.data(), numbers.data(), fitted);
  if (!fit || std::abs(fit->slope) < kFlattestSlope || std::abs(fit->slope) >= kSteepestSlope) return false;
  stack.slope = fit->slope;
  stack.intercept = fit->intercept;
  const float far = fit->slope * static_cast<float>(positions[static_cast<size_t>(fitted - 1)]);
  const bool rising = fit->slope > 0;
  // Half a row is allowed at either end before truncation. Slope 0.1, intercept 0.2 and a last
  // position of 60 give far = 6, so the rows run from int(-0.3) = 0 to int(6.7) = 6. On a falling
  // line far is negative and belongs to the lowest row instead.
  stack.lowestRow = std::clamp(static_cast<int>(fit->intercept - 0.5f + (rising ? 0 : far)), 0, highestRow);
  stack.highestRow = std::clamp(static_cast<int>(fit->intercept + 0.5f + (rising ? far : 0)), 0, highestRow);
  return true;
}

// Needs a successful fit, as it divides by the slope. A slope of 0.1 means 10 tracker rows to a
// symbol row, which gives a search radius of 11 / 2 = 5 and a row step of ten tracker steps.
void IntgCodablockPlanRows(IntgPointF trackerRowStep, CandidateQuad& quad, IntgCodablockStack& stack) {
  const float trackerRows = std::abs(1.0f / stack.slope);
  stack.searchRadius = (static_cast<int>(trackerRows + 0.5f) + 1) / 2;
  stack.rowStep = TrackPointScaled(trackerRowStep, trackerRows);
  for (int r = 0; r < kIntgCodablockMostRows; ++r) {
    // The fitted line solved for the position: with intercept 0.2 and slope 0.1, row 3 gives
    // int(28.5) = 28 tracker rows after the first. Positions outside the ring are stored as -1,
    // not wrapped onto another row.
    const int k = static_cast<int>((static_cast<float>(r) - stack.intercept) / stack.slope + 0.5f);
    stack.expectedTrackerRow[static_cast<size_t>(r)] =
        k >= 0 && k < kIntgCodablockTrackerRows ? IntgCodablockWrapRow(stack.firstTrackerRow + k) : -1;
  }
  // Saved before the next statement replaces this corner with quad[1] moved by one row step.
  stack.savedCorner = quad[0];
  quad[0] =
      quad[1] + Point{static_cast<int>(std::lround(stack.rowStep.x)), static_cast<int>(std::lround(stack.rowStep.y))};
}

std::array<IntgTrackCell, 2> IntgCodablockBoundingCells(const IntgTrackLattice& lattice, int col, int value,
                                                        bool rising) {
  std::array<int, kIntgCodablockTrackerRows> holding{};
  int n = 0;
  for (int row = 0; row < kIntgCodablockTrackerRows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, col);
    if (Recorded(cell) && cell.value == value) holding[static_cast<size_t>(n++)] = row;
  }
  if (n == 0) return {};
  int after = holding[0], before = holding[static_cast<size_t>(n - 1)];
  int widest = -1;
  for (int i = 0; i < n; ++i) {
    const int a = holding[static_cast<size_t>(i)];
    const int b = holding[static_cast<size_t>((i + 1) % n)];
    // Counts the tracker rows lying between the two, across the ring's end if need be. A lone
    // holding row gets the whole rest of the ring as its gap, so both returned cells are that one.
    const int gap = IntgCodablockWrapRow(b - a - 1);
    if (gap > widest) {
      widest = gap;
      after = b;
      before = a;
    }
  }
  // Along the ring the tracker rows run from the row after the gap to the row before it.
  const IntgTrackCell& first = lattice.At(after, col);
  const IntgTrackCell& last = lattice.At(before, col);
  return rising ? std::array{last, first} : std::array{first, last};
}

// The direction runs from one bounding cell to the other and is turned to lead out of the row:
// from cells[0] when going upwards, otherwise from cells[1]. A row step of 40 pixels allows 10
// steps of 5 pixels, a little more than one row. If both cells coincide the steps are zero and the
// line stays put.
IntgCodablockSearch::IntgCodablockSearch(const std::array<IntgTrackCell, 2>& cells, bool upwards, IntgPointF rowStep)
    : from_(upwards ? cells[0] : cells[1]) {
  // Away from the row, beyond its cell towards the target.
  const float sign = upwards ? -kSearchStep : kSearchStep;
  startStep_ = TrackPointScaled(Unit(TrackPointDifference(cells[1].line.start, cells[0].line.start)), sign);
  endStep_ = TrackPointScaled(Unit(TrackPointDifference(cells[1].line.end, cells[0].line.end)), sign);
  steps_ = static_cast<int>(kSearchStepsPerPixel * TrackLength(rowStep));
}

// Step 0 is the cell's own line. The two ends move along their own directions, so the line can
// follow edges that are not parallel.
IntgLineF IntgCodablockSearch::Line(int step) const {
  const auto k = static_cast<float>(step);
  return {TrackPointSum(from_.line.start, TrackPointScaled(startStep_, k)),
          TrackPointSum(from_.line.end, TrackPointScaled(endStep_, k))};
}

// Mirrors the end about the start, keeping length and direction: a line from x = 100 to 130 gives
// one from 70 to 100.
IntgLineF IntgCodablockCharacterBefore(const IntgLineF& line) {
  return {TrackPointDifference(TrackPointScaled(line.start, 2.0f), line.end), line.start};
}

}  // namespace kestro
