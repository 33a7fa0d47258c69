// Reading a walked lattice: the column votes and their margins, the agreement between rows, and the operations that
// look along one column (its best-placed cell, its outer lines, the zone beyond it, the outline of the read cells).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/undecodable.h"
#include "decoders/integrated/core/track/bar_edges.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

constexpr int kMostRows = 128;  // of any lattice; the cells of one column

bool Visited(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited; }

// Guards the fixed kMostRows arrays and the reads through At and Result. The cell store must hold
// rows + 1 rows, since the column results lie in the row after the last: 6 rows of 10 columns need
// 70 cells.
bool Fits(const IntgTrackLattice& lattice, int col) {
  return lattice.rows > 0 && lattice.rows <= kMostRows && col >= 0 && col < lattice.columns &&
         lattice.cells.size() >= static_cast<size_t>(lattice.rows + 1) * lattice.columns;
}

// Twice a cell's midpoint, in whole pixels.
Point DoubledMiddle(const IntgTrackCell& cell) {
  // The ends are truncated before they are added, and the sum stays undivided so that a half pixel
  // survives: ends at x 10.7 and 13.6 give 10 + 13 = 23, a middle of 11.5.
  return {SaturatingTrunc(cell.line.start.x) + SaturatingTrunc(cell.line.end.x),
          SaturatingTrunc(cell.line.start.y) + SaturatingTrunc(cell.line.end.y)};
}

// PlacedCells passes doubled points, so its distances are four times the squared pixel distance,
// which a limit set on them must allow for.
int64_t Distance2(Point a, Point b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The counted cells of a column with their squared distance from the column's mean position, in row order.
struct ColumnCell {
  int row;
  int64_t distance2;
};

// Takes two passes, because the mean is known only after the counted cells are summed. Entries of
// out from the returned count on are left untouched. Fits must have passed first, as out has room
// for kMostRows rows.
int PlacedCells(const IntgTrackLattice& lattice, int col, bool (*counts)(const IntgTrackCell&, int), int value,
                std::array<ColumnCell, kMostRows>& out) {
  int64_t sx = 0, sy = 0;
  int n = 0;
  for (int row = 0; row < lattice.rows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, col);
    if (!counts(cell, value)) continue;
    const Point q = DoubledMiddle(cell);
    sx += q.x;
    sy += q.y;
    out[static_cast<size_t>(n++)] = {row, 0};
  }
  if (n == 0) return 0;
  // Doubled x values 20, 21 and 24 sum to 65, and the division truncates to a mean of 21.
  const Point mean{static_cast<int>(sx / n), static_cast<int>(sy / n)};
  for (int i = 0; i < n; ++i) out[i].distance2 = Distance2(DoubledMiddle(lattice.At(out[i].row, col)), mean);
  return n;
}

// Which way a row step points, on its larger axis: the axis (0 x, 1 y) and the sign of the step there.
struct StepAxis {
  int axis;
  float sign;
};
// Equal components go to the y axis. A zero step gets sign 0, which makes AheadBy return 0, so a
// line is then neither ahead nor behind.
StepAxis AxisOf(IntgPointF d) {
  if (std::abs(d.x) > std::abs(d.y)) return {0, d.x > 0 ? 1.0f : (d.x < 0 ? -1.0f : 0.0f)};
  return {1, d.y > 0 ? 1.0f : (d.y < 0 ? -1.0f : 0.0f)};
}

// How far b lies ahead of a along d, on d's larger axis; positive ahead.
float AheadBy(IntgPointF a, IntgPointF d, IntgPointF b) {
  // With d = (-5, 2) the axis is x and the sign -1, so from a.x = 100 a point at b.x = 90 is 10
  // ahead, and its y is ignored.
  const StepAxis s = AxisOf(d);
  return (s.axis == 0 ? b.x - a.x : b.y - a.y) * s.sign;
}

// ---- The zone beyond a column ----

constexpr int kMostZoneSamples = 512;
constexpr int kMostVotes = 150;
constexpr int kUpperEnvelopeShift = 7, kLowerEnvelopeShift = 9;
constexpr int kZoneContrastEighths = 2;

