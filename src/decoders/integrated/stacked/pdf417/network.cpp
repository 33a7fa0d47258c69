// The grid network: the row indicators beside the start or stop pattern are read row after row, their values voted,
// and the symbol's rows, columns and error-correction level follow. Rows are checked by a robust fit of the records'
// spacing, and every row indicator that joins its neighbours becomes the first cell of its row.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"

namespace kestro {
namespace {

using pdf417::kClusters;
using pdf417::kCodewordModules;
using pdf417::kIndicatorFieldValues;

constexpr int kMostRecords = 50;
// A move is one module long, so a direction is given up after eight modules in a row without a
// codeword.
constexpr int kMovesWithoutCodeword = 8;
constexpr int kConfirmingVotes = 3;
constexpr int kConfirmedValues = 3;
constexpr float kLeastRowHeight = 0.5f;   // modules
constexpr float kOutlierResidual = 1.5f;  // row heights
constexpr float kMostGap = 1.0f;          // |u . q| x 17 against |u|²: about two modules along the row
constexpr float kMostOffset = 0.75f;      // |u x q| x 17 against rowHeight |u|²: about 1.5 rows across

struct RowRecord {
  int codeword = 0;
  uint32_t pattern = 0;
  IntgLineF line;
  int cluster = 0;
  int row = 0;
  bool keep = true;
  int32_t upperLevel = 0;
  int32_t lowerLevel = 0;
  float residual = 0;
};

using Votes = std::array<std::array<int, kIndicatorFieldValues>, kClusters>;

struct Walk {
  std::array<RowRecord, kMostRecords> records;
  int count = 0;
  Votes votes{};
  // Counts pairs of cluster and field value that have reached kConfirmingVotes; at
  // kConfirmedValues the walk ends early, in both directions.
  int confirmed = 0;

