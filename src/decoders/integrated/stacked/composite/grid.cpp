// The cell grid of a composite component or MicroPDF417 symbol: one codeword or row address pattern read along a
// line, the line's start and module step corrected from the edges found, growth from cell to cell over the grid, and
// the data cells gathered and corrected.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <tuple>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/stacked/composite/composite.h"
#include "decoders/integrated/stacked/pdf417/codeword_table.h"
#include "decoders/integrated/stacked/pdf417/gf929.h"

namespace kestro {
namespace {

using pdf417::kAddressElements;
using pdf417::kAddressModules;
using pdf417::kClusters;
using pdf417::kCodewordModules;
using pdf417::kRowAddresses;

constexpr int kSamplesPerModule = 3;
constexpr int kDenseSamples = 2 * kSamplesPerModule;  // after doubling
constexpr int kLeadModules = 2;
constexpr int kStepShift = 8;  // the sub-step and the step factor are in 1/256
constexpr int32_t kThirdOfModule = 85;
constexpr int32_t kStepOne = 1 << kStepShift;
constexpr int kWidthShift = 16;  // element widths are scaled in 1/65536 module
constexpr int32_t kLargestNibble = 15;
constexpr int kTotalTolerance = 24;  // dense samples a codeword may fall short of its nominal width
constexpr int kExpectedFirstBar = kLeadModules * kDenseSamples;
constexpr int kPollEvery = 16;
constexpr int kFewestCheckCells = 5;  // below it the two side columns are neighbours

// Module offsets of the cell starts for 3, 4, 6 and 7 cells a row, then the row's end.
constexpr std::array<int, 4> kThreeCells{0, 10, 27, 37};
constexpr std::array<int, 5> kFourCells{0, 10, 27, 44, 54};
constexpr std::array<int, 7> kSixCells{0, 10, 27, 37, 54, 71, 81};
constexpr std::array<int, 8> kSevenCells{0, 10, 27, 44, 54, 71, 88, 98};
static_assert(kSevenCells[2] == pdf417::MicroColumnStart(4, 1) && kSixCells[3] == pdf417::MicroColumnStart(3, 1));
static_assert(kSevenCells.back() == pdf417::MicroWidth(4) - 1 && kThreeCells.back() == pdf417::MicroWidth(1) - 1);

// A row address pattern by its five pair sums, each a nibble, the first highest, with its first bar above them.
struct AddressKey {
  uint32_t sums;
  int firstBar;
};

using AddressTable = std::array<AddressKey, kRowAddresses>;

constexpr AddressTable AddressKeys(int set) {
  AddressTable table{};
  for (int n = 0; n < kRowAddresses; ++n) {
    const auto& e = pdf417::kRowAddressPatterns[static_cast<size_t>(set * kRowAddresses + n)];
    uint32_t key = 0;
    for (int k = 0; k + 1 < kAddressElements; ++k) key = key << 4 | static_cast<uint32_t>(e[k] + e[k + 1]);
    table[static_cast<size_t>(n)] = {key, e[0]};
  }
  return table;
}
constexpr std::array<AddressTable, 2> kAddressKeys{AddressKeys(0), AddressKeys(1)};  // sides, centre

// ---- Reading ----

// Alternate crossings of the middle level: the first sample at or above it, then the first below, and so on.
int Crossings(std::span<const int32_t> v, std::span<int32_t> out) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const int32_t threshold = (*lo + *hi) >> 1;
  int found = 0;
  bool above = true;
  for (size_t i = 0; i < v.size() && found < static_cast<int>(out.size()); ++i) {
    if ((v[i] >= threshold) == above) {
      out[static_cast<size_t>(found++)] = static_cast<int32_t>(i);
      above = !above;
    }
  }
  // The end of the samples closes the last element, as the end of a profile does.
  if (found < static_cast<int>(out.size())) out[static_cast<size_t>(found++)] = static_cast<int32_t>(v.size()) - 1;
  return found;
}

int ReadCodewordValue(const IntgCodewordReader& r) {
  const std::span<const int32_t, kIntgPdfPairSums> t(r.pairSums.data(), kIntgPdfPairSums);
  const auto cluster = IntgPdfClusterOf(t);
  if (!cluster) return -1;
  const auto codeword = IntgPdfCodewordOfPairSums(*cluster, t);
  return codeword ? *codeword : -1;
}

int ReadAddress(const IntgCodewordReader& r) {
  uint32_t key = 0;
  for (int k = 0; k < kAddressElements - 1; ++k)
    key = key << 4 | static_cast<uint32_t>(std::clamp(r.pairSums[k], 0, kLargestNibble));
  const AddressTable& table = kAddressKeys[r.centreAddress ? 1 : 0];
  for (int n = 0; n < kRowAddresses; ++n) {
    if (table[static_cast<size_t>(n)].sums == key) return n + 1;
  }
  return kIntgCompositeEmpty;
}

// ---- Growing ----

bool MicroLayout(const IntgCompositeContext& c) { return c.layout == IntgCompositeLayout::Micro; }

int ColumnModules(const IntgCompositeContext& c, int column) {
  if (!MicroLayout(c)) return kCodewordModules;
  return IntgMicroColumnPosition(c.columns, column + 1) - IntgMicroColumnPosition(c.columns, column);
}

int Side(const IntgCompositeContext& c, int column) { return column == 0 ? 0 : (column == c.columns - 1 ? 2 : 1); }

bool Mirrored(const IntgCompositeContext& c) { return c.ctx->params->Mirrored(); }

IntgPoint AcrossRows(const IntgPoint& step, int32_t h, int shift) {
  return {WrapMul(-step.y, h) >> shift, WrapMul(step.x, h) >> shift};
}

// Whether a row address pattern read at (column, row) fits the ones seen before; votes for the offset it implies.
bool AddressFits(IntgCompositeContext& c, int column, int row, int number) {
  const int side = Side(c, column);
  if (c.addressBase == kIntgNoRowAddressBase) {
    c.addressBase = row - number;
    c.firstSide = side;
    return true;
  }
  const auto wrap = [](int v) { return ((v - 1) % kRowAddresses + kRowAddresses) % kRowAddresses + 1; };
  const int d = row - c.addressBase;
  int ds = side - c.firstSide;
  if (c.columns < kFewestCheckCells) ds /= 2;
  if (ds == 0) return wrap(d) == number;
  for (int j = 0; j < static_cast<int>(c.offsetVotes.size()); ++j) {
    if (wrap(d + 8 * j * ds) == number) {
      ++c.offsetVotes[static_cast<size_t>(j)];
      return true;
    }
  }
  return false;
}

// The lines across a cell that tell how it sits on its row.
constexpr int kAlignLines = 5;
constexpr int kAlignGaps = kAlignLines - 1;
constexpr int kAlignSpacingShift = 5;  // the lines lie rowHeight / 32 apart
constexpr int kLastLeftModule = 7;     // the cell's halves, its middle module left out
constexpr int kFirstRightModule = 9;
constexpr int kLeastChangeShare = 8;  // a half whose change is under an eighth of the total says nothing
constexpr int kMoveShift = 4;         // a vote moves the start by a sixteenth of the line spacing
constexpr int kTurnShift = 7;         // and turns the step by 1/128 radian
constexpr int kHeightShift = 5;       // and changes the row height by a thirty-second

// Where a half of the cell's grey change lies between two neighbouring gaps: 1 mostly in the second, -1 mostly in the
// first, 0 neither or too little to tell.
int Lean(int32_t first, int32_t second, int32_t total) {
  const int32_t both = first + second;
  if (both * kLeastChangeShare < total) return 0;
  if (3 * first < both) return 1;
  if (3 * first > 2 * both) return -1;
  return 0;
}

// The cell moved across the row onto the middle of its row, turned and its row height set by where the grey changes
// between lines above and below it.
void AlignAcrossRow(IntgCompositeContext& c, IntgCompositeCell& cell) {
  const IntgPoint v = AcrossRows(cell.step, cell.rowHeight, kAlignSpacingShift);
  const IntgPoint first = IntgPointAdd(cell.start, IntgPointShr(1, cell.step));
  std::array<std::array<int32_t, kCodewordModules>, kAlignLines> lines{};
  constexpr int kMiddle = kAlignLines / 2;
  for (int o = -kMiddle; o <= kMiddle; ++o) {
    IntgSampleLine(c.ctx->image, IntgPointAxpy(o, v, first), cell.step, lines[static_cast<size_t>(o + kMiddle)]);
  }
  std::array<int32_t, kAlignGaps> left{}, right{};
  int32_t total = 0;
  for (size_t p = 0; p < kAlignGaps; ++p) {
    for (int m = 0; m < kCodewordModules; ++m) {
      const int32_t d = std::abs(lines[p][static_cast<size_t>(m)] - lines[p + 1][static_cast<size_t>(m)]);
      if (m <= kLastLeftModule) left[p] += d;
      if (m >= kFirstRightModule) right[p] += d;
    }
    total += left[p] + right[p];
  }
  const int upperLeft = Lean(left[0], left[1], total), upperRight = Lean(right[0], right[1], total);
  const int lowerLeft = Lean(left[2], left[3], total), lowerRight = Lean(right[2], right[3], total);
  const int sum = upperLeft + upperRight + lowerLeft + lowerRight;
  const int turn = upperRight + lowerRight - upperLeft - lowerLeft;
  const int height = lowerLeft + lowerRight - upperLeft - upperRight;
  cell.start = IntgPointAdd(cell.start, IntgPointShr(kMoveShift, IntgPointScale(sum, v)));
  if (turn != 0) {
    const int32_t x = cell.step.x;
    cell.step.x -= WrapMul(cell.step.y, turn) >> kTurnShift;
    cell.step.y += WrapMul(x, turn) >> kTurnShift;
  }
  const int32_t one = 1 << kHeightShift;
  cell.rowHeight = (cell.rowHeight * (height + one) + one / 2) >> kHeightShift;
}

void Push(IntgCompositeContext& c, int queue, int column, int row) {
  IntgCompositeCell& cell = c.At(column, row);
  IntgCompositeQueue& q = c.queues[static_cast<size_t>(queue)];
  cell.nextColumn = q.column;
  cell.nextRow = q.row;
  q = {static_cast<int16_t>(column), static_cast<int16_t>(row)};
}

void ReadNeighbour(IntgCompositeContext& c, const IntgCompositeCell& from, int column, int row, int toColumn,
                   int toRow) {
  IntgCompositeCell& cell = c.At(toColumn, toRow);
  cell.rowHeight = from.rowHeight;
  cell.step = from.step;
  cell.start = from.start;
  if (toColumn != column) {
    const int modules = MicroLayout(c)
                            ? IntgMicroColumnPosition(c.columns, toColumn) - IntgMicroColumnPosition(c.columns, column)
                            : (toColumn - column) * kCodewordModules;
    cell.start = IntgPointAxpy(modules, cell.step, cell.start);
  }
  if (toRow != row) {
    const int rows = Mirrored(c) ? row - toRow : toRow - row;
    cell.start = IntgPointAxpy(rows, AcrossRows(cell.step, cell.rowHeight, 4), cell.start);
  }
  const int modules = ColumnModules(c, toColumn);
  IntgCodewordReader reader{
      .start = &cell.start, .step = &cell.step, .modules = modules, .centreAddress = Side(c, toColumn) == 1};
  IntgCompositeReadCodeword(c, reader);
  cell.codeword = kIntgCompositeEmpty;
  if (reader.codeword < 0) return;
  if (modules == kAddressModules) {
    if (!AddressFits(c, toColumn, toRow, reader.codeword)) return;
  } else {
    if (reader.cluster != toRow % kClusters) return;
    if (!MicroLayout(c) && toColumn == 0 && pdf417::RowOfIndicator(reader.codeword, reader.cluster) != toRow) return;
  }
  cell.codeword = reader.codeword;
  IntgCompositeRefineCellStep(reader);
  if (modules != kAddressModules) AlignAcrossRow(c, cell);
  Push(c, modules == kAddressModules ? 1 : 0, toColumn, toRow);
}

IntgPoint SubStep(const IntgPoint& step) {
  return {WrapMul(step.x, kThirdOfModule) >> kStepShift, WrapMul(step.y, kThirdOfModule) >> kStepShift};
}

using CodewordSamples = std::array<int32_t, kSamplesPerModule * kCodewordModules + 4 * kSamplesPerModule>;
using DenseSamples = std::array<int32_t, 2 * std::tuple_size_v<CodewordSamples>>;

// The line from two modules before the cell to two after it, three samples a module, sharpened and then doubled by
// interpolation; answers the dense samples' count.
int SampleDense(IntgCompositeContext& c, const IntgCodewordReader& r, DenseSamples& dense) {
  const IntgPoint subStep = SubStep(*r.step);
  const int n = kSamplesPerModule * r.modules + 4 * kSamplesPerModule;
  CodewordSamples s{};
  IntgSampleLine(c.ctx->image, IntgPointAxpy(-kLeadModules * kSamplesPerModule, subStep, *r.start), subStep,
                 std::span(s).first(static_cast<size_t>(n)));
  CodewordSamples sharp = s;
  for (int i = 2; i < n - 2; ++i) sharp[i] = (4 * s[i] - s[i - 2] - s[i + 2]) >> 1;
  for (int i = 0; i < n; ++i) {
    dense[static_cast<size_t>(2 * i)] = sharp[i];
    if (i + 1 < n) dense[static_cast<size_t>(2 * i + 1)] = (sharp[i] + sharp[i + 1]) >> 1;
  }
  return 2 * n - 1;
}

// The pair sums of the elements from edge first to edge last, in modules of a codeword of the given width.
void MeasurePairSums(IntgCodewordReader& r, int first, int last) {
  const int32_t total = r.edges[last] - r.edges[first];
  const int64_t scale = (static_cast<int64_t>(r.modules) << kWidthShift) / total;
  const int64_t half = int64_t{1} << (kWidthShift - 1);
  for (int j = 1; j <= last - first - 1; ++j) {
    r.pairSums[static_cast<size_t>(j - 1)] =
        static_cast<int32_t>((scale * (r.edges[first + j + 1] - r.edges[first + j - 1]) + half) >> kWidthShift);
  }
  r.pairSumCount = last - first - 1;
}

}  // namespace

