// The strategy for large and distorted QR Code symbols: the candidate finder is taken for the top-right or the
// bottom-left one, the version is read from the version information beside it, and the version's alignment patterns
// are located one by one, nearest first, each where its located neighbours predict it. Every located pattern anchors
// a block of a two-module sample grid; the blocks of patterns not found are grown into from their neighbours.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/light_runs.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
namespace {

constexpr int kUnreadable = 1000;
constexpr uint8_t kCellNotLocated = 0;
constexpr uint8_t kCellLocated = 1;
constexpr uint8_t kCellFilled = 2;
constexpr int kFinderReach = 3;  // modules from a finder's centre to its cell's reference point

IntgPoint Scaled(IntgPoint v, float k) {
  return {static_cast<int32_t>(std::lround(static_cast<float>(v.x) * k)),
          static_cast<int32_t>(std::lround(static_cast<float>(v.y) * k))};
}
IntgPoint Neg(IntgPoint v) { return IntgPointScale(-1, v); }

// One of the four corners of the candidate finder with the two directions from it.
struct Hypothesis {
  IntgPoint origin;
  IntgPoint x;
  IntgPoint y;
};

Hypothesis HypothesisOf(const IntgQrWork& work, int k) {
  const IntgPoint o = work.origin;
  const IntgPoint a = work.moduleA;
  const IntgPoint b = work.moduleB;
  switch (k) {
    case 0:
      return {o, b, a};
    case 1:
      return {IntgPointAxpy(7, a, o), Neg(a), b};
    case 2:
      return {IntgPointAxpy(7, IntgPointAdd(a, b), o), Neg(b), Neg(a)};
    default:
      return {IntgPointAxpy(7, b, o), a, Neg(b)};
  }
}

// A 6 x 3 version block: line j at j + 1/2 modules along `lines`, sample k at 10.5 - k modules along `samples`.
IntgQrVersionRead ReadVersionBlock(const IntgQrWork& work, IntgPoint origin, IntgPoint lines, IntgPoint samples) {
  std::array<int32_t, qr::kVersionBits> grey{};
  for (int j = 0; j < 6; ++j) {
    for (int k = 0; k < 3; ++k) {
      const IntgPoint p = IntgPointAdd(
          origin, IntgPointShr(1, IntgPointAdd(IntgPointScale(2 * j + 1, lines), IntgPointScale(21 - 2 * k, samples))));
      const int32_t v = IntgSampleBilinear(*work.image, p);
      grey[3 * j + k] = work.inverted ? 255 - v : v;
    }
  }
  const IntgRange range = IntgArrayMinMax(grey.data(), qr::kVersionBits);
  if (range.max - range.min < kQrMinRange) return {0, kUnreadable};
  uint32_t word = 0;
  for (int n = 0; n < qr::kVersionBits; ++n) word |= static_cast<uint32_t>(2 * grey[n] < range.min + range.max) << n;
  return IntgQrDecodeVersionBits(word);
}

struct VersionFound {
  int version;
  int hypothesis;
  bool blockOne;
};

std::optional<VersionFound> ReadVersion(const IntgQrWork& work) {
  std::array<int, 4> distance{};
  std::array<VersionFound, 4> found{};
  for (int k = 0; k < 4; ++k) {
    const Hypothesis h = HypothesisOf(work, k);
    const IntgQrVersionRead one = ReadVersionBlock(work, h.origin, h.y, h.x);
    const IntgQrVersionRead two = ReadVersionBlock(work, h.origin, h.x, h.y);
    const bool useOne = one.distance < two.distance;
    const IntgQrVersionRead& kept = useOne ? one : two;
    distance[k] = one.distance == two.distance || kept.distance > 1 ? kUnreadable : kept.distance;
    found[k] = {kept.version, k, useOne};
  }
  const int best = static_cast<int>(std::ranges::min_element(distance) - distance.begin());
  if (distance[best] == kUnreadable || std::ranges::count(distance, distance[best]) > 1) return std::nullopt;
  return found[best];
}

// The symbol as the alignment tracking sees it: the image frame of its rows and columns, the alignment lines, and
// which cells are the finders.
struct Layout {
  qr::AlignmentLines lines;
  int count = 0;
  int size = 0;

