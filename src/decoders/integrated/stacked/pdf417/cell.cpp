// Reading one cell of a PDF417 grid: its line predicted from the cells around it, the tracker's levels taken from
// theirs, the codeword read and checked against the codewords it is most easily taken for, and the boundary to the
// row below found where the two codewords' modules differ.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/match/elements.h"
#include "decoders/integrated/stacked/pdf417/codeword_table.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"

namespace kestro {
namespace {

using pdf417::kClusters;
using pdf417::kCodewordElements;
using pdf417::kCodewordModules;

// The poll test masks the reading count with this value less one, so it must stay a power of two.
constexpr int kPollEvery = 128;           // readings between two polls of the host
constexpr float kShiftOfRow = 0.2f;       // a failed reading is tried again this part of a row to either side
constexpr int kPredictWindow = 10;        // rows above and below whose lines predict a cell's
constexpr float kMilli = 1000.0f;         // line ends are fitted in 1/1000 pixel
constexpr int kFineBoundaryMilli = 1600;  // below it the boundary is sampled bicubic
constexpr int kBoundarySamples = 5;
constexpr int kEdgeShift = 6;
constexpr int kReducedElements = 8;
constexpr int32_t kCodewordEnd = 91;  // in profile units: the codeword spans 5..90
constexpr int kWeakReach = 2;

int ClusterOfRow(int row) { return row % kClusters; }

// ---- The codeword from the tracker ----

void RebuildPositions(IntgScanTracker& t, const IntgPdfCodewordRead& read) {
  // The tracker's widths are sums of two neighbouring elements, so one element must be known
  // before the others can be split off; the table supplies the first bar. With a first bar of 3
  // and sums 4 2 2 2 2 4 9, the elements come out as 3 1 1 1 1 1 3 6 and the positions as 0 3 4 5
  // 6 7 8 11 17.
  std::array<int32_t, kCodewordElements> e{};
  e[0] = IntgPdfFirstBar(read.cluster, read.codeword);
  for (int i = 1; i < kCodewordElements; ++i) e[i] = t.widthsOut[static_cast<size_t>(i - 1)] - e[i - 1];
  if (t.modulePositions.size() < kIntgPdfEdgesPerCodeword) return;
  t.modulePositions[0] = 0;
  for (int i = 0; i < kCodewordElements; ++i) t.modulePositions[i + 1] = t.modulePositions[i] + e[i];
}

// One bit per module, 1 for space, with the codeword's last module in bit 0. The first bar is
// skipped because its modules would only add leading zeros. Widths 3 1 1 1 1 1 3 6 give
// 10101000111111 in binary.
uint32_t ModulePattern(std::span<const int32_t> positions) {
  uint32_t pattern = 0;
  for (int i = 1; i < kCodewordElements; ++i) {
    const int32_t width = positions[i + 1] - positions[i];
    const bool space = i % 2 == 1;
    for (int k = 0; k < width; ++k) pattern = pattern << 1 | (space ? 1U : 0U);
  }
  return pattern;
}

// ---- The confusion check ----

int32_t DistanceTo(std::span<const IntgElement> measured, int cluster, int codeword) {
  const IntgElementRun run{.elements = measured};
  IntgMatchRecord rec;
  const auto ref = IntgPdfReferenceWidths(cluster, codeword);
  if (!IntgPatternDistance(rec, run, std::span<const int32_t>(ref.data(), ref.size()))) return kIntgNoMatchKey;
  return rec.distance;
}

// Compares the measured single elements, which the pair sums do not use, with the reference widths
// of the codeword and of its alternatives. It relies on the edges of the reading that gave the
// codeword, so it must run before the tracker moves on. Whenever the comparison cannot be made,
// the codeword stands as read.
int CheckConfusion(const IntgScanTracker& t, int cluster, int codeword) {
  const auto alternatives = IntgPdfAlternatives(cluster, codeword);
  // The slots are filled from the front, so an empty first one means that there are no
  // alternatives.
  if (alternatives[0] == kIntgPdfNoAlternative) return codeword;
  // Eight elements need nine edges, the last at firstEdge + 8, which must lie inside the edge
  // list.
  if (t.firstEdge < 0 || t.firstEdge + kCodewordElements >= t.edgeCount) return codeword;
  std::array<IntgElement, kCodewordElements> measured{};
  for (int i = 0; i < kCodewordElements; ++i) {
    measured[i] = {t.edges[t.firstEdge + i + 1] - t.edges[t.firstEdge + i], kIntgNoElementWeights};
  }
  // The references add up to 17 x 256 = 4352, so the measured widths are brought to that total
  // before any distance is taken.
  if (!IntgNormalizeWidths(measured, kIntgPdfReferenceTotal)) return codeword;
  int32_t best = DistanceTo(measured, cluster, codeword);
  int chosen = codeword;
  for (const int16_t alternative : alternatives) {
    if (alternative == kIntgPdfNoAlternative) continue;
    const int32_t d = DistanceTo(measured, cluster, alternative);
    // Strictly smaller: on a tie the codeword read first is kept.
    if (d < best) {
      best = d;
      chosen = alternative;
    }
  }
  return chosen;
}

// ---- Line prediction ----

struct EndSamples {
  // Room for 42 samples: two columns of 21 rows each, the cell's own row with up to ten above and
  // ten below.
  std::array<int32_t, 2 * (2 * kPredictWindow + 1)> rows{};
  std::array<int32_t, 2 * (2 * kPredictWindow + 1)> x{};
  std::array<int32_t, 2 * (2 * kPredictWindow + 1)> y{};
  int count = 0;