// The signed edges of the profile along line, n samples in steps of stepFraction of the line.
int ZoneEdges(const IntgScanTracker& t, const IntgLineF& line, int n,
              std::array<int32_t, kMostZoneSamples + 1>& edges) {
  // n must already be within kMostZoneSamples, which IntgScanProfileEdges sees to. The edges carry
  // their polarity in the sign, hence the abs wherever a position is wanted.
  std::array<int32_t, kMostZoneSamples> profile{}, lower{}, upper{};
  const IntgPointF step = TrackPointScaled(TrackLineVector(line), t.stepFraction);
  IntgSampleLineF(t.ctx->image, line.start, step, std::span(profile).first(static_cast<size_t>(n)));
  IntgProfileEnvelopes(profile.data(), n, lower.data(), upper.data(), kUpperEnvelopeShift, kLowerEnvelopeShift);
  return IntgProfileToEdges(edges.data(), profile.data(), n, lower.data(), upper.data(), kZoneContrastEighths, 0);
}

// One line: the first element past the expected end must be light for required samples.
bool QuietAlongOneLine(const IntgScanTracker& t, const IntgLineF& line, int expected, int n, int required) {
  std::array<int32_t, kMostZoneSamples + 1> e{};
  const int count = ZoneEdges(t, line, n, e);
  int previous = expected;
  for (int i = 2; i < count; i += 2) {
    const int distance = std::abs(std::abs(e[i]) - expected);
    // The even-numbered edges approach the expected end and then leave it, so the first growing
    // distance means that the edge two back was the nearest. With expected 110 and 10 samples per
    // module, even edges at 60, 112 and 150 give distances 50, 2 and 40: the walk stops at 150 and
    // takes 112, since 2 is under 20. The gap from there to the next edge must reach required. If
    // the distance never grows, the answer is false.
    if (distance > previous) {
      if (i - 2 >= count || previous >= 2 * t.samplesPerModule) return false;
      return std::abs(e[i - 1]) - std::abs(e[i - 2]) >= required;
    }
    previous = distance;
  }
  return false;
}

// Several lines from lineA to lineB vote, position by position past the expected end, for dark.
bool QuietAcrossLines(const IntgScanTracker& t, const IntgLineF& lineA, const IntgLineF& lineB, int expected, int n,
                      int required, bool countAlternations) {
  // Lines whose starts lie more than 10 apart are sampled by 11 lines, closer ones by 6, as the
  // loop includes both ends. The limits follow: a position is low with at most 3 of 11 or 2 of 6
  // votes, and high with at least 8 or 4.
  const bool far = TrackLength(TrackPointDifference(lineB.start, lineA.start)) > 10.0f;
  const int steps = far ? 10 : 5;
  const int lightLimit = far ? 3 : 2, darkLimit = far ? 8 : 4;
  // Index 0 of votes stands for the expected end itself. With n = 310 and expected 110 there would
  // be 201 positions, which the cap cuts to 150.
  const int positions = std::min(n - expected + 1, kMostVotes);
  std::array<int, kMostVotes> votes{};
  std::array<int32_t, kMostZoneSamples + 1> e{};
  for (int s = 0; s <= steps; ++s) {
    const float f = static_cast<float>(s) / static_cast<float>(steps);
    // Start and end are moved separately, so the lines turn gradually when lineA and lineB are not
    // parallel; s = 0 gives lineA and s = steps gives lineB.
    const IntgLineF line = TrackLineSum(lineA, {TrackPointScaled(TrackPointDifference(lineB.start, lineA.start), f),
                                                TrackPointScaled(TrackPointDifference(lineB.end, lineA.end), f)});
    const int count = ZoneEdges(t, line, n, e);
    // Finds the first edge at or past the expected end, leaving out edge 0. A line without one
    // adds no votes, and positions before the edge get none from this line either.
    int i = 1;
    while (i < count && std::abs(e[i]) < expected) ++i;
    if (i >= count) continue;
    int dark = e[i] > 0 ? 1 : 0;  // votes count light: past a rising edge the line is light
    int next = i + 1;
    // The state flips at each later edge, whatever its sign. With expected 110 and last edges at
    // +113 and -120, indices 3 to 9 gain a vote and from 10 on nothing is added.
    for (int p = std::abs(e[i]); p - expected < positions; ++p) {
      while (next < count && std::abs(e[next]) <= p) {
        dark ^= 1;
        ++next;
      }
      votes[static_cast<size_t>(p - expected)] += dark;
    }
  }
  // The first position above the low limit must come within two modules of the expected end, or
  // the zone is refused.
  int i = 0;
  while (i <= 2 * t.samplesPerModule && i < positions && votes[i] <= lightLimit) ++i;
  if (i > 2 * t.samplesPerModule || i >= positions) return false;
  // The run lasts until two neighbouring positions are low, so a single low one does not break it.
  // With i = 3 and low votes at 30, 40 and 41, j becomes 41 and the run counts as 38.
  int j = i + 1;
  while (j < positions && !(votes[j - 1] <= lightLimit && votes[j] <= lightLimit)) ++j;
  if (j - i > required) return true;
  if (!countAlternations) return false;
  // The count starts at 1 for the low pair at j; a high pair, a low pair and another high pair
  // raise it to 4 and fail the zone, so one further high run is tolerated. Positions between the
  // two limits belong to neither. If no low pair ended the run, j equals positions, the loop is
  // skipped and the result is true.
  int alternations = 1;
  for (int p = j; p + 1 < positions; ++p) {
    const bool bothDark = votes[p] >= darkLimit && votes[p + 1] >= darkLimit;
    const bool bothLight = votes[p] <= lightLimit && votes[p + 1] <= lightLimit;
    if ((alternations % 2 == 1 && bothDark) || (alternations % 2 == 0 && bothLight)) ++alternations;
  }
  return alternations < 4;
}

}  // namespace