  bool IsFinder(int i, int j) const {
    const int last = count - 1;
    return (i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0);
  }
};

IntgQrAlignmentCell& CellAt(IntgQrWork& work, int i, int j) { return work.cells[i][j]; }

// The vector per module along the rows (alongRows: column coordinate changes) from the located cells round (i, j).
IntgPoint LocalVector(IntgQrWork& work, const Layout& layout, int i, int j, bool alongRows) {
  int64_t sx = 0;
  int64_t sy = 0;
  int64_t modules = 0;
  for (int line = -1; line <= 1; ++line) {
    const int a = (alongRows ? i : j) + line;
    if (a < 0 || a >= layout.count) continue;
    int low = -1;
    int high = -1;
    for (int b = std::max((alongRows ? j : i) - 1, 0); b <= std::min((alongRows ? j : i) + 1, layout.count - 1); ++b) {
      const IntgQrAlignmentCell& c = alongRows ? CellAt(work, a, b) : CellAt(work, b, a);
      if (c.located != kCellLocated) continue;
      if (low < 0) low = b;
      high = b;
    }
    if (low < 0 || low == high) continue;
    const IntgQrAlignmentCell& c0 = alongRows ? CellAt(work, a, low) : CellAt(work, low, a);
    const IntgQrAlignmentCell& c1 = alongRows ? CellAt(work, a, high) : CellAt(work, high, a);
    sx += c1.centre.x - c0.centre.x;
    sy += c1.centre.y - c0.centre.y;
    modules += layout.lines[high] - layout.lines[low];
  }
  const IntgQrAlignmentCell& cell = CellAt(work, i, j);
  if (modules == 0) return alongRows ? cell.rowVector : cell.columnVector;
  return {static_cast<int32_t>(sx / modules), static_cast<int32_t>(sy / modules)};
}

// The light-dark-light elements round a pattern's centre on a profile of five samples a module: the dark centre
// element (the centre module of an alignment pattern, the 3 x 3 block of a finder) between two light ones.
std::optional<float> MatchElements(std::span<const int32_t> profile, bool finder, int32_t contrast,
                                   float* spanOut = nullptr) {
  const int n = static_cast<int>(profile.size());
  const IntgRange range = IntgArrayMinMax(profile.data(), n);
  if (range.max - range.min < contrast) return std::nullopt;
  std::array<int32_t, 80> runs{};
  const int listed = IntgFindRunsAbove(profile.data(), runs.data(), n, (range.min + range.max) / 2);
  const int pairs = listed / 2;
  const int nominal = finder ? 40 : 20;
  const int lowS = finder ? 35 : 15;
  const int highS = finder ? 45 : 25;
  const int factor = finder ? 32 : 16;
  const int lowW = finder ? 14 : 6;
  const int highW = finder ? 18 : 10;
  float best = -1;
  float bestDistance = 1e9f;
  float bestSpan = 0;
  for (int k = 0; k + 1 < pairs; ++k) {
    const int32_t firstStart = runs[2 * k];
    const int32_t gapStart = runs[2 * k + 1];
    const int32_t gapEnd = runs[2 * k + 2];
    const int32_t secondEnd = runs[2 * k + 3];
    if (gapEnd > n) continue;
    const int32_t w12 = gapStart - firstStart + (gapEnd - gapStart);
    const int32_t w23 = gapEnd - gapStart + (secondEnd - gapEnd);
    const int32_t s = w12 + w23;
    if (firstStart == 0 || secondEnd >= n) continue;  // a light element cut by the profile's end
    if (s < lowS || s > highS) continue;
    if (factor * w12 < lowW * s || factor * w12 > highW * s || factor * w23 < lowW * s || factor * w23 > highW * s) {
      continue;
    }
    const float centre = static_cast<float>(gapStart + gapEnd - 1) / 2;
    const float distance = std::fabs(centre - static_cast<float>(n - 1) / 2);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = centre;
      bestSpan = static_cast<float>(s) / static_cast<float>(nominal);
    }
  }
  if (best < 0) return std::nullopt;
  if (spanOut != nullptr) *spanOut = bestSpan;
  return best;
}