int IntgMicroColumnPosition(int cellsPerRow, int column) {
  const auto at = [column](std::span<const int> positions) {
    return positions[static_cast<size_t>(std::clamp(column, 0, static_cast<int>(positions.size()) - 1))];
  };
  switch (cellsPerRow) {
    case 3:
      return at(kThreeCells);
    case 4:
      return at(kFourCells);
    case 6:
      return at(kSixCells);
    default:
      return at(kSevenCells);
  }
}

void IntgCompositeReadCodeword(IntgCompositeContext& c, IntgCodewordReader& r) {
  r.codeword = kIntgCompositeEmpty;
  r.cluster = -1;
  r.pairSumCount = 0;
  const int m = r.modules;
  DenseSamples dense{};
  const int samples = SampleDense(c, r, dense);
  const int found = Crossings(std::span(dense).first(static_cast<size_t>(samples)), r.edges);
  r.edgeCount = std::max(found - 1, 0) & ~1;
  if (r.edgeCount <= 3) return;
  // The first bar's leading edge: whichever of the first two bar edges lies nearer where it is expected.
  const int first = std::abs(r.edges[3] - kExpectedFirstBar) < std::abs(r.edges[1] - kExpectedFirstBar) ? 3 : 1;
  const int last = first + (m == kCodewordModules ? pdf417::kCodewordElements : kAddressElements);
  if (last >= r.edgeCount) return;
  const int32_t total = r.edges[last] - r.edges[first];
  const int32_t nominal = (m + 2) * kDenseSamples;
  if (total < nominal - kTotalTolerance || total > nominal) return;
  r.firstEdge = first;
  MeasurePairSums(r, first, last);
  if (m == kCodewordModules) {
    const std::span<const int32_t, kIntgPdfPairSums> sums(r.pairSums.data(), kIntgPdfPairSums);
    const auto cluster = IntgPdfClusterOf(sums);
    r.cluster = cluster ? *cluster : -1;
    if (cluster) r.codeword = ReadCodewordValue(r);
    if (r.codeword < 0) r.codeword = kIntgCompositeEmpty;
  } else {
    r.codeword = ReadAddress(r);
  }
}