// Marking, not the majority, picks the winner: exactly one value must have marked cells. Values 7,
// 7, 9, 7, 9 with one 7 marked return 3 and leave 9 as runner-up with 2 votes; with only a 9
// marked, 9 wins by its 2 votes against 3. Returns 0 and leaves the lattice unchanged for an end
// column or one whose count is 0, and -1 when no value or several values are marked.
int IntgLatticeEvalColumn(IntgScanTracker& t, int col) {
  IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice, col) || col < 1 || col >= lattice.columns - 1) return 0;
  if (lattice.columnCounts[static_cast<size_t>(col - 1)] == 0) return 0;
  struct Tally {
    int value;
    int votes;
    int marked;
    int flagged;
    IntgLineF line;
  };
  std::array<Tally, kMostRows> tallies{};
  int distinct = 0;
  for (int row = 0; row < lattice.rows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, col);
    if (!Visited(cell)) continue;
    Tally* tally =
        std::find_if(tallies.data(), tallies.data() + distinct, [&](const Tally& x) { return x.value == cell.value; });
    // For a new value find_if has returned the slot one past the used ones, which is the slot
    // filled here, so tally is valid for the increments below. The first cell seen with a value
    // supplies its line.
    if (tally == tallies.data() + distinct) tallies[static_cast<size_t>(distinct++)] = {cell.value, 0, 0, 0, cell.line};
    tally->votes += 1;
    if (cell.state == kIntgCellMarked) {
      tally->marked += 1;
      if (cell.mark != 0) tally->flagged += 1;
    }
  }
  const int winners = static_cast<int>(
      std::count_if(tallies.data(), tallies.data() + distinct, [](const Tally& x) { return x.marked > 0; }));
  if (winners != 1) {
    lattice.runnerUpVotes = 0;
    lattice.runnerUpValue = -1;
    return -1;
  }
  const Tally& winner =
      *std::find_if(tallies.data(), tallies.data() + distinct, [](const Tally& x) { return x.marked > 0; });
  lattice.runnerUpVotes = 0;
  // Stands when the winner is the only value: the runner-up is then the winner's own value with 0
  // votes.
  lattice.runnerUpValue = tallies[0].value;
  bool other = false;
  for (int i = 0; i < distinct; ++i) {
    if (&tallies[i] == &winner) continue;
    // The first rival is taken whatever its votes; after that only more votes replace it, so a tie
    // keeps the value seen first.
    if (!other || tallies[i].votes > lattice.runnerUpVotes) {
      lattice.runnerUpVotes = tallies[i].votes;
      lattice.runnerUpValue = tallies[i].value;
      other = true;
    }
  }
  // Counts the winner's marked cells whose mark is not 0, which can be fewer than its marked
  // cells.
  lattice.winnerMarked = winner.flagged;
  // IntgLatticeRows and IntgLatticeAgreement read the value back from the result row, so a
  // column's result must be in place before they use it.
  IntgTrackCell& result = lattice.Result(col);
  result.value = winner.value;
  result.line = winner.line;
  result.state = kIntgCellColumnResult;
  return winner.votes;
}