void SampleProfile(const IntgQrWork& work, IntgPoint centre, IntgPoint vector, int n, std::span<int32_t> out) {
  const IntgPoint step = {vector.x / 5, vector.y / 5};
  const IntgPoint start = IntgPointSub(centre, IntgPointScale((n - 1) / 2, step));
  IntgQrSampleLine(work, start, step, out.first(n));
}

// Whether the rings round a candidate centre have the pattern's shades: light where it is light, dark where dark.
bool RingsConfirm(const IntgQrWork& work, IntgPoint centre, IntgPoint row, IntgPoint column, float scale, bool finder) {
  std::array<int32_t, 48> grey{};
  std::array<bool, 48> light{};
  int n = 0;
  const auto add = [&](int dr, int dc, bool isLight) {
    const IntgPoint p = IntgPointAdd(centre, IntgPointAdd(Scaled(column, static_cast<float>(dr) * scale),
                                                          Scaled(row, static_cast<float>(dc) * scale)));
    const int32_t v = IntgSampleBilinear(*work.image, p);
    grey[n] = work.inverted ? 255 - v : v;
    light[n] = isLight;
    ++n;
  };
  const auto ring = [&](int radius, bool isLight) {
    for (int d = -radius; d <= radius; ++d) {
      for (int e = -radius; e <= radius; ++e) {
        if (std::max(std::abs(d), std::abs(e)) == radius) add(d, e, isLight);
      }
    }
  };
  if (finder) {
    ring(1, false);
    ring(2, true);
    ring(3, false);
  } else {
    ring(1, true);
    ring(2, false);
  }
  const int32_t mean = IntgArraySum(grey.data(), n) / n;
  int wrong = 0;
  for (int k = 0; k < n; ++k) wrong += light[k] ? grey[k] < mean : grey[k] > mean;
  return wrong < 2;
}

// The pattern's two outer edges along a vector, on the gradient of a profile of ten samples a module; its centre
// and its span per module.
struct Measured {
  IntgPoint centre;
  IntgPoint vector;
};

std::optional<Measured> MeasurePattern(const IntgQrWork& work, IntgPoint centre, IntgPoint vector, bool finder) {
  const int n = finder ? 71 : 51;
  const float half = finder ? 2.5f : 1.5f;  // modules from the centre to the light ring's outer edge
  std::array<int32_t, 72> p{};
  const IntgPoint step = {vector.x / 10, vector.y / 10};
  const IntgPoint start = IntgPointSub(centre, IntgPointScale((n - 1) / 2, step));
  IntgQrSampleLine(work, start, step, std::span(p).first(n));
  std::array<int32_t, 72> g{};
  for (int i = 0; i + 1 < n; ++i) g[i] = p[i + 1] - p[i];  // g[i] lies at i + 1/2
  const int middle = (n - 1) / 2;
  const int reach = 5;
  const auto edgeNear = [&](int at, bool rising) -> std::optional<float> {
    int best = -1;
    for (int i = std::max(at - reach, 1); i <= std::min(at + reach, n - 3); ++i) {
      if (best < 0 || (rising ? g[i] > g[best] : g[i] < g[best])) best = i;
    }
    if (best < 0 || (rising ? g[best] <= 0 : g[best] >= 0)) return std::nullopt;
    return static_cast<float>(best) + 0.5f + IntgPeakOffsetF(&g[best]);
  };
  const int offset = static_cast<int>(std::lround(half * 10));
  const auto low = edgeNear(middle - offset, true);    // dark outer ring to light ring
  const auto high = edgeNear(middle + offset, false);  // light ring to dark outer ring
  if (!low || !high || *high <= *low) return std::nullopt;
  const IntgPointF s = IntgPointToFloat(step);
  const IntgPointF o = IntgPointToFloat(start);
  const float mid = (*low + *high) / 2;
  const float samplesPerModule = (*high - *low) / (2 * half);
  const IntgPointF c{o.x + mid * s.x, o.y + mid * s.y};
  const IntgPointF v{s.x * samplesPerModule, s.y * samplesPerModule};
  return Measured{IntgPointFromFloat(c), IntgPointFromFloat(v)};
}

