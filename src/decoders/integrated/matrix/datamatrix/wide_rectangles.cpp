// The rectangles of two data regions side by side (8 x 32, 12 x 36, 16 x 36, 16 x 48): wider than the node grid
// reaches, so they are chosen by how well their timing patterns show and sampled beyond the grid.
#include <algorithm>
#include <array>

#include "decoders/integrated/matrix/datamatrix/data.h"
#include "decoders/integrated/matrix/datamatrix/grid_reader.h"
#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro {
namespace {

struct WideLayout {
  int nodes;     // the grid that covers one data region with its border
  int dataRows;  // of the joined data region
  int dataCols;
  int dataWords;  // which the size table of the codeword stage holds too
  int checkWords;
};
inline constexpr std::array<WideLayout, 4> kWideLayouts = {{
    {10, 6, 28, 10, 11},
    {11, 10, 32, 22, 18},
    {11, 14, 32, 32, 24},
    {14, 14, 44, 49, 28},
}};
inline constexpr int kWideRegions = 2;
// Compared by value, not through a found pointer, which the undefined-behaviour sanitizer keeps from being constant.
static_assert(std::ranges::all_of(kWideLayouts, [](const WideLayout& layout) {
  return std::ranges::any_of(datamatrix::kSizes, [&](const datamatrix::Size& size) {
    return size.columns == layout.dataCols + 2 * kWideRegions && size.rows == layout.dataRows + 2 &&
           size.dataWords == layout.dataWords && size.checkWords == layout.checkWords &&
           size.regionWidth + 2 == 2 * layout.nodes - 4;
  });
}));
inline constexpr int kMinPlacedNodes = 15;
inline constexpr int kMinTimingPercent = 70;
inline constexpr int kMaxWide = 48;  // modules along the long side
inline constexpr int kMaxTall = 16;
inline constexpr int kFlatBlock = 80;  // grey x 4
inline constexpr int kTimingWeight = 2;
inline constexpr int kDarkCornerPoints = 2 + 2 * kTimingWeight;
inline constexpr int kLightCornerPoints = 4;

}  // namespace

int IntgDmGridReader::PlacedNodes() const {
  int placed = 0;
  for (int r = 1; r <= Nodes() - 2; ++r) {
    for (int c = 1; c <= Nodes() - 2; ++c) placed += Node(r, c).quality >= 0 ? 1 : 0;
  }
  return placed;
}

IntgPoint IntgDmGridReader::SymbolModule(int row, int col, int rows, int cols) const {
  // Node (i, j) is the centre of module (2i - 1, 2j - 1); only nodes on the layout's own modules are used.
  const int lastRow = std::max(1, std::min(Nodes() - 2, rows / 2));
  const int lastCol = std::max(1, std::min(Nodes() - 2, cols / 2));
  const int i = std::clamp((row + 1) / 2, 1, lastRow);
  const int j = std::clamp((col + 1) / 2, 1, lastCol);
  // The mean spacing along the node's own row and column.
  const auto spacing = [](IntgPoint from, IntgPoint to, int steps) {
    return IntgPoint{(to.x - from.x) / steps, (to.y - from.y) / steps};
  };
  const IntgPoint rowPeriod = lastRow > 1 ? spacing(Node(1, j).at, Node(lastRow, j).at, lastRow - 1) : g_.rowStep;
  const IntgPoint colPeriod = lastCol > 1 ? spacing(Node(i, 1).at, Node(i, lastCol).at, lastCol - 1) : g_.colStep;
  const IntgPoint down = IntgDmScaled(rowPeriod, row - (2 * i - 1), 2);
  const IntgPoint across = IntgDmScaled(colPeriod, col - (2 * j - 1), 2);
  return IntgPointAdd(Node(i, j).at, IntgPointAdd(down, across));
}

int32_t IntgDmGridReader::SymbolGrey(int row, int col, int rows, int cols) const {
  const IntgPoint p = SymbolModule(row, col, rows, cols);
  return InsideImage(p) ? IntgDmGrey4(g_, dc_.image, p) : -1;
}

// The right timing column against the quiet zone beyond it (dark-corner groups, the short side), the top timing row
// against the quiet zone above (dark-corner groups, the long side), and along the long side's middle, where the two
// regions meet, the first region's timing column against the second's solid border (light-corner groups).
int IntgDmGridReader::WideLayoutScore(int rows, int cols, int regionCols) const {
  int points = 0;
  int possible = 0;
  const auto grey = [&](int r, int c) { return SymbolGrey(r, c, rows, cols); };
  const auto dark = [&](int32_t r, int32_t a, int32_t b, int32_t c) {
    possible += kDarkCornerPoints;
    if (r < 0 || a < 0 || b < 0 || c < 0) return;
    points += IntgDmTimingDarkScore(r, a, b, c, kTimingWeight);
  };
  for (int r = 0; r + 1 < rows; r += 2)
    dark(grey(r, cols - 1), grey(r + 1, cols - 1), grey(r, cols), grey(r + 1, cols));
  for (int c = 0; c + 1 < cols; c += 2)
    dark(grey(rows - 1, c), grey(rows - 1, c + 1), grey(rows, c), grey(rows, c + 1));
  for (int r = 1; r + 1 < rows; r += 2) {
    possible += kLightCornerPoints;
    const int32_t v = grey(r, regionCols - 1);
    const int32_t a = grey(r + 1, regionCols - 1);
    const int32_t b = grey(r, regionCols);
    const int32_t c = grey(r + 1, regionCols);
    if (v >= 0 && a >= 0 && b >= 0 && c >= 0) points += IntgDmTimingLightScore(v, a, b, c);
  }
  return possible > 0 ? 100 * points / possible : 0;
}