// The best score, clamped to the table, picks how high the runner-up may be. Scores 5, 8, 3 give
// best index 1 and runner-up 5: a limit of 6 at entry 8 returns 1, a limit of 4 returns -1. A
// single score is tested with a runner-up of 0.
int IntgBestIndexWithMargin(std::span<const int32_t> scores, std::span<const int8_t> limits) {
  const int n = static_cast<int>(scores.size());
  if (n == 0 || limits.empty()) return -1;
  int best = 0;
  int32_t runnerUp = 0;
  if (n > 1) {
    int second = 1;
    // A tie between the first two goes to index 1, while later entries must be strictly greater to
    // take the lead.
    if (scores[1] >= scores[0]) {
      best = 1;
      second = 0;
    }
    for (int i = 2; i < n; ++i) {
      if (scores[i] > scores[best]) {
        second = best;
        best = i;
      } else if (scores[i] > scores[second]) {
        second = i;
      }
    }
    runnerUp = scores[second];
  }
  const int32_t last = static_cast<int32_t>(limits.size()) - 1;
  const int8_t limit = limits[static_cast<size_t>(std::clamp(scores[best], 0, last))];
  return runnerUp > limit ? -1 : best;
}

// The inner width is clamped at 0, so a lattice of two columns or fewer sums to 0 and passes.
bool IntgLatticeFewMisses(const IntgScanTracker& t) {
  const IntgTrackLattice& lattice = t.lattice;
  const int inner = std::clamp(lattice.columns - 2, 0, static_cast<int>(lattice.columnCounts.size()));
  int total = 0;
  for (int i = 0; i < inner; ++i) total += lattice.columnCounts[i];
  return total < 3;
}

// Counts in b weigh half. With a = {4, 3}, b = {2, 0} and rowsMeasure 5, the sum is 8 of 10 cells,
// so p = 80; the worst column has 3 of 5, so w = 60, and withWorst returns their mean, 70.
int IntgAgreementPercent(std::span<const int32_t> a, std::span<const int32_t> b, int rowsMeasure, bool withWorst) {
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  const int64_t cells = static_cast<int64_t>(n) * rowsMeasure;
  if (cells <= 0) return 0;
  int64_t sumA = 0, sumB = 0, worst = 1000;
  for (int i = 0; i < n; ++i) {
    sumA += a[i];
    sumB += b[i];
    worst = std::min<int64_t>(worst, a[i] + (b[i] >> 1));
  }
  const int64_t p = (100 * (sumA + (sumB >> 1)) + (cells >> 1)) / cells;
  if (!withWorst) return static_cast<int>(p);
  const int64_t w = (100 * worst + (rowsMeasure >> 1)) / rowsMeasure;
  return static_cast<int>((p + w + 1) >> 1);
}

int IntgLatticeAgreement(int col0, int col1, std::span<const IntgTrackCell> cells, int rows, int stride, bool withWorst,
                         int minRows) {
  constexpr int kMostColumns = 100;
  const int first = std::min(col0, col1);
  const int columns = std::min(std::max(col0, col1) - first + 1, kMostColumns);
  if (first < 0 || rows <= 0 || stride <= 0 || cells.size() < static_cast<size_t>(rows + 1) * stride ||
      first + columns > stride) {
    return 0;
  }
  std::array<int32_t, kMostColumns> a{}, b{};
  // The fullest column, or minRows if larger, becomes the measure for all columns, so a sparsely
  // visited column lowers the percentage. With minRows 3 and columns of 4 and 6 visited cells,
  // both are measured against 6.
  int most = minRows;
  for (int c = 0; c < columns; ++c) {
    const int col = first + c;
    const int result = cells[static_cast<size_t>(rows) * stride + col].value;
    int visited = 0;
    for (int row = 0; row < rows; ++row) {
      const IntgTrackCell& cell = cells[static_cast<size_t>(row) * stride + col];
      if (!Visited(cell)) continue;
      ++visited;
      // A differing cell has already raised visited, so it can enlarge the measure without adding
      // agreement.
      if (cell.value != result) continue;
      (cell.levelUsed == 0 ? a : b)[static_cast<size_t>(c)] += 1;
    }
    most = std::max(most, visited);
  }
  return IntgAgreementPercent(std::span(a).first(static_cast<size_t>(columns)),
                              std::span(b).first(static_cast<size_t>(columns)), most, withWorst);
}