bool LocateAlignment(IntgQrWork& work, const Layout& layout, int i, int j) {
  IntgQrAlignmentCell& cell = CellAt(work, i, j);
  const bool finder = layout.IsFinder(i, j);
  IntgPoint prediction = cell.centre;
  IntgPoint outward{};
  if (finder) {
    const int dr = i == 0 ? -kFinderReach : kFinderReach;
    const int dc = j == 0 ? -kFinderReach : kFinderReach;
    outward = IntgPointAdd(IntgPointScale(dr, cell.columnVector), IntgPointScale(dc, cell.rowVector));
    prediction = IntgPointAdd(prediction, outward);
  }
  const int n = finder ? 71 : 61;
  const int crossN = finder ? 35 : 25;
  std::array<int32_t, 72> profile{};
  for (int k = 0; k < 9; ++k) {
    const float shift = (k % 2 == 1 ? 1.0f : -1.0f) * static_cast<float>((k + 1) / 2) / 2;
    const IntgPoint through = IntgPointAdd(prediction, Scaled(cell.rowVector, shift));
    SampleProfile(work, through, cell.columnVector, n, profile);
    float span = 1;
    const auto along = MatchElements(std::span(profile).first(n), finder, work.contrastThreshold, &span);
    if (!along) continue;
    const IntgPoint step = {cell.columnVector.x / 5, cell.columnVector.y / 5};
    const IntgPoint start = IntgPointSub(through, IntgPointScale((n - 1) / 2, step));
    const IntgPoint onColumn = IntgPointAdd(start, Scaled(step, *along));
    std::array<int32_t, 36> cross{};
    SampleProfile(work, onColumn, cell.rowVector, crossN, cross);
    const auto across = MatchElements(std::span(cross).first(crossN), finder, work.contrastThreshold);
    if (!across) continue;
    const IntgPoint crossStep = {cell.rowVector.x / 5, cell.rowVector.y / 5};
    const IntgPoint crossStart = IntgPointSub(onColumn, IntgPointScale((crossN - 1) / 2, crossStep));
    const IntgPoint centre = IntgPointAdd(crossStart, Scaled(crossStep, *across));
    if (!RingsConfirm(work, centre, cell.rowVector, cell.columnVector, span, finder)) continue;
    // A finder's cell stands at its reference point, three modules inward from the pattern's centre: there its
    // neighbours' positions give the local vectors, which then measure the pattern itself.
    const auto inward = [&](IntgPoint patternCentre) {
      if (!finder) return patternCentre;
      return IntgPointAdd(patternCentre,
                          IntgPointAdd(IntgPointScale(i == 0 ? kFinderReach : -kFinderReach, cell.columnVector),
                                       IntgPointScale(j == 0 ? kFinderReach : -kFinderReach, cell.rowVector)));
    };
    cell.located = kCellLocated;
    cell.centre = inward(centre);
    cell.rowVector = LocalVector(work, layout, i, j, true);
    cell.columnVector = LocalVector(work, layout, i, j, false);
    const auto rows = MeasurePattern(work, centre, cell.rowVector, finder);
    const auto columns = MeasurePattern(work, centre, cell.columnVector, finder);
    if (rows && columns) {
      cell.rowVector = rows->vector;
      cell.columnVector = columns->vector;
      cell.centre = inward(IntgPointShr(1, IntgPointAdd(rows->centre, columns->centre)));
    }
    return true;
  }
  return false;
}

struct CellEntry {
  uint8_t i;
  uint8_t j;
  int16_t key;
};