bool IntgDmGridReader::TryWideRectangles() {
  if (PlacedNodes() < kMinPlacedNodes) return false;
  const WideLayout* best = nullptr;
  int bestScore = kMinTimingPercent - 1;
  for (const WideLayout& layout : kWideLayouts) {
    if (layout.dataCols + 3 >= maxSize_) continue;
    const int rows = layout.dataRows + 2;
    const int cols = layout.dataCols + 2 * kWideRegions;
    const int score = WideLayoutScore(rows, cols, cols / kWideRegions);
    if (score > bestScore) {
      bestScore = score;
      best = &layout;
    }
  }
  if (best == nullptr) return false;
  // The grid of one region with its border, regrown from the seed, carries the sampling over the whole symbol.
  const IntgDmNode seed = Node(1, 1);
  ResetGrid(best->nodes);
  Node(1, 1) = seed;
  SetSize(best->nodes);
  IntgDmGrowNodes(g_, dc_);
  const int rows = best->dataRows + 2;
  const int cols = best->dataCols + 2 * kWideRegions;
  return DecodeWide(rows, cols, cols / kWideRegions);
}

// The symbol's data modules, thresholded locally as the grid's own are, into the joined data region.
bool IntgDmGridReader::DecodeWide(int rows, int cols, int regionCols) {
  static_assert(kMaxWide <= kIntgDmMatrixStride);
  std::array<std::array<int32_t, kMaxWide>, kMaxTall> grey{};
  const int dataRows = rows - 2;
  const int dataCols = cols - 2 * kWideRegions;
  const int regionData = regionCols - 2;
  const auto symbolCol = [&](int c) { return 1 + (c / regionData) * regionCols + c % regionData; };
  for (int r = 0; r < dataRows; ++r) {
    for (int c = 0; c < dataCols; ++c) {
      const int32_t v = SymbolGrey(r + 1, symbolCol(c), rows, cols);
      if (v < 0) return false;
      grey[static_cast<size_t>(r)][static_cast<size_t>(c)] = v;
    }
  }
  std::array<std::array<int32_t, kMaxWide>, kMaxTall> sums{};
  std::array<std::array<int32_t, kMaxWide>, kMaxTall> counts{};
  for (int r0 = 0; r0 + 1 < dataRows; r0 += 2) {
    for (int c0 = 0; c0 + 1 < dataCols; c0 += 2) {
      int32_t lo = INT32_MAX;
      int32_t hi = INT32_MIN;
      const int r1 = std::min(r0 + 4, dataRows);
      const int c1 = std::min(c0 + 4, dataCols);
      for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
          lo = std::min(lo, grey[static_cast<size_t>(r)][static_cast<size_t>(c)]);
          hi = std::max(hi, grey[static_cast<size_t>(r)][static_cast<size_t>(c)]);
        }
      }
      const int32_t t = hi - lo < kFlatBlock ? 4 * g_.greyThreshold : (lo + hi) / 2;
      for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
          sums[static_cast<size_t>(r)][static_cast<size_t>(c)] += t;
          ++counts[static_cast<size_t>(r)][static_cast<size_t>(c)];
        }
      }
    }
  }
  ctx_.rows = dataRows;
  ctx_.cols = dataCols;
  ctx_.isRect = true;
  ctx_.regionSide = dataRows;
  for (int r = 0; r < dataRows; ++r) {
    for (int c = 0; c < dataCols; ++c) {
      const auto row = static_cast<size_t>(r);
      const auto col = static_cast<size_t>(c);
      const int32_t threshold = sums[row][col] / std::max(counts[row][col], 1);
      ctx_.modules[row][col] = grey[row][col] < threshold ? kIntgDmDark : 0;
    }
  }
  if (!Correct()) return false;
  // The outline a module beyond the symbol, as the grid's own is.
  const IntgPoint a = g_.rowStep;
  const IntgPoint b = g_.colStep;
  const auto at = [&](int r, int c) { return SymbolModule(r, c, rows, cols); };
  const IntgPoint out = IntgDmScaled(IntgPointAdd(a, b), 3, 4);
  ctx_.outline = {
      IntgPointSub(at(0, 0), out),
      IntgPointSub(IntgPointAdd(at(rows - 1, 0), IntgDmScaled(a, 3, 4)), IntgDmScaled(b, 3, 4)),
      IntgPointSub(IntgPointAdd(at(0, cols - 1), IntgDmScaled(b, 3, 4)), IntgDmScaled(a, 3, 4)),
      IntgPointAdd(at(rows - 1, cols - 1), out),
  };
  ctx_.outlineKnown = true;
  ctx_.needsDataStage = true;
  ctx_.decoded = false;
  IntgDmFinishResult(ctx_);
  return ctx_.decoded;
}

}  // namespace kestro