void IntgCompositeRefineCellStep(IntgCodewordReader& r) {
  if (r.codeword < 0) return;
  const bool codeword = r.modules == kCodewordModules;
  const int elements = codeword ? pdf417::kCodewordElements : kAddressElements;
  // The edges as the value says they lie, from its first bar and its pair sums.
  std::array<int32_t, pdf417::kCodewordElements + 1> ideal{};
  int32_t e = codeword ? IntgPdfFirstBar(r.cluster, r.codeword)
                       : kAddressKeys[r.centreAddress ? 1 : 0][static_cast<size_t>(r.codeword - 1)].firstBar;
  ideal[1] = e;
  for (int j = 1; j < elements; ++j) {
    e = r.pairSums[static_cast<size_t>(j - 1)] - e;
    ideal[static_cast<size_t>(j + 1)] = ideal[static_cast<size_t>(j)] + e;
  }
  // How far the head and the next edges lie off: their difference stretches the step, the head's offset moves the
  // start.
  const int head = codeword ? 4 : 3;
  int32_t headOffset = 0, nextOffset = 0;
  for (int j = 0; j < 2 * head; ++j) {
    const int32_t off = kDenseSamples * ideal[static_cast<size_t>(j)] + kExpectedFirstBar - r.edges[r.firstEdge + j];
    (j < head ? headOffset : nextOffset) += off;
  }
  const int32_t diff = headOffset - nextOffset;
  constexpr int32_t kRoundedOne = 8 * kStepOne + 4;  // one, in eighths of the factor, rounded
  const int32_t factor = codeword ? (5 * diff + kRoundedOne) >> 3 : (((17 * diff) >> 1) + kRoundedOne) >> 3;
  const IntgPoint subStep = SubStep(*r.step);
  *r.step = {WrapMul(r.step->x, factor) >> kStepShift, WrapMul(r.step->y, factor) >> kStepShift};
  *r.start = IntgPointSub(*r.start, {WrapMul(subStep.x, headOffset) >> 3, WrapMul(subStep.y, headOffset) >> 3});
}