// Locates the cells nearest first from the starting cell; the number located.
int TrackAlignment(IntgQrWork& work, const Layout& layout, int startI, int startJ) {
  std::array<CellEntry, kQrMaxAlignmentCells * kQrMaxAlignmentCells * 4> list{};
  int count = 0;
  list[count++] = {static_cast<uint8_t>(startI), static_cast<uint8_t>(startJ), 0};
  int located = 1;
  const auto keyOf = [&](int i, int j) { return (i - startI) * (i - startI) + (j - startJ) * (j - startJ); };
  while (count > 0) {
    int best = 0;
    for (int k = 1; k < count; ++k) {
      if (list[k].key < list[best].key) best = k;
    }
    // The list keeps its order, so that of equal keys the one queued first comes first.
    const CellEntry taken = list[best];
    std::copy(list.begin() + best + 1, list.begin() + count, list.begin() + best);
    --count;
    IntgQrAlignmentCell& from = CellAt(work, taken.i, taken.j);
    const IntgPoint rowVector = LocalVector(work, layout, taken.i, taken.j, true);
    const IntgPoint columnVector = LocalVector(work, layout, taken.i, taken.j, false);
    struct Neighbour {
      int i;
      int j;
      int key;
      bool tried;
    };
    std::array<Neighbour, 4> neighbours{};
    int untried = 0;
    for (const auto& [di, dj] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}}) {
      const int i = taken.i + di;
      const int j = taken.j + dj;
      if (i < 0 || j < 0 || i >= layout.count || j >= layout.count) continue;
      if (CellAt(work, i, j).located != kCellNotLocated) continue;
      neighbours[untried++] = {i, j, keyOf(i, j), false};
    }
    for (int round = 0; round < untried; ++round) {
      Neighbour* next = nullptr;
      for (int k = 0; k < untried; ++k) {
        if (!neighbours[k].tried && (next == nullptr || neighbours[k].key < next->key)) next = &neighbours[k];
      }
      next->tried = true;
      IntgQrAlignmentCell& cell = CellAt(work, next->i, next->j);
      if (cell.located != kCellNotLocated) continue;
      const int dRow = layout.lines[next->i] - layout.lines[taken.i];
      const int dColumn = layout.lines[next->j] - layout.lines[taken.j];
      cell.centre = IntgPointAdd(from.centre,
                                 IntgPointAdd(IntgPointScale(dColumn, rowVector), IntgPointScale(dRow, columnVector)));
      cell.rowVector = rowVector;
      cell.columnVector = columnVector;
      if (!LocateAlignment(work, layout, next->i, next->j)) continue;
      if (count < static_cast<int>(list.size())) {
        list[count++] = {static_cast<uint8_t>(next->i), static_cast<uint8_t>(next->j), static_cast<int16_t>(next->key)};
      }
      ++located;
    }
  }
  return located;
}

// How the G grid points of an axis divide among the cells: the first G mod c take one more.
struct Blocks {
  std::array<int, kQrMaxAlignmentCells> first{};  // symbol grid index of the block's first point
  std::array<int, kQrMaxAlignmentCells> points{};
};

Blocks BlocksOf(int gridPoints, int cells) {
  Blocks b;
  int next = 1;
  for (int k = 0; k < cells; ++k) {
    b.points[k] = gridPoints / cells + (k < gridPoints % cells ? 1 : 0);
    b.first[k] = next;
    next += b.points[k];
  }
  return b;
}

