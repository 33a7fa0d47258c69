// The cell grid of a composite component or MicroPDF417 symbol: one codeword or row address pattern read along a
// line, the line's start and module step corrected from the edges found, growth from cell to cell over the grid, and
// the data cells gathered and corrected.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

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
constexpr int32_t kThirdOfModule = 85;  // / 256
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
  const std::span<const int32_t, kIntgPdfPairSums> t(r.t.data(), kIntgPdfPairSums);
  const auto cluster = IntgPdfClusterOf(t);
  if (!cluster) return -1;
  const auto codeword = IntgPdfCodewordOfPairSums(*cluster, t);
  return codeword ? *codeword : -1;
}

int ReadAddress(const IntgCodewordReader& r) {
  uint32_t key = 0;
  for (int k = 0; k < kAddressElements - 1; ++k) key = key << 4 | static_cast<uint32_t>(std::clamp(r.t[k], 0, 15));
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

// The cell moved across the row onto the middle of its row, turned and its row height set by where the grey changes
// between lines above and below it.
void AlignAcrossRow(IntgCompositeContext& c, IntgCompositeCell& cell) {
  const IntgPoint v = AcrossRows(cell.step, cell.rowHeight, 5);
  const IntgPoint first = IntgPointAdd(cell.start, IntgPointShr(1, cell.step));
  std::array<std::array<int32_t, kCodewordModules>, 5> lines{};
  for (int o = -2; o <= 2; ++o) {
    IntgSampleLine(c.ctx->image, IntgPointAxpy(o, v, first), cell.step, lines[static_cast<size_t>(o + 2)]);
  }
  std::array<int32_t, 4> left{}, right{};
  int32_t total = 0;
  for (size_t p = 0; p < 4; ++p) {
    for (int m = 0; m < kCodewordModules; ++m) {
      const int32_t d = std::abs(lines[p][static_cast<size_t>(m)] - lines[p + 1][static_cast<size_t>(m)]);
      if (m <= 7) left[p] += d;
      if (m >= 9) right[p] += d;
    }
    total += left[p] + right[p];
  }
  const auto classify = [total](int32_t a, int32_t second) {
    const int32_t b = a + second;
    if (b * 8 < total) return 0;
    if (3 * a < b) return 1;
    if (3 * a > 2 * b) return -1;
    return 0;
  };
  const int upperLeft = classify(left[0], left[1]), upperRight = classify(right[0], right[1]);
  const int lowerLeft = classify(left[2], left[3]), lowerRight = classify(right[2], right[3]);
  const int sum = upperLeft + upperRight + lowerLeft + lowerRight;
  const int turn = upperRight + lowerRight - upperLeft - lowerLeft;
  const int height = lowerLeft + lowerRight - upperLeft - upperRight;
  cell.start = IntgPointAdd(cell.start, IntgPointShr(4, IntgPointScale(sum, v)));
  if (turn != 0) {
    const int32_t x = cell.step.x;
    cell.step.x -= WrapMul(cell.step.y, turn) >> 7;
    cell.step.y += WrapMul(x, turn) >> 7;
  }
  cell.rowHeight = (cell.rowHeight * (height + 32) + 16) >> 5;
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
  r.tCount = 0;
  const int m = r.modules;
  const IntgPoint subStep{WrapMul(r.step->x, kThirdOfModule) >> 8, WrapMul(r.step->y, kThirdOfModule) >> 8};
  const int n = kSamplesPerModule * m + 4 * kSamplesPerModule;
  std::array<int32_t, kSamplesPerModule * kCodewordModules + 4 * kSamplesPerModule> s{};
  IntgSampleLine(c.ctx->image, IntgPointAxpy(-kLeadModules * kSamplesPerModule, subStep, *r.start), subStep,
                 std::span(s).first(static_cast<size_t>(n)));
  std::array<int32_t, s.size()> sharp = s;
  for (int i = 2; i < n - 2; ++i) sharp[i] = (4 * s[i] - s[i - 2] - s[i + 2]) >> 1;
  std::array<int32_t, 2 * s.size()> dense{};
  for (int i = 0; i < n; ++i) {
    dense[static_cast<size_t>(2 * i)] = sharp[i];
    if (i + 1 < n) dense[static_cast<size_t>(2 * i + 1)] = (sharp[i] + sharp[i + 1]) >> 1;
  }
  const int found = Crossings(std::span(dense).first(static_cast<size_t>(2 * n - 1)), r.edges);
  r.edgeCount = std::max(found - 1, 0) & ~1;
  if (r.edgeCount <= 3) return;
  const int a = std::abs(r.edges[3] - kExpectedFirstBar) < std::abs(r.edges[1] - kExpectedFirstBar) ? 3 : 1;
  const int b = a + (m == kCodewordModules ? pdf417::kCodewordElements : kAddressElements);
  if (b >= r.edgeCount) return;
  const int32_t total = r.edges[b] - r.edges[a];
  if (total < (m + 2) * kDenseSamples - 24 || total > (m + 2) * kDenseSamples) return;
  r.firstEdge = a;
  const int64_t scale = (static_cast<int64_t>(m) << 16) / total;
  for (int j = 1; j <= b - a - 1; ++j) {
    r.t[static_cast<size_t>(j - 1)] =
        static_cast<int32_t>((scale * (r.edges[a + j + 1] - r.edges[a + j - 1]) + 32768) >> 16);
  }
  r.tCount = b - a - 1;
  if (m == kCodewordModules) {
    const std::span<const int32_t, kIntgPdfPairSums> t(r.t.data(), kIntgPdfPairSums);
    const auto cluster = IntgPdfClusterOf(t);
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
  std::array<int32_t, pdf417::kCodewordElements + 1> ideal{};
  int32_t e = codeword ? IntgPdfFirstBar(r.cluster, r.codeword)
                       : kAddressKeys[r.centreAddress ? 1 : 0][static_cast<size_t>(r.codeword - 1)].firstBar;
  ideal[1] = e;
  for (int j = 1; j < elements; ++j) {
    e = r.t[static_cast<size_t>(j - 1)] - e;
    ideal[static_cast<size_t>(j + 1)] = ideal[static_cast<size_t>(j)] + e;
  }
  const int head = codeword ? 4 : 3;
  int32_t sum1 = 0, sum2 = 0;
  for (int j = 0; j < 2 * head; ++j) {
    const int32_t off = kDenseSamples * ideal[static_cast<size_t>(j)] + kExpectedFirstBar - r.edges[r.firstEdge + j];
    (j < head ? sum1 : sum2) += off;
  }
  const int32_t diff = sum1 - sum2;
  const int32_t factor = codeword ? (5 * diff + 2052) >> 3 : (((17 * diff) >> 1) + 2052) >> 3;
  const IntgPoint subStep{WrapMul(r.step->x, kThirdOfModule) >> 8, WrapMul(r.step->y, kThirdOfModule) >> 8};
  *r.step = {WrapMul(r.step->x, factor) >> 8, WrapMul(r.step->y, factor) >> 8};
  *r.start = IntgPointSub(*r.start, {WrapMul(subStep.x, sum1) >> 3, WrapMul(subStep.y, sum1) >> 3});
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
