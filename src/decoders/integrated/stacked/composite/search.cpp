// Finding the 2D component beside a linear symbol, or beside a MicroPDF417 row address pattern: across the expected
// place the rows show as a periodic change of grey; their period and phase give the first row, a codeword read there
// seeds the grid, and the layouts that the linear symbol allows are grown and tried in turn.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/stacked/composite/composite.h"
#include "decoders/symbology/pdf417/compaction.h"

namespace kestro {
namespace {

using pdf417::kClusters;
using pdf417::kCodewordModules;
using pdf417::kIndicatorFieldValues;

constexpr int kLines = kCodewordModules;  // across the rows, one a module along them
constexpr int kCentreLine = kLines / 2;
constexpr int kSamples = 32;
constexpr int kValues = kSamples - 2;
constexpr int kWindow = 20;
constexpr int kMostSlant = 5;
constexpr int kLeastPeakDistance = 4;
constexpr int kSeedRow = 45;
constexpr int kNotifyNoComponent = 1;
constexpr int kMostFindlessPasses = 3;
constexpr int kStepsAway = 3;  // across-row vectors between two passes

// The cells per row of the MicroPDF417 layouts by data columns, and where each search record seeds them.
constexpr std::array<int, 4> kCellsPerRow{3, 4, 6, 7};
constexpr std::array<std::array<int, 4>, 3> kSeedColumns{{{1, 1, 1, 1}, {-1, -1, 3, 4}, {1, 2, 4, 5}}};

IntgCompositeContext& Work() {
  // About 50 KB: kept once in static storage.
  static IntgCompositeContext context;
  return context;
}

IntgPoint Shifted(IntgPoint b, int shift) {
  return shift >= 0 ? IntgPoint{WrapMul(b.x, 1 << shift), WrapMul(b.y, 1 << shift)} : IntgPointShr(-shift, b);
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct RowStructure {
  IntgPoint start;
  IntgPoint step;
  int32_t rowHeight;
};

using ChangeLines = std::array<std::array<int32_t, kValues>, kLines>;
using RowProfile = std::array<int64_t, kWindow>;

constexpr int kSlantUnits = 8;                 // a slant of k moves the window k eighths of a sample a line
constexpr int kLeastPeakShare = 16;            // a peak must reach a sixteenth of the strongest sum
constexpr int kPeakWeightShift = 8;            // keeps the pair products in range
constexpr int kPeakToSample = kMostSlant + 1;  // the window's offset, and the gradient's centre one sample on
constexpr int kFixedShift = 12;                // of the along-row position
constexpr double kRowHeightScale = 65536;

// The squared grey change across the rows, line by line, two samples apart.
ChangeLines MeasureChange(IntgDecodeContext& ctx, const IntgCompositeRecord& record, IntgPoint across) {
  ChangeLines change{};
  for (int j = 0; j < kLines; ++j) {
    std::array<int32_t, kSamples> s{};
    IntgSampleLine(ctx.image, IntgPointAxpy(j, record.moduleStep, record.start), across, s);
    for (int n = 0; n < kValues; ++n)
      change[static_cast<size_t>(j)][static_cast<size_t>(n)] = (s[n] - s[n + 2]) * (s[n] - s[n + 2]);
  }
  return change;
}

struct SlantedProfile {
  int slant = -kMostSlant;
  int64_t strongest = -1;
  RowProfile profile{};
};

// The slant of the bars whose summed change has the strongest peak, and that sum.
SlantedProfile BestSlant(const ChangeLines& change) {
  SlantedProfile best;
  for (int k = -kMostSlant; k <= kMostSlant; ++k) {
    RowProfile sums{};
    for (int j = 0; j < kLines; ++j) {
      const int from = kMostSlant + FloorDiv(k * (j - kCentreLine), kSlantUnits);
      for (int i = 0; i < kWindow; ++i)
        sums[static_cast<size_t>(i)] += change[static_cast<size_t>(j)][static_cast<size_t>(from + i)];
    }
    const int64_t score = *std::ranges::max_element(sums);
    if (score > best.strongest) {
      best.strongest = score;
      best.slant = k;
      best.profile = sums;
    }
  }
  return best;
}

struct PeakPair {
  int first = -1;
  int distance = 0;
};

// Of the profile's peaks, the pair at least kLeastPeakDistance apart that is strongest and farthest.
std::optional<PeakPair> StrongestPeakPair(const SlantedProfile& slanted) {
  const RowProfile& profile = slanted.profile;
  std::array<int, kWindow> peaks{};
  std::array<int64_t, kWindow> weights{};
  int count = 0;
  for (int i = 1; i < kWindow - 1; ++i) {
    const int64_t v = profile[static_cast<size_t>(i)];
    if (kLeastPeakShare * v >= slanted.strongest && v >= profile[static_cast<size_t>(i - 1)] &&
        v > profile[static_cast<size_t>(i + 1)]) {
      peaks[static_cast<size_t>(count)] = i;
      weights[static_cast<size_t>(count++)] = v >> kPeakWeightShift;
    }
  }
  if (count < 2) return std::nullopt;
  PeakPair pair;
  int64_t bestPair = -1;
  for (int a = 0; a < count; ++a) {
    for (int b = a + 1; b < count; ++b) {
      const int d = peaks[static_cast<size_t>(b)] - peaks[static_cast<size_t>(a)];
      if (d < kLeastPeakDistance) continue;
      const int64_t score = d * weights[static_cast<size_t>(a)] * weights[static_cast<size_t>(b)];
      if (score > bestPair) {
        bestPair = score;
        pair = {peaks[static_cast<size_t>(a)], d};
      }
    }
  }
  if (pair.first < 0) return std::nullopt;
  return pair;
}

// The row height: the peak distance over the harmonic whose comb fits the profile best.
double RowHeight(const RowProfile& profile, PeakPair pair) {
  const double theta = 2 * std::numbers::pi / pair.distance;
  int harmonic = 1;
  double bestFit = -1e300;
  for (int n = 1; std::cos(n * theta) >= 0; ++n) {
    double fit = 0;
    for (int i = 0; i < kWindow; ++i) {
      fit += std::trunc(64 * std::cos(n * theta * (i - pair.first))) *
             static_cast<double>(profile[static_cast<size_t>(i)]);
    }
    if (fit > bestFit) {
      bestFit = fit;
      harmonic = n;
    }
  }
  return static_cast<double>(pair.distance) / harmonic;
}

// The rows across the record's place: their first middle line and height, and the slant of the bars.
std::optional<RowStructure> FindRows(IntgDecodeContext& ctx, const IntgCompositeRecord& record, int shift) {
  const IntgPoint across = Shifted(record.acrossRow, shift);
  const SlantedProfile slanted = BestSlant(MeasureChange(ctx, record, across));
  const auto pair = StrongestPeakPair(slanted);
  if (!pair) return std::nullopt;
  const double height = RowHeight(slanted.profile, *pair);
  const IntgPoint step =
      IntgPointAdd(record.moduleStep, {across.x * slanted.slant / kSlantUnits, across.y * slanted.slant / kSlantUnits});
  const auto along = static_cast<int32_t>(std::lround((pair->first + kPeakToSample - height / 2) * (1 << kFixedShift)));
  IntgPoint start{record.start.x + static_cast<int32_t>((static_cast<int64_t>(across.x) * along) >> kFixedShift),
                  record.start.y + static_cast<int32_t>((static_cast<int64_t>(across.y) * along) >> kFixedShift)};
  // The rows were found on the middle line; the codeword starts half its width back along the corrected step.
  start = IntgPointAxpy(kCentreLine, record.moduleStep, start);
  start = IntgPointAxpy(-kCentreLine, step, start);
  const auto rowHeight =
      static_cast<int32_t>(static_cast<int64_t>(height * kRowHeightScale + 0.5) >> (kFixedShift - shift));
  return RowStructure{start, step, rowHeight};
}

void Seed(IntgCompositeContext& c, int column, int row, const RowStructure& rows, int codeword) {
  IntgCompositeResetCells(c);
  c.success = false;
  IntgCompositeCell& cell = c.At(column, row);
  cell.codeword = codeword;
  cell.rowHeight = rows.rowHeight;
  cell.start = rows.start;
  cell.step = rows.step;
  cell.nextColumn = cell.nextRow = -1;
  c.queues[0] = {static_cast<int16_t>(column), static_cast<int16_t>(row)};
}

int WrapAddress(int v) { return ((v - 1) % pdf417::kRowAddresses + pdf417::kRowAddresses) % pdf417::kRowAddresses + 1; }

// The sizes with the layout's cells and the voted address offset, in table order; true at the first that corrects.
bool TrySizes(IntgCompositeContext& c) {
  if (c.addressBase == kIntgNoRowAddressBase) return false;
  const auto most = std::ranges::max_element(c.offsetVotes);
  if (*most <= 1) return false;
  const int offset = 8 * static_cast<int>(most - c.offsetVotes.begin());
  const int side = c.columns < 5 ? c.firstSide / 2 : c.firstSide;
  for (const pdf417::MicroSize& size : pdf417::kMicroSizes) {
    if (size.rotation != offset) continue;
    bool fits = false;
    for (int columns = size.fewestColumns; columns <= size.mostColumns; ++columns) {
      fits = fits || kCellsPerRow[static_cast<size_t>(columns - 1)] == c.columns;
    }
    if (!fits) continue;
    c.size = &size;
    c.rows = size.rows;
    c.firstRow = WrapAddress(offset * side + c.addressBase + size.firstAddress + 1);
    if (IntgCompositeCorrect(c)) return true;
  }
  return false;
}

bool TryMicroLayouts(IntgDecodeContext& ctx, int record, int mask, const RowStructure& rows, int codeword,
                     int cluster) {
  IntgCompositeContext& c = Work();
  const int32_t flags = ctx.composite.flags;
  for (int u = 3; u >= 0; --u) {
    const int seedColumn = kSeedColumns[static_cast<size_t>(record)][static_cast<size_t>(u)];
    if ((mask >> u & 1) == 0 || seedColumn < 0) continue;
    c.ctx = &ctx;
    c.mode = flags;
    c.layout = IntgCompositeLayout::Micro;
    c.columns = kCellsPerRow[static_cast<size_t>(u)];
    c.gridRows = kIntgCompositeGridRows;
    c.firstRow = 0;
    c.size = nullptr;
    Seed(c, seedColumn, kSeedRow + cluster, rows, codeword);
    IntgCompositeGrowGrid(c);
    if (!TrySizes(c)) continue;
    c.mode = c.size->IsCcA() ? 1 : (flags & kIntgCompositeKind10) + 2;
    IntgCompositeReport(c);
    return true;
  }
  return false;
}

// The first largest bin of the row class's indicators in the grid rows below the given one; nothing when it has none.
std::optional<int> VoteRowClass(const IntgCompositeContext& c, int rowClass, int belowRow) {
  std::array<int, kIndicatorFieldValues> bins{};
  for (int r = rowClass; r < belowRow; r += kClusters) {
    const int32_t cw = c.At(0, r).codeword;
    if (cw >= 0) ++bins[static_cast<size_t>(cw % kIndicatorFieldValues)];
  }
  const auto most = std::ranges::max_element(bins);
  if (*most == 0) return std::nullopt;
  return static_cast<int>(most - bins.begin());
}

}  // namespace

std::optional<IntgRowIndicatorVote> IntgVoteRowIndicators(const IntgCompositeContext& c) {
  const auto rowsField = VoteRowClass(c, 0, c.gridRows);
  const auto levelField = VoteRowClass(c, 1, c.gridRows);
  if (!rowsField || !levelField) return std::nullopt;
  const int rows = 3 * *rowsField + *levelField % 3 + 1;
  // The columns are voted only inside the rows that the other two classes give: a short component has a single
  // row of that class, and a cell read beyond its last row (on the linear symbol's bars) would tie with it.
  const auto columnsField = VoteRowClass(c, 2, std::min(rows, c.gridRows));
  if (!columnsField) return std::nullopt;
  return IntgRowIndicatorVote{{*rowsField, *levelField, *columnsField}, rows, *levelField / 3, *columnsField + 3};
}

namespace {

bool TryPdfLayout(IntgDecodeContext& ctx, const RowStructure& rows, int codeword, int cluster) {
  if (codeword >= pdf417::kDataValues) return false;
  const int seedRow = pdf417::RowOfIndicator(codeword, cluster);
  if (seedRow >= kIntgCompositeGridRows) return false;
  IntgCompositeContext& c = Work();
  c.ctx = &ctx;
  c.mode = ctx.composite.flags;
  c.layout = IntgCompositeLayout::Pdf;
  c.columns = 3;
  c.gridRows = kIntgCompositeGridRows;
  c.size = nullptr;
  Seed(c, 0, seedRow, rows, codeword);
  IntgCompositeGrowGrid(c);
  const auto found = IntgVoteRowIndicators(c);
  if (!found) return false;
  const pdf417::SymbolSize size{found->rows, found->columns - 2, found->level};
  if (found->level > pdf417::kMaxLevel || found->rows > kIntgCompositeGridRows ||
      size.CheckWords() >= size.Codewords() || found->columns * found->rows > kIntgCompositeMostCells) {
    return false;
  }
  // The cells grown so far keep their places in the grid of the voted size.
  std::array<IntgCompositeCell, 3 * kIntgCompositeGridRows> grown{};
  for (int r = 0; r < c.gridRows; ++r) {
    for (int col = 0; col < 3; ++col) grown[static_cast<size_t>(3 * r + col)] = c.At(col, r);
  }
  c.columns = found->columns;
  c.gridRows = found->rows;
  c.rows = found->rows;
  c.ecLevel = found->level;
  IntgCompositeResetCells(c);
  const std::array<int, kClusters>& fieldOfRow = found->fields;
  for (int r = 0; r < c.rows; ++r) {
    for (int col = 0; col < 3 && col < c.columns; ++col) {
      const IntgCompositeCell& old = grown[static_cast<size_t>(3 * r + col)];
      if (old.codeword < 0) continue;
      if (col == 0 && old.codeword % kIndicatorFieldValues != fieldOfRow[static_cast<size_t>(r % kClusters)]) continue;
      IntgCompositeCell& cell = c.At(col, r);
      cell = old;
      cell.nextColumn = c.queues[0].column;
      cell.nextRow = c.queues[0].row;
      c.queues[0] = {static_cast<int16_t>(col), static_cast<int16_t>(r)};
    }
  }
  IntgCompositeGrowGrid(c);
  if (!IntgCompositeCorrect(c)) return false;
  c.mode = kIntgCompositePdfLayout;
  IntgCompositeReport(c);
  return true;
}

}  // namespace

IntgCompositeFind IntgSearchCompositeComponent(IntgDecodeContext& ctx, int record, int scaleShift, int layoutMask) {
  if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
  const auto rows = FindRows(ctx, ctx.composite.records[static_cast<size_t>(record)], scaleShift);
  if (!rows) return IntgCompositeFind::NoRows;
  IntgCompositeContext& c = Work();
  c.ctx = &ctx;
  IntgPoint start = rows->start, step = rows->step;
  IntgCodewordReader reader{.start = &start, .step = &step, .modules = kCodewordModules};
  IntgCompositeReadCodeword(c, reader);
  if (reader.codeword < 0) return IntgCompositeFind::NoCodeword;
  IntgCompositeRefineCellStep(reader);
  const RowStructure seeded{start, step, rows->rowHeight};
  const int32_t flags = ctx.composite.flags;
  if ((flags & kIntgCompositeMicroLayouts) != 0 &&
      TryMicroLayouts(ctx, record, layoutMask, seeded, reader.codeword, reader.cluster)) {
    return IntgCompositeFind::Decoded;
  }
  if ((flags & kIntgCompositePdfLayout) != 0 && TryPdfLayout(ctx, seeded, reader.codeword, reader.cluster)) {
    return IntgCompositeFind::Decoded;
  }
  return IntgCompositeFind::NotDecoded;
}

bool IntgSearchMicroPdfAt(IntgDecodeContext& ctx, int record, int scaleShift) {
  constexpr int kEveryLayout = 15;
  return IntgSearchCompositeComponent(ctx, record, scaleShift, kEveryLayout) == IntgCompositeFind::Decoded;
}

bool IntgDecodeLinkedComposite(IntgDecodeContext& ctx) {
  IntgCompositeSearch& search = ctx.composite;
  const int32_t flags = search.flags;
  if (flags == kIntgNoComposite) return false;
  std::array<bool, 3> done{};
  std::array<int, 3> passes{}, finds{};
  if ((flags & kIntgCompositeMicroLayouts) != 0) {
    if (search.level <= 2) done[1] = true;
    if ((flags & kIntgCompositeKind10) != 0) done[1] = done[2] = true;
  }
  if ((flags & kIntgCompositePdfLayout) != 0) done[1] = done[2] = true;
  const int mask = search.level >= 1 && search.level <= 4 ? 1 << (search.level - 1) : 0;
  while (!std::ranges::all_of(done, [](bool d) { return d; })) {
    for (size_t i = 0; i < done.size(); ++i) {
      if (done[i]) continue;
      for (const int shift : {-2, -1, 0}) {
        const IntgCompositeFind r = IntgSearchCompositeComponent(ctx, static_cast<int>(i), shift, mask);
        if (r == IntgCompositeFind::Decoded) return true;
        if (r == IntgCompositeFind::NotDecoded) {
          passes[i] = 0;
          ++finds[i];
        }
      }
      ++passes[i];
      if (passes[i] > 1 && (finds[i] > 0 || passes[i] > kMostFindlessPasses)) done[i] = true;
      IntgCompositeRecord& record = search.records[i];
      record.start = IntgPointAxpy(kStepsAway, record.acrossRow, record.start);
    }
  }
  if (IntgHostNotify(kNotifyNoComponent) == kIntgHostStop) IntgAbandonDecode();
  return false;
}

}  // namespace kestro