// Builds a located cell's block in the cell grid from seeds round its centre, then copies it into the symbol grid.
bool BuildCellBlock(IntgQrWork& work, const Layout& layout, const Blocks& blocks, int i, int j) {
  const IntgQrAlignmentCell& cell = CellAt(work, i, j);
  const IntgQrGrid symbol = work.grid;
  IntgQrGrid& g = work.grid;
  g.points = work.cellGrid.data();
  g.stride = kQrCellGridStride;
  const int rows = blocks.points[i];
  const int columns = blocks.points[j];
  for (int a = 0; a <= rows + 1; ++a) {
    for (int b = 0; b <= columns + 1; ++b) {
      const bool ring = a == 0 || b == 0 || a == rows + 1 || b == columns + 1;
      g.At(a, b) = {0, 0, ring ? kQrOutside : kQrUnknown};
    }
  }
  g.extent = std::max(rows, columns) + 1;
  work.workCount = 0;
  work.moduleA = cell.columnVector;
  work.moduleB = cell.rowVector;
  const bool finder = layout.IsFinder(i, j);
  const int seeds = finder ? 4 : 3;
  // The seeds' first module offsets from the centre along each axis.
  const int firstRow = finder ? (i == 0 ? -6 : 0) : -2;
  const int firstColumn = finder ? (j == 0 ? -6 : 0) : -2;
  const int centreRow = layout.lines[i];
  const int centreColumn = layout.lines[j];
  for (int a = 0; a < seeds; ++a) {
    for (int b = 0; b < seeds; ++b) {
      const int mr = centreRow + firstRow + 2 * a;
      const int mc = centreColumn + firstColumn + 2 * b;
      const int li = mr / 2 + 1 - blocks.first[i] + 1;
      const int lj = mc / 2 + 1 - blocks.first[j] + 1;
      if (li < 1 || lj < 1 || li > rows || lj > columns) continue;
      const IntgPoint at = IntgPointAdd(cell.centre, IntgPointAdd(IntgPointScale(mr - centreRow, cell.columnVector),
                                                                  IntgPointScale(mc - centreColumn, cell.rowVector)));
      g.At(li, lj) = {at.x, at.y, kQrUnknown};
      IntgQrSnapGridPoint(work, li, lj, cell.columnVector, cell.rowVector);
      IntgQrQueuePoint(work, li, lj);
    }
  }
  IntgQrGrowGrid(work);
  g = symbol;
  for (int a = 1; a <= rows; ++a) {
    for (int b = 1; b <= columns; ++b)
      g.At(blocks.first[i] + a - 1, blocks.first[j] + b - 1) = work.cellGrid[a * kQrCellGridStride + b];
  }
  return IntgQrEnoughGoodPoints(work);
}

// Grows the symbol grid into the block of a cell that was not located, from the blocks round it that are filled.
bool FillBlock(IntgQrWork& work, const Layout& layout, const Blocks& blocks, int i, int j) {
  const auto filled = [&](int a, int b) {
    return a >= 0 && b >= 0 && a < layout.count && b < layout.count && CellAt(work, a, b).located != kCellNotLocated;
  };
  const int top = blocks.first[i];
  const int bottom = top + blocks.points[i] - 1;
  const int left = blocks.first[j];
  const int right = left + blocks.points[j] - 1;
  struct Side {
    int di;
    int dj;
  };
  work.workCount = 0;
  bool anyFilled = false;
  for (const Side s : {Side{-1, 0}, Side{1, 0}, Side{0, -1}, Side{0, 1}}) {
    const int a = i + s.di;
    const int b = j + s.dj;
    if (a < 0 || b < 0 || a >= layout.count || b >= layout.count) continue;
    const bool sideFilled = filled(a, b);
    anyFilled |= sideFilled;
    const bool rowSide = s.di != 0;
    const int line = rowSide ? (s.di < 0 ? top - 1 : bottom + 1) : (s.dj < 0 ? left - 1 : right + 1);
    for (int k = rowSide ? left : top; k <= (rowSide ? right : bottom); ++k) {
      IntgQrGridPoint& p = rowSide ? work.grid.At(line, k) : work.grid.At(k, line);
      if (sideFilled) {
        if (p.Located()) IntgQrQueuePoint(work, rowSide ? line : k, rowSide ? k : line);
      } else {
        p.status = kQrOutside;
      }
    }
  }
  if (anyFilled) IntgQrGrowGrid(work);
  // The walls come down again.
  for (const Side s : {Side{-1, 0}, Side{1, 0}, Side{0, -1}, Side{0, 1}}) {
    const int a = i + s.di;
    const int b = j + s.dj;
    if (a < 0 || b < 0 || a >= layout.count || b >= layout.count || filled(a, b)) continue;
    if (s.di != 0) {
      IntgQrFillGridRow(work, left, right, s.di < 0 ? top - 1 : bottom + 1, kQrUnknown);
    } else {
      IntgQrFillGridColumn(work, top, bottom, s.dj < 0 ? left - 1 : right + 1, kQrUnknown);
    }
  }
  if (anyFilled) CellAt(work, i, j).located = kCellFilled;
  return anyFilled;
}

}  // namespace