// True when the line's start lies ahead of the cell's. As betterA this lets a cell further back
// replace lineA, while the matching Behind test moves lineB forward; equal positions replace
// neither.
bool IntgPointAheadOnAxisA(const IntgTrackCell& cell, const IntgLineF& line) {
  return AheadBy(cell.line.start, cell.step.start, line.start) > 0;
}
bool IntgPointBehindOnAxisA(const IntgTrackCell& cell, const IntgLineF& line) {
  return AheadBy(cell.line.start, cell.step.start, line.start) < 0;
}
bool IntgPointAheadOnAxisB(const IntgTrackCell& cell, const IntgLineF& line) {
  return AheadBy(cell.line.end, cell.step.end, line.end) > 0;
}
bool IntgPointBehindOnAxisB(const IntgTrackCell& cell, const IntgLineF& line) {
  return AheadBy(cell.line.end, cell.step.end, line.end) < 0;
}

// Walks one column when start is the column and stride the row length: start 3 and stride 12 visit
// cells 3, 15, 27. The first match seeds both lines, so they are equal when 1 is returned and
// unset when 0 is.
int IntgLatticeExtremeLines(IntgScanTracker& t, std::span<const IntgTrackCell> cells, int start, int count, int stride,
                            int value, IntgLineF& lineA, IntgLineF& lineB, IntgLineComparator betterA,
                            IntgLineComparator betterB) {
  int found = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t index = start + static_cast<int64_t>(i) * stride;
    if (index < 0 || index >= static_cast<int64_t>(cells.size())) break;
    const IntgTrackCell& cell = cells[static_cast<size_t>(index)];
    if (cell.value != value) continue;
    if (found++ == 0) {
      lineA = lineB = cell.line;
      IntgTrackerFromCell(t, cell);
    } else if (betterA(cell, lineA)) {
      lineA = cell.line;
    } else if (betterB(cell, lineB)) {
      lineB = cell.line;
    }
  }
  return found;
}

bool IntgScanProfileEdges(IntgScanTracker& t, std::span<const IntgTrackCell> cells, int mode, int col, int rows,
                          int stride, int value, int required, bool countAlternations) {
  if (t.ctx == nullptr) return false;
  IntgLineF lineA{}, lineB{};
  const bool secondAxis = mode == 1;
  // This scan hands t to IntgTrackerFromCell, so it stays ahead of the reads of t's sample and
  // module counts below.
  const int found = IntgLatticeExtremeLines(t, cells, col, rows, stride, value, lineA, lineB,
                                            secondAxis ? IntgPointAheadOnAxisA : IntgPointAheadOnAxisB,
                                            secondAxis ? IntgPointBehindOnAxisA : IntgPointBehindOnAxisB);
  if (found == 0) return false;
  // Mode 1 looks beyond the line starts, so the lines are turned round to make the profile run out
  // past that side.
  if (secondAxis) {
    lineA = TrackLineReversed(lineA);
    lineB = TrackLineReversed(lineB);
  }
  const int expected = t.samplesPerModule * t.modulesPerChar;
  // With 10 samples per module, 11 modules and required 100, expected is 110 and n is 310. A cap
  // that leaves nothing past the expected end is refused below.
  const int n = std::min(expected + 2 * required, kMostZoneSamples);
  if (expected <= 0 || n < 2 || n <= expected) return false;
  if (found < 2) return QuietAlongOneLine(t, lineA, expected, n, required);
  return QuietAcrossLines(t, lineA, lineB, expected, n, required, countAlternations);
}

