#include "decoders/corvexa/core/regions.h"

#include <algorithm>
#include <array>
#include <span>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {
namespace {

constexpr int kMeanScale = 16;  // a block's sum is its mean grey times this

struct BlockStatistics {
  int maximum = 0;
  int minimum = 255;
  int sum = 0;  // kMeanScale times the mean

  void Add(int grey) {
    maximum = std::max(maximum, grey);
    minimum = std::min(minimum, grey);
    sum += grey;
  }
};

// Where a block is sampled, around its grid point.
constexpr std::array<CvxPoint, 16> kRings = {{{0, -13},
                                              {-6, -11},
                                              {6, -11},
                                              {-11, -6},
                                              {0, -5},
                                              {11, -6},
                                              {-13, 0},
                                              {-5, 0},
                                              {5, 0},
                                              {13, 0},
                                              {-11, 6},
                                              {0, 5},
                                              {11, 6},
                                              {-6, 11},
                                              {6, 11},
                                              {0, 13}}};
constexpr std::array<CvxPoint, 5> kFive = {{{8, -3}, {-4, -7}, {0, 1}, {-8, 5}, {4, 9}}};
// Every other pixel of the cell's 16 x 16, the rows shifted in turn.
constexpr std::array<CvxPoint, kCvxCell * kCvxCell / 2> kCheckerboard = [] {
  std::array<CvxPoint, kCvxCell * kCvxCell / 2> offsets;
  for (int row = 0; row < kCvxCell; ++row) {
    for (int column = 0; column < kCvxCell / 2; ++column) {
      offsets[row * kCvxCell / 2 + column] = {2 * column - kCvxCell / 2 + (row + 1) % 2, row - kCvxCell / 2};
    }
  }
  return offsets;
}();

struct SamplingPattern {
  std::span<const CvxPoint> offsets;
  CvxPoint reach;  // to the right and downwards
};

SamplingPattern ChoosePattern(const CorvexaContext& ctx) {
  constexpr int kLargeArea = 502'000;  // pixels
  constexpr int kHugeArea = 700'000;
  const int vigour = ctx.menu[MenuTag::Vigour];
  const int area = ctx.View().width * ctx.View().height;
  if (ctx.menu.On(MenuTag::QualityReport) || (vigour >= kCvxFullVigour && area <= kLargeArea))
    return {kCheckerboard, {7, 8}};
  if (vigour != 0 && area <= kHugeArea) return {kRings, {13, 13}};
  return {kFive, {8, 9}};
}

// The offsets are in the image's buffer.
BlockStatistics SampleAt(const uint8_t* centre, std::span<const int> offsets) {
  BlockStatistics block;
  for (const int offset : offsets) block.Add(centre[offset]);
  const int count = static_cast<int>(offsets.size());
  block.sum = (kMeanScale * block.sum + count / 2) / count;
  return block;
}

// The cells that the pattern fits around and the margins leave.
Rect MeasuredCells(const CorvexaContext& ctx, CvxPoint reach) {
  const ImageView& view = ctx.View();
  const CvxPoint last = (CvxPoint{view.width - 1, view.height - 1} - reach) / kCvxCell;
  const auto cells = [&](MenuTag margin) {
    return (std::clamp(ctx.menu[margin], 0, 1 << 16) + kCvxCell / 2) / kCvxCell;
  };
  const int left = std::clamp(cells(MenuTag::MarginLeft), 1, last.x);
  const int top = std::clamp(cells(MenuTag::MarginTop), 1, last.y);
  return {left, top, std::clamp(ctx.regions.sum.Columns() - 1 - cells(MenuTag::MarginRight), left, last.x),
          std::clamp(ctx.regions.sum.Rows() - 1 - cells(MenuTag::MarginBottom), top, last.y)};
}

// Every other cell takes the value of the nearest one inside.
void ExtendOutwards(CvxGrid& grid, const Rect& inside) {
  for (int row = inside.top; row <= inside.bottom; ++row) {
    int* const cells = &grid.At(0, row);
    std::fill(cells, cells + inside.left, cells[inside.left]);
    std::fill(cells + inside.right + 1, cells + grid.Columns(), cells[inside.right]);
  }
  for (int row = 0; row < grid.Rows(); ++row) {
    const int nearest = std::clamp(row, inside.top, inside.bottom);
    if (nearest != row) std::copy_n(&grid.At(0, nearest), grid.Columns(), &grid.At(0, row));
  }
}

void MeasureBlocks(CorvexaContext& ctx) {
  CvxRegions& grids = ctx.regions;
  const SamplingPattern pattern = ChoosePattern(ctx);
  const Rect cells = MeasuredCells(ctx, pattern.reach);
  std::array<int, kCheckerboard.size()> buffer{};
  const std::span<int> offsets = std::span(buffer).first(pattern.offsets.size());
  std::ranges::transform(pattern.offsets, offsets.begin(),
                         [stride = ctx.View().stride](CvxPoint offset) { return offset.y * stride + offset.x; });
  for (int row = cells.top; row <= cells.bottom; ++row) {
    for (int column = cells.left; column <= cells.right; ++column) {
      const BlockStatistics block = SampleAt(&ctx.View().At(column * kCvxCell, row * kCvxCell), offsets);
      grids.maximum.At(column, row) = block.maximum;
      grids.minimum.At(column, row) = block.minimum;
      grids.sum.At(column, row) = block.sum;
    }
  }
  for (CvxGrid* grid : {&grids.maximum, &grids.minimum, &grids.sum}) ExtendOutwards(*grid, cells);
}

// The lightest grey's share in a threshold, of kWeightTotal; the darkest has the rest.
constexpr int kWeightTotal = 48;
int LightWeight(const CorvexaContext& ctx) {
  constexpr std::array kByPrintWeight = {42, 35, 28, 21, 15, 10, 6, 3, 0};
  const int weight = kByPrintWeight[std::clamp<int>(ctx.menu[MenuTag::PrintWeight], 0, kByPrintWeight.size() - 1)];
  return ctx.image.darkOnLight ? weight : kWeightTotal - weight;
}

// Lets the extremes of each block fade slowly into its neighbours: rightwards, leftwards, downwards, upwards.
void SpreadEnvelopes(CvxRegions& grids) {
  int* const high = (grids.spreadMaximum = grids.maximum).cells.data();
  int* const low = (grids.spreadMinimum = grids.minimum).cells.data();
  int* const mean = (grids.mean = grids.sum).cells.data();
  const auto carry = [=](int from, int to) {
    const int decay = (high[from] - low[from]) / 8;
    low[to] = std::min(low[to], low[from] + decay);
    high[to] = std::max(high[to], high[from] - decay);
    mean[to] = (mean[from] + mean[to]) / 2;
  };
  const int columns = grids.sum.Columns();
  const int count = columns * grids.sum.Rows();
  for (int first = 0; first < count; first += columns) {
    for (int at = first + 1; at < first + columns; ++at) carry(at - 1, at);
    for (int at = first + columns - 2; at >= first; --at) carry(at + 1, at);
  }
  for (int at = columns; at < count; ++at) carry(at - columns, at);
  for (int at = count - columns - 1; at >= 0; --at) carry(at + columns, at);
}

template <typename Rule>
void FillCells(CvxGrid& grid, Rule valueAt) {
  for (size_t at = 0; at < grid.cells.size(); ++at) grid.cells[at] = valueAt(at);
}

void ComputeThresholds(CorvexaContext& ctx) {
  using namespace cvx_class;
  CvxRegions& grids = ctx.regions;
  const int light = LightWeight(ctx);
  // The Data Matrix frame fit of a light-on-dark symbol reads classes by these thresholds too.
  if (CvxSymbologyEnabled(ctx, kPostal | kOcr | kQrCode | kDotLattice | kHanXin | kDataMatrix)) {
    SpreadEnvelopes(grids);
    FillCells(grids.matrix, [&](size_t at) {
      constexpr int kAllWeights = kWeightTotal + kMeanScale;
      const int extremes =
          grids.spreadMaximum.cells[at] * light + grids.spreadMinimum.cells[at] * (kWeightTotal - light);
      return (extremes + grids.mean.cells[at] + kAllWeights / 2) / kAllWeights;
    });
  }
  const std::vector<int>& high = grids.maximum.cells;
  const std::vector<int>& low = grids.minimum.cells;
  if (ctx.menu.On(MenuTag::QualityReport))
    FillCells(grids.mean, [&](size_t at) { return (high[at] + low[at] + 1) / 2; });
  // The primary threshold weighs the extremes in thirds of their shares, and the mean as much as both.
  constexpr int kExtremeWeights = kWeightTotal / 3;
  constexpr int kAllWeights = kExtremeWeights + kMeanScale;
  FillCells(grids.primary, [&, share = light / 3](size_t at) {
    return (share * high[at] + (kExtremeWeights - share) * low[at] + grids.sum.cells[at] + kAllWeights / 2) /
           kAllWeights;
  });
  if (ctx.menu.On(MenuTag::BothPolarities)) grids.alternative = grids.primary;
}

// The level that best splits the cells into plain and busy ones (Otsu's method).
int SplittingLevel(const CvxGrid& contrast) {
  std::array<int, 256> histogram{};
  int64_t total = 0;
  for (const int value : contrast.cells) {
    ++histogram[value];
    total += value;
  }
  const int64_t count = std::ssize(contrast.cells);
  int64_t countBelow = 0;
  int64_t sumBelow = 0;
  float bestScore = -1;
  int best = 0;
  for (int level = 0; level < std::ssize(histogram); ++level) {
    if (histogram[level] == 0) continue;
    countBelow += histogram[level];
    sumBelow += int64_t{level} * histogram[level];
    if (countBelow == count) break;
    const auto separation = static_cast<float>(count * sumBelow - total * countBelow);
    const float score = separation * separation / static_cast<float>((count - countBelow) * countBelow);
    if (score > bestScore) {
      bestScore = score;
      best = level;
    }
  }
  return best;
}

std::optional<CvxPoint> FindSeed(const CvxGrid& contrast, CvxPoint cell, int level) {
  constexpr int kLongestLeg = 16;
  for (CvxSpiral spiral; spiral.legLength <= kLongestLeg; CvxSpiralStep(spiral, cell)) {
    if (CvxCellIsPeak(contrast, cell, level)) return cell;
  }
  return std::nullopt;
}

// One walk round the edge of busy cells that begins at a cell with plain ones to its right.
struct RegionWalk {
  Rect bounds;
  bool aroundPlainPatch = false;  // the walk went round a hole in the area instead of round the area
};

// Walks round the edge that lies to the right of `start`, with the plain side on its left, and marks it with 1. Round
// the outside of an area that is clockwise on the image; round a plain patch inside it, counter-clockwise.
RegionWalk WalkRegionEdge(CvxRegions& grids, CvxPoint start, int level) {
  constexpr std::array<CvxPoint, 4> kMoves = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  constexpr int kDown = 2;
  const CvxGrid& contrast = grids.contrast;
  const Rect inner{1, 1, contrast.Columns() - 2, contrast.Rows() - 2};
  const auto busy = [&](CvxPoint cell) { return contrast.At(cell.x, cell.y) > level; };
  // A move needs a busy cell on its right hand too, so the walk never enters a spur one cell wide.
  const auto canMove = [&](CvxPoint from, int direction) {
    const CvxPoint ahead = from + kMoves[direction];
    const CvxPoint beside = ahead + CvxPointPerp(kMoves[direction]);
    return inner.Contains(beside) && busy(ahead) && busy(beside);
  };

  CvxPoint cell = start;
  Rect bounds{cell.x, cell.y, cell.x, cell.y};
  int direction = kDown;
  int turning = 0;  // quarter turns, clockwise positive
  for (int steps = 2 * (contrast.Columns() + contrast.Rows()); steps > 0; --steps) {
    direction = (direction + 3) % 4;
    int turns = 0;
    for (; turns < 4 && !canMove(cell, direction); ++turns) direction = (direction + 1) % 4;
    turning += turns - 1;
    if (turns < 4) cell += kMoves[direction];
    grids.region.At(cell.x, cell.y) = 1;
    bounds = {std::min(bounds.left, cell.x), std::min(bounds.top, cell.y), std::max(bounds.right, cell.x),
              std::max(bounds.bottom, cell.y)};
    if (cell == start) break;
  }
  return {bounds, turning < 0};
}

// Walks clockwise round the busy region that holds the seed, marks its outline with 1 and answers its bounds. Large
// modules leave plain cells inside a symbol; the first edge to the right of the seed may be one of those, so the search
// for the outside goes on beyond each of them.
Rect TraceRegionOutline(CvxRegions& grids, CvxPoint start, int level) {
  constexpr CvxPoint kRightwards{1, 0};
  const CvxGrid& contrast = grids.contrast;
  const Rect inner{1, 1, contrast.Columns() - 2, contrast.Rows() - 2};
  const auto busy = [&](CvxPoint cell) { return contrast.At(cell.x, cell.y) > level; };
  const auto canMoveRight = [&](CvxPoint from) {
    const CvxPoint ahead = from + kRightwards;
    return inner.Contains(ahead + CvxPoint{0, 1}) && busy(ahead) && busy(ahead + CvxPoint{0, 1});
  };

  for (;;) {
    while (canMoveRight(start)) start += kRightwards;
    const RegionWalk walk = WalkRegionEdge(grids, start, level);
    if (!walk.aroundPlainPatch) return walk.bounds;
    // The patch lies to the right of the start, and the walk has come round its far side.
    std::ranges::fill(grids.region.cells, 0);
    const CvxPoint beyond{walk.bounds.right, start.y};
    if (beyond.x <= start.x || !inner.Contains(beyond) || !busy(beyond))
      return WalkRegionEdge(grids, start, level).bounds;
    start = beyond;
  }
}

// Weighs the marked outline by the squared distance from the centre of its bounds.
void WeighRegionOutline(CvxGrid& region, const Rect& bounds) {
  const CvxPoint centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  for (int row = bounds.top; row <= bounds.bottom; ++row) {
    for (int column = bounds.left; column <= bounds.right; ++column) {
      region.At(column, row) *= static_cast<int>(CvxDistSq({column, row}, centre));
    }
  }
  region.At(centre.x, centre.y) = static_cast<int>(CvxDot(centre, centre));  // so that it is tried early
}

void RateCells(CorvexaContext& ctx) {
  CvxRegions& grids = ctx.regions;
  CvxGrid& contrast = grids.contrast;
  FillCells(contrast, [&](size_t at) { return grids.maximum.cells[at] - grids.minimum.cells[at]; });
  std::ranges::fill(grids.region.cells, 0);
  if (CvxSymbologyEnabled(ctx, cvx_class::kRegionSearch)) {
    const int level = SplittingLevel(contrast);
    if (const auto seed = FindSeed(contrast, ctx.aim / kCvxCell, level)) {
      WeighRegionOutline(grids.region, TraceRegionOutline(grids, *seed, level));
    }
  }

  const bool wholeImage = ctx.menu[MenuTag::DecodeMode] == kCvxBlockPass;
  const int costPerCell = !wholeImage && CvxSymbologyEnabled(ctx, cvx_class::kBlockSearch) ? 2 : 0;
  const CvxPoint aim = CvxPointDivRound(ctx.aim, kCvxCell);
  const int farBorder = wholeImage ? 1 : 2;
  const Rect rated{1, 1, contrast.Columns() - 1 - farBorder, contrast.Rows() - 1 - farBorder};
  for (int row = 0; row < contrast.Rows(); ++row) {
    for (int column = 0; column < contrast.Columns(); ++column) {
      int& rating = contrast.At(column, row);
      rating = rated.Contains({column, row}) ? rating - costPerCell * CvxDistL1({column, row}, aim) : 0;
    }
  }
}

}  // namespace

void CvxRegions::Cover(int width, int height) {
  for (CvxGrid* grid : {&maximum, &minimum, &sum, &primary, &matrix, &mean, &alternative, &contrast, &region,
                        &spreadMaximum, &spreadMinimum}) {
    grid->Cover(width, height);
  }
}

bool CvxCellIsPeak(const CvxGrid& contrast, CvxPoint cell, int level) {
  if (!Rect{1, 1, contrast.Columns() - 2, contrast.Rows() - 2}.Contains(cell)) return false;
  for (int row = cell.y - 1; row <= cell.y + 1; ++row) {
    for (int column = cell.x - 1; column <= cell.x + 1; ++column) {
      if (contrast.At(column, row) <= level) return false;
    }
  }
  return true;
}

void CvxLocateRegions(CorvexaContext& ctx) {
  const uint32_t start = ctx.Now();
  MeasureBlocks(ctx);
  ComputeThresholds(ctx);
  if (CvxSymbologyEnabled(ctx, cvx_class::kRegionSearch | cvx_class::kBlockSearch)) RateCells(ctx);
  ctx.bits.visited.Clear();
  ctx.times.locator = ctx.Now() - start;
}

}  // namespace kestro