IntgQrVersionRead IntgQrDecodeVersionBits(uint32_t word18) {
  const int named = static_cast<int>(word18 >> 12);
  if (named >= qr::kFirstVersionWithVersionInfo && named <= qr::kMaxVersion &&
      qr::kVersionWords[named - qr::kFirstVersionWithVersionInfo] == word18) {
    return {named, 0};
  }
  IntgQrVersionRead best{0, kUnreadable};
  for (size_t k = 0; k < qr::kVersionWords.size(); ++k) {
    const int d = std::popcount(qr::kVersionWords[k] ^ word18);
    if (d < best.distance) best = {static_cast<int>(k) + qr::kFirstVersionWithVersionInfo, d};
  }
  return best;
}

std::optional<bool> IntgQrDecodeByAlignment(IntgQrWork& work) {
  IntgQrResetDetails(work, IntgQrKind::QrCode);
  const auto found = ReadVersion(work);
  if (!found) return std::nullopt;
  const Hypothesis h = HypothesisOf(work, found->hypothesis);
  work.version = found->version;
  Layout layout;
  layout.lines = qr::AlignmentLinesOf(work.version);
  layout.count = static_cast<int>(layout.lines.size());
  layout.size = qr::SizeOfVersion(work.version);
  work.size = layout.size;
  // The symbol's directions: along its rows (the column coordinate grows) and down its columns.
  const IntgPoint rowVector = found->blockOne ? h.y : Neg(h.y);
  const IntgPoint columnVector = found->blockOne ? Neg(h.x) : h.x;
  const int startI = found->blockOne ? layout.count - 1 : 0;
  const int startJ = found->blockOne ? 0 : layout.count - 1;
  for (auto& row : work.cells) row.fill({});
  constexpr float kReference = 6.5f;  // modules from the finder's outer corner to its cell's reference point
  IntgQrAlignmentCell& start = CellAt(work, startI, startJ);
  start.located = kCellLocated;
  start.rowVector = rowVector;
  start.columnVector = columnVector;
  const IntgPoint towardsSymbol =
      found->blockOne ? IntgPointAdd(rowVector, Neg(columnVector)) : IntgPointAdd(Neg(rowVector), columnVector);
  start.centre = IntgPointAdd(h.origin, Scaled(towardsSymbol, kReference));
  if (TrackAlignment(work, layout, startI, startJ) <= 2) return false;

  // The two-module grid, block by block.
  const int gridPoints = layout.size / 2 + 1;
  IntgQrGrid& g = work.grid;
  g.points = work.symbolGrid.data();
  g.stride = kQrGridStride;
  g.step = 2;
  g.shift = 1;
  IntgQrInitGrid(work, gridPoints + 1);
  work.goodPoints = 0;
  work.totalPoints = 0;
  const Blocks blocks = BlocksOf(gridPoints, layout.count);
  for (int i = 0; i < layout.count; ++i) {
    for (int j = 0; j < layout.count; ++j) {
      if (CellAt(work, i, j).located != kCellLocated) continue;
      if (!BuildCellBlock(work, layout, blocks, i, j)) return false;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < layout.count; ++i) {
      for (int j = 0; j < layout.count; ++j) {
        if (CellAt(work, i, j).located != kCellNotLocated) continue;
        if (!FillBlock(work, layout, blocks, i, j)) continue;
        changed = true;
        if (!IntgQrEnoughGoodPoints(work)) return false;
      }
    }
  }
  for (int k = 0; k < layout.size; ++k) IntgQrSampleRing(work, k);
  work.rotateA = 0;
  work.rotateB = 0;
  work.orientation = 0;
  work.outline = false;
  if (!IntgQrDecodeMatrix(work)) return false;
  IntgQrReportResult(work, true);
  return true;
}

}  // namespace kestro