  void Add(int row, IntgPointF p) {
    if (count == static_cast<int>(rows.size())) return;
    rows[count] = row;
    x[count] = SaturatingTrunc(p.x * kMilli);
    y[count] = SaturatingTrunc(p.y * kMilli);
    ++count;
  }
};

enum class End { Left, Right };

void CollectEnds(const IntgPdfGrid& g, int first, int last, int column, End end, EndSamples& out) {
  if (column < 0 || column >= g.stride) return;
  for (int r = first; r <= last; ++r) {
    const IntgPdfCell& c = g.At(r, column);
    // Cells without a reading are left out, since their lines are no evidence. The predicted cell
    // itself contributes if it has been read before.
    if (c.Read()) out.Add(r, end == End::Left ? c.line.start : c.line.end);
  }
}

// Fits x and y separately as functions of the row number, so a column edge at any angle, even an
// upright one, can be fitted. Both fits must succeed, or there is no point.
std::optional<IntgPointF> FitEnd(const EndSamples& s, int row) {
  const auto fx = IntgLeastSquaresLine(s.rows.data(), s.x.data(), s.count);
  const auto fy = IntgLeastSquaresLine(s.rows.data(), s.y.data(), s.count);
  if (!fx || !fy) return std::nullopt;
  const auto r = static_cast<float>(row);
  return IntgPointF{(fx->slope * r + fx->intercept) / kMilli, (fy->slope * r + fy->intercept) / kMilli};
}

// ---- Row boundaries ----

struct BoundaryPoint {
  IntgPointF at;
  int32_t contrast;
};

// Finds where one module column passes from the upper codeword to the lower. Five samples run from
// the upper line to the lower one, and the boundary is put at the steepest grey change in the
// expected direction. The contrast keeps its sign: a drop is positive, a rise negative.
BoundaryPoint RowBoundaryPoint(const IntgPdfGrid& g, int bit, const IntgPdfCell& upper, const IntgPdfCell& lower,
                               bool fine) {
  // The module's centre as a fraction of the line. Bit 16 is the first module, at 0.5 / 17, and
  // bit 0 the last, at 16.5 / 17.
  const float t = (16.5f - static_cast<float>(bit)) / kCodewordModules;
  const auto along = [t](const IntgLineF& l) {
    return TrackPointSum(TrackPointScaled(l.start, 1.0f - t), TrackPointScaled(l.end, t));
  };
  const IntgPointF u = along(upper.line);
  const IntgPointF step = TrackPointScaled(TrackPointDifference(along(lower.line), u), 1.0f / (kBoundarySamples - 1));
  std::array<int32_t, kBoundarySamples> s{};
  if (fine) {
    IntgSampleLineBicubicF(g.ctx->image, u, step, s);
  } else {
    IntgSampleLineF(g.ctx->image, u, step, s);
  }
  // From a space above to a bar below the grey falls: the largest drop; else the largest rise.
  const bool falls = (upper.pattern >> bit & 1) != 0 && (lower.pattern >> bit & 1) == 0;
  int best = 0;
  int32_t extreme = s[0] - s[1];
  for (int k = 1; k < kBoundarySamples - 1; ++k) {
    const int32_t d = s[k] - s[k + 1];
    if (falls ? d > extreme : d < extreme) {
      extreme = d;
      best = k;
    }
  }
  // The change lies between samples best and best + 1, hence the half step: best = 1 gives 1.5
  // steps, three eighths of the way down.
  return {TrackPointSum(u, TrackPointScaled(step, static_cast<float>(best) + 0.5f)), extreme};
}

// ---- Element reduction ----

void ThinToEightElements(IntgScanTracker& t) {
  // Counts the edges from index 2 up to the codeword's end; this count stands for the number of
  // elements to be thinned.
  int n = 0;
  while (2 + n < t.edgeCount && t.edges[2 + n] <= kCodewordEnd) ++n;
  while (n > kReducedElements) {
    int narrowest = -1;
    // Only elements that start at an even edge are candidates, so they all have the same colour.
    // Among equally narrow ones the first is taken.
    for (int k = 2; k <= (n & ~1) && k + 1 < t.edgeCount; k += 2) {
      if (narrowest < 0 || t.edges[k + 1] - t.edges[k] < t.edges[narrowest + 1] - t.edges[narrowest]) narrowest = k;
    }
    if (narrowest < 0) return;
    // Dropping both edges of the narrow element merges it with its two neighbours, and the later
    // edges keep their parity. Each pass removes two, so a count of 10 ends at 8 and one of 11 at
    // 7.
    std::copy(t.edges.begin() + narrowest + 2, t.edges.begin() + t.edgeCount, t.edges.begin() + narrowest);
    t.edgeCount -= 2;
    n -= 2;
  }
}

// An edge near a weak range's end is moved onto the next module boundary away from it.
void MoveEdgesOffWeakRanges(IntgScanTracker& t, const IntgPdfWeakRanges& weak) {
  for (int i = 0; i < weak.count; ++i) {
    for (int k = 2; k < t.edgeCount; ++k) {
      int32_t& edge = t.edges[k];
      const int32_t r = edge % kIntgPdfSamplesPerModule;
      // Even edges are compared with the range's start, odd ones with its end. The first edge
      // found near ends the search for this range, even if it is left where it is.
      if (k % 2 == 0) {
        if (std::abs(weak.starts[i] - edge) > kWeakReach) continue;
        if (r >= 2) edge += kIntgPdfSamplesPerModule - r;
        break;
      }
      if (edge - weak.ends[i] > kWeakReach) break;
      if (std::abs(weak.ends[i] - edge) > kWeakReach) continue;
      if (r >= 2) edge -= kIntgPdfSamplesPerModule - r;
      break;
    }
  }
}

}  // namespace

// A negative read.cluster accepts whichever cluster the sums imply; otherwise the two must agree.
// On failure read is left as it was. With rebuild set, the module positions are replaced by those
// of the codeword found, and the pattern is derived from them.
bool IntgPdfCodewordFromWidths(IntgScanTracker& t, IntgPdfCodewordRead& read, bool rebuild) {
  if (t.widthsOut.size() < kIntgPdfPairSums) return false;
  const std::span<const int32_t, kIntgPdfPairSums> sums(t.widthsOut.data(), kIntgPdfPairSums);
  const auto cluster = IntgPdfClusterOf(sums);
  if (!cluster || (read.cluster >= 0 && read.cluster != *cluster)) return false;
  const auto codeword = IntgPdfCodewordOfPairSums(*cluster, sums);
  if (!codeword) return false;
  read.cluster = *cluster;
  read.codeword = *codeword;
  if (rebuild) {
    RebuildPositions(t, read);
    read.pattern = ModulePattern(t.modulePositions);
  }
  return true;
}

// Steps through the tracker's measurements until one yields a codeword of the wanted cluster. The
// pattern is written only on success. The reading budget belongs to the whole grid, and an attempt
// that exceeds it throws, which also ends the cell reading that called it.
int IntgPdfReadAtTracker(IntgPdfGrid& g, int cluster, uint32_t& pattern) {
  ++g.reads;
  if (g.reads > g.readBudget) throw IntgPdfBudgetSpent{};
  // With a period of 128 the host is asked at readings 127, 255 and so on.
  if ((g.reads & (kPollEvery - 1)) == kPollEvery - 1 && IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
  IntgScanTracker& t = g.tracker;
  if (!IntgTrackerStep(t, true)) return kIntgPdfNotAtTracker;
  IntgPdfCodewordRead read{.cluster = cluster};
  for (;;) {
    if (!IntgTrackerNext(t)) return kIntgPdfNotAtTracker;
    if (IntgPdfCodewordFromWidths(t, read, true)) break;
    read.cluster = cluster;
  }
  IntgTrackerRealign(t);
  IntgTrackerComputeWidths(t);
  pattern = read.pattern;
  return read.codeword;
}

// Needs a line already in the cell, as the prediction leaves it. On success the line and pattern
// are replaced by what was found, while the codeword is only returned, so storing it is up to the
// caller. On failure the cell is unchanged.
int IntgPdfReadCell(IntgPdfGrid& g, int row, int column) {
  IntgPdfCell& cell = g.At(row, column);
  IntgScanTracker& t = g.tracker;
  const int cluster = ClusterOfRow(row);
  const IntgPointF v = TrackLineVector(cell.line);
  const float f = g.rowHeight * kShiftOfRow / kCodewordModules;
  // Perpendicular to the line: (v.y, -v.x) has a zero product with v. For a row height of 3 the
  // shift is 0.2 x 3 / 17 of the line's length, about 0.035.
  const IntgPointF shift{f * v.y, -f * v.x};
  uint32_t pattern = 0;
  int codeword = kIntgPdfNotAtTracker;
  for (const float side : {0.0f, 1.0f, -1.0f}) {
    IntgSetRegionBox(t, TrackLineMoved(cell.line, TrackPointScaled(shift, side)));
    codeword = IntgPdfReadAtTracker(g, cluster, pattern);
    if (codeword >= 0) break;
  }
  if (codeword < 0 || codeword >= pdf417::kCodewordValues) return kIntgPdfReadFailed;
  codeword = CheckConfusion(t, cluster, codeword);
  cell.line = t.line;
  cell.pattern = pattern;
  return codeword;
}

// Neighbouring codewords share an edge, so the left end is fitted from the starts in this column
// and the ends in the column before, and the right end likewise with the column after. The line is
// complete only when true is returned; a failed right fit leaves the new start beside the old end.
bool IntgPdfPredictCellLine(IntgPdfGrid& g, int row, int column) {
  const int first = std::max(row - kPredictWindow, 0), last = std::min(row + kPredictWindow, g.rows - 1);
  IntgPdfCell& cell = g.At(row, column);
  EndSamples left;
  CollectEnds(g, first, last, column, End::Left, left);
  if (column > 0) CollectEnds(g, first, last, column - 1, End::Right, left);
  const auto start = FitEnd(left, row);
  if (!start) return false;
  cell.line.start = *start;
  EndSamples right;
  CollectEnds(g, first, last, column, End::Right, right);
  if (column <= g.columns) CollectEnds(g, first, last, column + 1, End::Left, right);
  const auto end = FitEnd(right, row);
  if (!end) return false;
  cell.line.end = *end;
  return true;
}

// Takes the rounded mean of the levels of the four side neighbours and turns to the diagonal ones
// only if no side offers any. Uppers of 100 and 103 give (203 + 1) / 2 = 102. With no usable
// neighbour all three levels become 0.
void IntgPdfEstimateCellLevels(IntgPdfGrid& g, int row, int column) {
  static constexpr std::array<std::array<int, 2>, 4> kSides{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
  static constexpr std::array<std::array<int, 2>, 4> kDiagonals{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
  int64_t upper = 0, lower = 0;
  int count = 0;
  const auto gather = [&](const std::array<std::array<int, 2>, 4>& around) {
    for (const auto& [dr, dc] : around) {
      if (!g.Inside(row + dr, column + dc)) continue;
      const IntgPdfCell& n = g.At(row + dr, column + dc);
      // A zero level counts as not measured and would drag the mean down.
      if (n.codeword == kIntgPdfUnread || n.upperLevel == 0 || n.lowerLevel == 0) continue;
      upper += n.upperLevel;
      lower += n.lowerLevel;
      ++count;
    }
  };
  gather(kSides);
  if (count == 0) gather(kDiagonals);
  IntgScanTracker& t = g.tracker;
  if (count == 0) {
    t.thresholdA = t.thresholdB = t.levelReference = 0;
    return;
  }
  t.thresholdA = static_cast<int32_t>((upper + count / 2) / count);
  t.thresholdB = static_cast<int32_t>((lower + count / 2) / count);
  t.levelReference = (t.thresholdA + t.thresholdB) >> 1;
}

// These levels feed the estimates of the cells around this one, so they must be stored while the
// tracker still holds this cell's.
void IntgPdfStoreCellLevels(IntgPdfGrid& g, int row, int column) {
  IntgPdfCell& cell = g.At(row, column);
  cell.upperLevel = g.tracker.thresholdA;
  cell.lowerLevel = g.tracker.thresholdB;
}

// Uses the outermost two modules in which the codewords differ, because only there does the grey
// change across the boundary, and a wide distance between the points steadies the direction. The
// result goes into the upper cell; the value returned is the contrast at the second point, or 0 if
// either cell is outside the grid or unread.
int32_t IntgPdfCellEdgeGeometry(IntgPdfGrid& g, int row, int column) {
  if (!g.Inside(row, column) || !g.Inside(row + 1, column)) return 0;
  IntgPdfCell& upper = g.At(row, column);
  const IntgPdfCell& lower = g.At(row + 1, column);
  if (!upper.Read() || !lower.Read()) return 0;
  const uint32_t differ = upper.pattern ^ lower.pattern;
  int high = 0, low = kCodewordModules - 1;
  // Bits 16 and 0 are not searched: each codeword starts with a bar and ends with a space, so they
  // cannot differ.
  for (int b = kCodewordModules - 2; b >= 1; --b) {
    if ((differ >> b & 1) != 0) {
      high = b;
      break;
    }
  }
  for (int b = 1; b <= kCodewordModules - 2; ++b) {
    if ((differ >> b & 1) != 0) {
      low = b;
      break;
    }
  }
  const bool fine = g.tracker.moduleMilli < kFineBoundaryMilli;
  const BoundaryPoint p1 = RowBoundaryPoint(g, high, upper, lower, fine);
  const BoundaryPoint p2 = RowBoundaryPoint(g, low, upper, lower, fine);
  upper.boundaryCentre = TrackPointScaled(TrackPointSum(p1.at, p2.at), 0.5f);
  upper.boundaryDirection = TrackPointDifference(p2.at, p1.at);
  return p2.contrast;
}

// The order matters: the codeword's end and the weak ranges are compared with converted edges, so
// both steps must come before the shift scales the edges up by 64.
void IntgPdfReduceElements(IntgScanTracker& t) {
  IntgTrackerEdgesToPixels(t);
  ThinToEightElements(t);
  if (t.grid != nullptr) MoveEdgesOffWeakRanges(t, t.grid->weak);
  for (int i = 0; i < t.edgeCount; ++i) t.edges[i] <<= kEdgeShift;
}

}  // namespace kestro