// Keeps the side from quad[0] to quad[1] and builds the opposite side from the read cells: their
// extent along that side, and the mean offset of the end column across it. Needs more than 10
// counted cells in at least two columns.
void IntgLatticeToQuad(IntgDecodeContext& ctx, const IntgScanTracker& t, uint32_t orientation) {
  const IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice, 0)) return;
  const int inner = std::min(lattice.columns - 2, static_cast<int>(lattice.columnCounts.size()));
  int first = -1, last = -1, total = 0;
  for (int i = 0; i < inner; ++i) {
    if (lattice.columnCounts[i] == 0) continue;
    if (first < 0) first = i + 1;
    last = i + 1;
    total += lattice.columnCounts[i];
  }
  constexpr int kFewestCells = 10;
  if (first == last || total <= kFewestCells) return;
  const Point q0 = ctx.quad[0], q1 = ctx.quad[1];
  const Point side = q0 - q1;
  const double length = std::sqrt(static_cast<double>(side.x) * side.x + static_cast<double>(side.y) * side.y);
  if (length < 1.0) return;
  // A side of (30, 40) has length 50, so k = 1310 and u = (39300, 52400). The length check above
  // keeps k at or below 65536.
  const int64_t k = static_cast<int64_t>(65536.0 / length);
  const Point u{static_cast<int>(side.x * k), static_cast<int>(side.y * k)};  // 16.16
  const Point normal{-u.y, u.x};
  int64_t largest = INT64_MIN, smallest = INT64_MAX, across = 0;
  int endCells = 0;
  const int endColumn = orientation == 0 ? last : first;
  for (int row = 0; row < lattice.rows; ++row) {
    for (int col = first; col <= last; ++col) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Visited(cell)) continue;
      const Point mid = Point{DoubledMiddle(cell).x >> 1, DoubledMiddle(cell).y >> 1} - q1;
      const int64_t along = (static_cast<int64_t>(mid.x) * u.x + static_cast<int64_t>(mid.y) * u.y) >> 16;
      largest = std::max(largest, along);
      smallest = std::min(smallest, along);
      if (col == endColumn) {
        across += (static_cast<int64_t>(mid.x) * normal.x + static_cast<int64_t>(mid.y) * normal.y) >> 16;
        ++endCells;
      }
    }
  }
  // Without a visited cell in the end column there is no offset, and the mean would divide by
  // zero.
  if (endCells == 0) return;
  const int64_t mean = across / endCells;
  const auto corner = [&](int64_t extent) {
    return Point{q1.x + static_cast<int>((mean * normal.x + extent * u.x) >> 16),
                 q1.y + static_cast<int>((mean * normal.y + extent * u.y) >> 16)};
  };
  IntgUndecodable record;
  record.letter = ctx.aimLetter;
  record.modifier = ctx.aimModifier;
  record.orientation = orientation;
  record.corners = {{q0, q1, corner(largest), corner(smallest)}};
  record.centre = IntgQuadCentre(record.corners);
  IntgAddUndecodable(ctx, record);
}

namespace {

// A negative value accepts any visited cell here, whereas CountsSameValue compares it like any
// other value.
bool CountsWithValue(const IntgTrackCell& cell, int value) {
  return Visited(cell) && (value < 0 || cell.value == value);
}
bool CountsVisited(const IntgTrackCell& cell, int) { return Visited(cell); }
bool CountsSameValue(const IntgTrackCell& cell, int value) { return Visited(cell) && cell.value == value; }

}  // namespace

int IntgLatticeColumnLine(const IntgScanTracker& t, int col, int value) {
  const IntgTrackLattice& lattice = t.lattice;
  if (!Fits(lattice, col)) return -1;
  std::array<ColumnCell, kMostRows> placed{};
  const int n = PlacedCells(lattice, col, CountsWithValue, value, placed);
  // In doubled units this is a distance of 1000, or 500 pixels; a column with no cell nearer than
  // that to its mean yields -1.
  constexpr int64_t kFarthest2 = 1000000;
  int best = -1;
  int64_t bestDistance = kFarthest2;
  for (int i = 0; i < n; ++i) {
    if (placed[i].distance2 < bestDistance) {
      bestDistance = placed[i].distance2;
      best = placed[i].row;
    }
  }
  return best;
}

// Tries the cells outward from the column's mean until one gives bar edges. lineOut is cleared
// first, so an empty one tells the caller that none did.
void IntgLatticeRows(IntgScanTracker& t, int col, IntgEdgeTraceSpec& trace) {
  IntgTrackLattice& lattice = t.lattice;
  trace.lineOut.reset();
  if (!Fits(lattice, col) || t.ctx == nullptr) return;
  const int reference = lattice.Result(col).value;
  std::array<ColumnCell, kMostRows> placed{};
  const int n = PlacedCells(lattice, col, trace.sameValueOnly ? CountsSameValue : CountsVisited, reference, placed);
  // Nearest first, equally near cells in the order of the engine's sort.
  IntgQsort(std::span(placed).first(static_cast<size_t>(n)), [](const ColumnCell& a, const ColumnCell& b) {
    // Compared rather than subtracted, since a 64-bit difference may not fit the int result.
    return a.distance2 < b.distance2 ? -1 : (a.distance2 > b.distance2 ? 1 : 0);
  });
  for (int i = 0; i < n; ++i) {
    const IntgLineF& line = lattice.At(placed[i].row, col).line;
    // Extension works on this copy, so the cell's line is unchanged and lineOut receives it
    // unextended.
    IntgLine segment{IntgPointFromFloat(line.start), IntgPointFromFloat(line.end)};
    IntgExtendSegment(segment, trace);
    if (IntgRefineBarEdges(segment, *t.ctx, trace.traceSteps)) {
      IntgStoreTracedCorners(*t.ctx, trace);
      trace.lineOut = line;
      return;
    }
  }
}

}  // namespace kestro