  std::span<RowRecord> Records() { return std::span(records).first(static_cast<size_t>(count)); }
};

// Reads one row indicator at the tracker's line; the record it makes, or nothing.
bool ReadIndicator(IntgPdfGrid& g, Walk& w) {
  IntgScanTracker& t = g.tracker;
  if (!IntgTrackerStep(t, true)) return false;
  IntgPdfCodewordRead read;
  for (;;) {
    if (!IntgTrackerNext(t)) return false;
    read.cluster = -1;
    if (IntgPdfCodewordFromWidths(t, read, true)) break;
  }
  // The remainder is the field that rows of one cluster share, so their votes add up although
  // their codewords differ. The equality test counts a value once, at its third vote, and not
  // again at its fourth.
  int& votes = w.votes[static_cast<size_t>(read.cluster)][static_cast<size_t>(read.codeword % kIndicatorFieldValues)];
  if (++votes == kConfirmingVotes) ++w.confirmed;
  IntgTrackerRealign(t);
  IntgTrackerComputeWidths(t);
  // Nothing here checks the bound: the caller must make sure that count is below kMostRecords.
  // Line and levels are taken after the realignment, codeword and pattern from the read before it.
  w.records[static_cast<size_t>(w.count++)] = {.codeword = read.codeword,
                                               .pattern = read.pattern,
                                               .line = t.line,
                                               .cluster = read.cluster,
                                               .row = pdf417::RowOfIndicator(read.codeword, read.cluster),
                                               .upperLevel = t.thresholdA,
                                               .lowerLevel = t.thresholdB};
  return true;
}

// Walks from the seed to one side, then from the seed again to the other, adding to the same
// votes. The line is moved before the first read, so the seed's own position is not read. Each
// move starts from the line the tracker was left with, not from a fixed raster.
void WalkRows(IntgPdfGrid& g, Walk& w, IntgPointF step, const IntgLineF& seed) {
  for (const float s : {1.0f, -1.0f}) {
    g.tracker.line = seed;
    const IntgPointF move = TrackPointScaled(step, s);
    for (int misses = 0; misses < kMovesWithoutCodeword && w.count < kMostRecords;) {
      g.tracker.line = TrackLineMoved(g.tracker.line, move);
      if (ReadIndicator(g, w)) {
        misses = 0;
        if (w.confirmed >= kConfirmedValues) return;
      } else {
        ++misses;
      }
    }
  }
}

// The distance between the lines' midpoints in modules. The sums of both ends are twice the
// midpoints, and lenSq is the square of two codeword lengths added, so the twos cancel: midpoints
// 12 pixels apart on 34-pixel codewords give 17 * 24 / 68 = 6 modules.
float MidpointDistance(const IntgLineF& a, const IntgLineF& b, float lenSq) {
  const float dx = a.start.x + a.end.x - b.start.x - b.end.x;
  const float dy = a.start.y + a.end.y - b.start.y - b.end.y;
  return kCodewordModules * std::sqrt((dx * dx + dy * dy) / lenSq);
}

struct RowFit {
  float rowHeight;
  float lenSq;
};

// The rows' spacing from the two records furthest apart, outliers dropped.
std::optional<RowFit> FitRows(Walk& w) {
  // If the two extreme records give no good fit, both are dropped and the second round tries the
  // next pair. Records dropped in one round stay dropped.
  for (int round = 0; round < 2; ++round) {
    const auto kept = [&] {
      std::vector<RowRecord*> r;
      for (RowRecord& rec : w.Records()) {
        if (rec.keep) r.push_back(&rec);
      }
      return r;
    }();
    if (kept.empty()) return std::nullopt;
    RowRecord* m = kept.front();
    RowRecord* big = kept.front();
    for (RowRecord* r : kept) {
      if (r->row < m->row) m = r;
      if (r->row > big->row) big = r;
    }
    if (big->row > m->row) {
      const IntgPointF d = TrackPointSum(TrackLineVector(m->line), TrackLineVector(big->line));
      const float lenSq = d.x * d.x + d.y * d.y;
      const float h =
          lenSq > 0 ? MidpointDistance(m->line, big->line, lenSq) / static_cast<float>(big->row - m->row) : 0.0f;
      if (h >= kLeastRowHeight) {
        int outliers = 0;
        for (RowRecord* r : kept) {
          // With rows 0 and 10 lying 30 modules apart, h is 3 and row 4 is expected at 12 modules;
          // a record 4.5 modules or more from its place is an outlier.
          r->residual = std::abs(h * static_cast<float>(r->row - m->row) - MidpointDistance(m->line, r->line, lenSq));
          if (r->residual >= kOutlierResidual * h) ++outliers;
        }
        const int count = static_cast<int>(kept.size());
        // The two extremes define the line and have no residual of their own, so only the other
        // count - 2 can disagree, and at most half of them may: two of six records, none of three.
        if (outliers <= (count - 2) / 2) {
          float sum = 0;
          int remaining = 0;
          for (RowRecord* r : kept) {
            if (r->residual >= kOutlierResidual * h) {
              r->keep = false;
            } else {
              sum += r->residual;
              ++remaining;
            }
          }
          // At least one record besides the extremes must support the spacing, and the mean
          // residual of those others must stay below one row height.
          if (remaining > 2 && sum / static_cast<float>(remaining - 2) < h) return RowFit{h, lenSq};
        }
      }
    }
    m->keep = false;
    big->keep = false;
  }
  return std::nullopt;
}

// The first value with the most votes, per cluster.
std::array<int, kClusters> VotedValues(const Votes& votes) {
  std::array<int, kClusters> a{};
  for (int c = 0; c < kClusters; ++c) {
    const auto& v = votes[static_cast<size_t>(c)];
    // A cluster without votes gives 0, since the first of equal counts wins.
    a[static_cast<size_t>(c)] = static_cast<int>(std::ranges::max_element(v) - v.begin());
  }
  return a;
}

bool GridFromRowIndicators(IntgPdfGrid& g, Walk& w) {
  const std::array<int, kClusters> a = VotedValues(w.votes);
  const pdf417::Side side = g.startSeen ? pdf417::Side::Left : pdf417::Side::Right;
  std::array<int, kClusters> field{};
  for (int c = 0; c < kClusters; ++c) {
    // The same cluster carries a different field in the left and the right indicators, so the
    // values are put in field order before the size is worked out.
    field[static_cast<size_t>(pdf417::FieldOfIndicator(side, c))] = a[static_cast<size_t>(c)];
  }
  const pdf417::SymbolSize size = pdf417::SymbolSize::FromIndicators(field[0], field[1], field[2]);
  g.rows = size.rows;
  g.columns = size.columns;
  g.ecLevel = size.level;
  g.stride = g.columns + 2;
  // This has to come before the cells are filled or indexed: rows times stride must fit the cell
  // array. A size with fewer codewords than its own check words is refused as well.
  if (g.stride * g.rows > kIntgPdfMostCells || g.columns * g.rows < size.CheckWords()) return false;
  // Records that disagree with the vote of their cluster are taken as misread and kept out of both
  // the fit and the seeding.
  for (RowRecord& r : w.Records()) {
    r.keep = r.codeword % kIndicatorFieldValues == a[static_cast<size_t>(r.cluster)];
  }
  const auto fit = FitRows(w);
  if (!fit) return false;
  g.rowHeight = fit->rowHeight;
  // lenSq comes from two codeword vectors added, hence twice 17 modules: 68 pixels make a module
  // of 2 pixels.
  g.moduleWidth = std::sqrt(fit->lenSq) / (2 * kCodewordModules);
  return true;
}

bool SeedGrid(IntgPdfGrid& g, Walk& w) {
  std::fill_n(g.cells.begin(), g.rows * g.stride, IntgPdfCell{});
  const int column = g.IndicatorColumn();
  bool placed = false;
  for (const RowRecord& r : w.Records()) {
    if (!r.keep || r.row >= g.rows) continue;
    IntgPdfCell& cell = g.At(r.row, column);
    if (cell.codeword == kIntgPdfUnread) {
      cell.codeword = r.codeword;
      cell.pattern = r.pattern;
      cell.line = r.line;
      cell.upperLevel = r.upperLevel;
      cell.lowerLevel = r.lowerLevel;
      // The flood fill may reject the cell and mark it unread again, so a rise of placedCells is
      // the sign that it was accepted. A later record of the same row can then still fill a
      // rejected cell.
      const int before = g.placedCells;
      IntgGridFloodFill(g, r.row, column);
      placed = placed || g.placedCells > before;
    } else if (cell.codeword == r.codeword) {
      // A repeated read of the row widens the range of its levels; a lower level of 0 is ignored.
      cell.upperLevel = std::max(cell.upperLevel, r.upperLevel);
      if (r.lowerLevel != 0 && r.lowerLevel < cell.lowerLevel) cell.lowerLevel = r.lowerLevel;
    }
  }
  return placed;
}

void ForgetBoundary(IntgPdfGrid& g, int row, int column) {
  if (g.Inside(row, column)) g.At(row, column).boundaryDirection.x = kIntgPdfNoBoundary;
}

// A cell and its right neighbour must lie end to end along one row; a pair that does not loses both codewords.
bool CheckNeighbour(IntgPdfGrid& g, int row, int column) {
  // A neighbour that is missing or unread cannot contradict the cell, so the pair passes.
  if (!g.Inside(row, column) || !g.Inside(row, column + 1)) return true;
  IntgPdfCell& a = g.At(row, column);
  IntgPdfCell& b = g.At(row, column + 1);
  if (!a.Read() || !b.Read()) return true;
  const IntgPointF u = TrackPointDifference(b.line.end, a.line.start);
  const IntgPointF q = TrackPointDifference(b.line.start, a.line.end);
  const float uu = u.x * u.x + u.y * u.y;
  const float along = std::abs(u.x * q.x + u.y * q.y) * kCodewordModules;
  const float across = std::abs(u.x * q.y - u.y * q.x) * kCodewordModules;
  // For 2-pixel modules u is about 68 pixels long and uu 4624: a gap of 3 pixels gives 3468 and
  // passes, one of 5 gives 5780 and fails. With rows 3 modules high the offset across may reach 9
  // pixels.
  if (along <= kMostGap * uu && across <= kMostOffset * g.rowHeight * uu) return true;
  a.codeword = b.codeword = kIntgPdfUnread;
  // A boundary is kept with the upper of its two rows, so a lost cell invalidates its own and that
  // of the row above; row - 1 may be outside the grid.
  for (const int r : {row, row - 1}) {
    ForgetBoundary(g, r, column);
    ForgetBoundary(g, r, column + 1);
  }
  return false;
}

}  // namespace

// Accepts one cell and queues it for further work; it does not spread by itself. The caller must
// have stored codeword and line first, as both side neighbours are checked against them.
// Boundaries are computed only where the cell above or below has been read.
void IntgGridFloodFill(IntgPdfGrid& g, int row, int column) {
  if (column > 0 && !CheckNeighbour(g, row, column - 1)) return;
  if (column <= g.columns && !CheckNeighbour(g, row, column)) return;
  g.workStack.push_back({static_cast<int16_t>(row), static_cast<int16_t>(column)});
  ++g.placedCells;
  if (row > 0 && g.At(row - 1, column).Read()) IntgPdfCellEdgeGeometry(g, row - 1, column);
  if (row < g.rows - 1 && g.At(row + 1, column).Read()) IntgPdfCellEdgeGeometry(g, row, column);
}

bool IntgPdfBuildGrid(IntgPdfGrid& g) {
  const IntgLineF& segment = g.ctx->refined.cross;
  const IntgPointF d = TrackLineVector(segment);
  // The seed is the pattern's segment shifted by its own length onto the indicator: from (100,
  // 50)-(134, 50) to (134, 50)-(168, 50) after a start pattern, or to (66, 50)-(100, 50) before a
  // stop pattern. The step is then (0, 2), one module across the rows.
  const IntgLineF seed = g.startSeen ? IntgLineF{segment.end, TrackPointSum(segment.end, d)}
                                     : IntgLineF{TrackPointDifference(segment.start, d), segment.start};
  const IntgPointF step{-d.y / kCodewordModules, d.x / kCodewordModules};
  Walk w;
  WalkRows(g, w, step, seed);
  // Both must be reset before SeedGrid, whose flood fills push to the stack and count the placed
  // cells.
  g.workStack.clear();
  g.placedCells = 0;
  if (!GridFromRowIndicators(g, w) || !SeedGrid(g, w)) return false;
  // Even a seeded grid is refused when its size is outside the symbology's limits; the cells and
  // sizes written so far then stay in g.
  return g.rows >= pdf417::kMinRows && g.rows * g.columns <= pdf417::kMaxCodewords;
}

}  // namespace kestro