void IntgCompositeResetCells(IntgCompositeContext& c) {
  for (IntgCompositeCell& cell : c.cells) cell.codeword = kIntgCompositeEmpty;
  c.queues.fill({});
  c.addressBase = kIntgNoRowAddressBase;
  c.firstSide = 0;
  c.offsetVotes.fill(0);
}

void IntgCompositeGrowGrid(IntgCompositeContext& c) {
  static constexpr std::array<std::array<int, 2>, 8> kNeighbours{
      {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};  // (column, row)
  if (c.columns * c.gridRows > kIntgCompositeMostCells) return;
  const bool noLeftColumn = MicroLayout(c) && c.columns == 6 && c.mode == 1;
  for (;;) {
    auto q = std::ranges::find_if(c.queues, [](const IntgCompositeQueue& queue) { return !queue.Empty(); });
    if (q == c.queues.end()) return;
    const int column = q->column, row = q->row;
    const IntgCompositeCell from = c.At(column, row);
    *q = {from.nextColumn, from.nextRow};
    for (const auto& [dc, dr] : kNeighbours) {
      const int toColumn = column + dc, toRow = row + dr;
      if (!c.Inside(toColumn, toRow) || c.At(toColumn, toRow).codeword != kIntgCompositeEmpty) continue;
      if (noLeftColumn && toColumn == 0) continue;
      ReadNeighbour(c, from, column, row, toColumn, toRow);
      if (++c.polls % kPollEvery == 0 && IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
    }
  }
}

bool IntgCompositeCorrect(IntgCompositeContext& c) {
  c.success = false;
  int n = 0;
  const auto take = [&](int column, int row) {
    const bool inside = c.Inside(column, row);
    c.codewords[static_cast<size_t>(n++)] = inside ? c.At(column, row).codeword : kIntgCompositeEmpty;
  };
  if (MicroLayout(c)) {
    if (c.size == nullptr) return false;
    for (int r = c.firstRow; r < c.firstRow + c.rows; ++r) {
      for (int column = 1; column <= c.columns - 2; ++column) {
        if (ColumnModules(c, column) == kCodewordModules && n < static_cast<int>(c.codewords.size())) take(column, r);
      }
    }
    c.checkCount = c.size->checkWords;
  } else {
    for (int r = 0; r < c.rows; ++r) {
      for (int column = 1; column <= c.columns - 2; ++column) {
        if (n < static_cast<int>(c.codewords.size())) take(column, r);
      }
    }
    c.checkCount = 2 << c.ecLevel;
  }
  c.codewordCount = n;
  c.dataCount = n - c.checkCount;
  if (c.dataCount < 1) return false;
  const std::span<int32_t> words(c.codewords.data(), static_cast<size_t>(n));
  std::ranges::reverse(words);
  const IntgRs929Outcome outcome = IntgRsDecodeGf929(words, c.checkCount - 2);
  if (outcome.status < 0) return false;
  c.erasures = outcome.erasures;
  c.errors = outcome.status - outcome.erasures;
  int q = c.checkCount;
  if (c.size != nullptr && c.size->IsCcA() && MicroLayout(c) && q == 4) {
    if (c.erasures >= 1) q = 3;
  } else if (c.errors < 4 && q >= 3) {
    q -= 1;
  }
  const int load = c.erasures + 2 * c.errors;
  if (load >= q - 1) return false;
  std::ranges::reverse(words);
  c.quality = 100 - 100 * load / (q - 1);
  c.success = true;
  return true;
}

}  // namespace kestro
