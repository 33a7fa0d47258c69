#include "decoders/qvo/capture/regions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "decoders/qvo/imaging/thresholds.h"

namespace kestro::qvo {
namespace {

// The least grey difference that counts as an edge, by engine model.
constexpr int kStepCoarseSensor = 12;  // engine models 11, 13 and 19
constexpr int kStepDefault = 8;
// An edge's contribution to a block is capped at this many steps.
constexpr int kPeakCapSteps = 5;
// The scorers' sample distances.
constexpr int kAlternationDistance = 4;
constexpr int kGradientDistance = 2;
// The crossing scorer's level comes from a window around the aim point of +-64 x +-32 pixels.
constexpr int kAimWindowHalfWidth = 64;
constexpr int kAimWindowHalfHeight = 32;
// Blocks around the aim point that are strengthened: up to 3 each way.
constexpr int kBoostHalfSpan = 3;
// A grid left with a best score below this has no useful block.
constexpr int kUsefulBestScore = 320;
// The centroid of a seed takes the blocks within this many columns and rows whose score is within a quarter of it.
constexpr int kCentroidReach = 4;
// The blob walk of the postal axis line stops after this many blocks.
constexpr int kBlobQueueLength = 50;
// Contrast: the levels below which and above which 2 % of the pixels lie.
constexpr int kContrastTailPercent = 2;
// Module size: runs are histogrammed up to 31 pixels; below this contrast the region is smoothed first.
constexpr int kRunBins = 32;
constexpr int kSmoothBelowContrast = 70;
constexpr int kSmooth121Shift = 4;  // the 3 x 3 binomial weights sum to 16

struct Pruning {
  int floor;    // a score below this is dropped
  int divisor;  // and so is one below best / divisor
};
Pruning PruningFor(QvoAnalysisMode mode) {
  switch (mode) {
    case QvoAnalysisMode::Alternation:
    case QvoAnalysisMode::AlternationNearAim:
      return {40, 5};
    case QvoAnalysisMode::Gradient:
      return {80, 4};
    case QvoAnalysisMode::CrossingsNearAim:
      return {80, 10};
  }
  return {0, 1};
}

int StepFor(uint32_t engineModel) {
  return engineModel == 11 || engineModel == 13 || engineModel == 19 ? kStepCoarseSensor : kStepDefault;
}

int32_t& Score(QvoBlockGrid& grid, int column, int row) {
  return grid.scores[size_t(row) * grid.columns + size_t(column)];
}
int32_t ScoreAt(const QvoBlockGrid& grid, int column, int row) {
  return grid.scores[size_t(row) * grid.columns + size_t(column)];
}
bool IsInner(const QvoBlockGrid& grid, int column, int row) {
  return column >= 1 && row >= 1 && column < grid.columns - 1 && row < grid.rows - 1;
}
// lo .. hi, or lo when the range is empty.
int ClampTo(int v, int lo, int hi) { return v > hi ? std::max(lo, hi) : std::max(v, lo); }

// The peak rule of the alternation scorer: a run of edges of one sign adds only its strongest edge, so a block full
// of alternating bars and spaces scores high, a single shadow border low.
class AlternationSum {
 public:
  explicit AlternationSum(int step) : step_(step), cap_(kPeakCapSteps * step) {}
  void Add(int e) {
    if (e > step_) {
      Edge(+1, e);
    } else if (e < -step_) {
      Edge(-1, -e);
    }
  }
  int32_t Total() const { return sum_ + peak_; }

 private:
  void Edge(int sign, int magnitude) {
    magnitude = std::min(magnitude, cap_);
    if (sign == sign_) {
      peak_ = std::max(peak_, magnitude);
    } else {
      sum_ += peak_;
      peak_ = magnitude;
      sign_ = sign;
    }
  }
  int step_, cap_;
  int sign_ = -1;  // the start of a line counts as after a falling edge
  int32_t peak_ = 0, sum_ = 0;
};

// The four outermost blocks of a grown area; earlier blocks win ties.
struct Extremes {
  QvoPoint left, right, top, bottom;  // (column, row)
};

// The walks that find a grown area's four outermost blocks, marking every block they pass in `marked`.
class AreaWalk {
 public:
  AreaWalk(const QvoBlockGrid& grid, std::vector<uint8_t>& marked) : grid_(grid), marked_(marked) {}

  // The outermost block along `out` (one of the four axis directions): from the current point, the run of positive
  // blocks across `out` is marked, and from each of its blocks the walk goes out while the blocks are positive; the
  // farthest block reached (the first of the run on a tie) is the new current point, until the walk gets no further.
  QvoPoint Outermost(QvoPoint start, QvoPoint out) {
    const QvoPoint across{out.y != 0 ? 1 : 0, out.x != 0 ? 1 : 0};
    QvoPoint current = start;
    for (;;) {
      QvoPoint first = current, last = current;
      Mark(current);
      while (Positive(first - across)) Mark(first = first - across);
      while (Positive(last + across)) Mark(last = last + across);
      QvoPoint farthest = current;
      for (QvoPoint p = first;; p = p + across) {
        QvoPoint q = p;
        while (Positive(q + out)) Mark(q = q + out);
        if (Beyond(q, farthest, out)) farthest = q;
        if (p == last) break;
      }
      if (!Beyond(farthest, current, out)) return current;
      current = farthest;
    }
  }

 private:
  bool Positive(QvoPoint b) const {
    return b.x >= 0 && b.y >= 0 && b.x < grid_.columns && b.y < grid_.rows && ScoreAt(grid_, b.x, b.y) > 0;
  }
  void Mark(QvoPoint b) { marked_[size_t(b.y) * grid_.columns + size_t(b.x)] = 1; }
  static bool Beyond(QvoPoint a, QvoPoint b, QvoPoint out) { return (a.x - b.x) * out.x + (a.y - b.y) * out.y > 0; }

  const QvoBlockGrid& grid_;
  std::vector<uint8_t>& marked_;
};

Extremes WalkArea(const QvoBlockGrid& grid, QvoPoint seed, std::vector<uint8_t>& marked) {
  AreaWalk walk(grid, marked);
  Extremes e;
  e.left = walk.Outermost(seed, {-1, 0});
  e.right = walk.Outermost(e.left, {1, 0});
  e.top = walk.Outermost(seed, {0, -1});
  e.bottom = walk.Outermost(seed, {0, 1});
  return e;
}

// Block rectangle (inclusive block indices) to pixels, each edge a multiple of 4.
QvoRect BlocksToPixels(const QvoRect& blocks, const QvoBlockGrid& grid, int width, int height) {
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  QvoRect r;
  r.x0 = std::min(blocks.x0 * bw, width - 1) & ~3;
  r.y0 = std::min(blocks.y0 * bh, height - 1) & ~3;
  r.x1 = std::min(blocks.x1 * bw + bw + 2, width) & ~3;
  r.y1 = std::min(blocks.y1 * bh + bh + 2, height) & ~3;
  return r;
}

}  // namespace

void QvoGridInit(QvoBlockGrid& grid, int blockWidth, int blockHeight) {
  grid = {};
  grid.blockWidth = uint16_t(blockWidth);
  grid.blockHeight = uint16_t(blockHeight);
}

void QvoGridAlloc(const QvoLumaView& image, QvoBlockGrid& grid) {
  grid.scores.clear();
  grid.columns = grid.rows = 0;
  if (grid.blockWidth == 0 || grid.blockHeight == 0 || image.width <= 0 || image.height <= 0) return;
  grid.columns = uint16_t((image.width + grid.blockWidth - 1) / grid.blockWidth);
  grid.rows = uint16_t((image.height + grid.blockHeight - 1) / grid.blockHeight);
  grid.scores.assign(size_t(grid.columns) * grid.rows, 0);
}

void QvoScoreEdgeAlternation(const QvoLumaView& image, QvoBlockGrid& grid, int d) {
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  const int lastInnerColumn = grid.columns - 2, lastInnerRow = grid.rows - 2;
  // Along the middle row of each block.
  for (int row = 1; row <= lastInnerRow; ++row) {
    const int y = row * bh + bh / 2;
    if (y >= image.height) break;
    for (int column = 1; column <= lastInnerColumn; ++column) {
      AlternationSum sum(grid.step);
      const int x0 = column * bw + d / 2;
      const int x1 = std::min(x0 + bw, image.width);
      for (int x = std::max(x0, d); x < x1; ++x) sum.Add(image.At(x, y) - image.At(x - d, y));
      Score(grid, column, row) += sum.Total();
    }
  }
  // Down the middle column of each block, row by row so that the image is read in its own order.
  std::vector<AlternationSum> columns;
  for (int row = 1; row <= lastInnerRow; ++row) {
    columns.assign(size_t(std::max(lastInnerColumn, 0)) + 1, AlternationSum(grid.step));
    const int y0 = std::max(row * bh + d / 2, d);
    const int y1 = std::min(row * bh + d / 2 + bh, image.height);
    for (int y = y0; y < y1; ++y) {
      for (int column = 1; column <= lastInnerColumn; ++column) {
        const int x = column * bw + bw / 2;
        if (x >= image.width) break;
        columns[size_t(column)].Add(image.At(x, y) - image.At(x, y - d));
      }
    }
    for (int column = 1; column <= lastInnerColumn; ++column)
      Score(grid, column, row) += columns[size_t(column)].Total();
  }
}

void QvoScoreGradient(const QvoLumaView& image, QvoBlockGrid& grid, int d) {
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  const auto counted = [&](int e) { return std::abs(e) > grid.step ? std::abs(e) : 0; };
  for (int row = 1; row < grid.rows - 1; ++row) {
    for (int column = 1; column < grid.columns - 1; ++column) {
      int32_t sum = 0;
      const int ym = row * bh + bh / 2, xm = column * bw + bw / 2;
      if (ym < image.height) {
        const int x1 = std::min(column * bw + d / 2 + bw, image.width);
        for (int x = std::max(column * bw + d / 2, d); x < x1; ++x)
          sum += counted(image.At(x, ym) - image.At(x - d, ym));
      }
      if (xm < image.width) {
        const int y1 = std::min(row * bh + d / 2 + bh, image.height);
        for (int y = std::max(row * bh + d / 2, d); y < y1; ++y) sum += counted(image.At(xm, y) - image.At(xm, y - d));
      }
      Score(grid, column, row) += sum;
    }
  }
}

void QvoScoreCrossingsAroundAim(const QvoLumaView& image, QvoPoint aim, QvoBlockGrid& grid) {
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  const std::span<const uint8_t> pixels(image.pixels, size_t(image.width) * size_t(image.height));
  const int level =
      ImgEdgeWeightedMean(pixels, image.width, image.height, aim.x - kAimWindowHalfWidth, aim.y - kAimWindowHalfHeight,
                          aim.x + kAimWindowHalfWidth + 1, aim.y + kAimWindowHalfHeight + 1);
  // A pair counts when it straddles the level by more than the step.
  const auto crossing = [&](int a, int b) {
    const bool straddles = (a > level) != (b > level);
    const int difference = std::abs(a - b);
    return straddles && difference > grid.step ? difference : 0;
  };
  // Four lines through every inner block row; the sum closes at every multiple of the block width.
  const int xEnd = std::min(bw * (grid.columns - 1), image.width - 1);
  for (int row = 1; row < grid.rows - 1; ++row) {
    for (int line : {0, bh / 4, bh / 2, 3 * bh / 4}) {
      const int y = row * bh + line;
      if (y >= image.height) continue;
      int32_t sum = 0;
      for (int x = bw + 1; x <= xEnd; ++x) {
        sum += crossing(image.At(x, y), image.At(x - 2, y));
        if (x % bw == 0) {
          Score(grid, x / bw - 1, row) += sum;
          sum = 0;
        }
      }
    }
  }
  // Two columns through every inner block.
  const int yEnd = std::min(bh * (grid.rows - 1), image.height - 1);
  for (int y = bh; y < yEnd; ++y) {
    const int row = y / bh;
    for (int column = 1; column < grid.columns - 1; ++column) {
      for (int offset : {0, bw / 2}) {
        const int x = column * bw + offset;
        if (x < image.width) Score(grid, column, row) += crossing(image.At(x, y + 1), image.At(x, y - 1));
      }
    }
  }
}

void QvoGridBest(QvoBlockGrid& grid) {
  int32_t best = 0;
  int bestColumn = grid.columns / 2, bestRow = grid.rows / 2;
  for (int row = 1; row < grid.rows - 1; ++row) {
    for (int column = 1; column < grid.columns - 1; ++column) {
      if (ScoreAt(grid, column, row) > best) {
        best = ScoreAt(grid, column, row);
        bestColumn = column;
        bestRow = row;
      }
    }
  }
  grid.bestColumn = uint16_t(bestColumn);
  grid.bestRow = uint16_t(bestRow);
  grid.bestScore = best;
}

void QvoGridBestNearAim(QvoBlockGrid& grid, QvoPoint aim) {
  if (grid.scores.empty() || grid.blockWidth == 0 || grid.blockHeight == 0) return;
  const int aimColumn = ClampTo(aim.x / grid.blockWidth, 2, grid.columns - 2);
  const int aimRow = ClampTo(aim.y / grid.blockHeight, 2, grid.rows - 2);
  int32_t best = 0;
  int bestColumn = aimColumn, bestRow = aimRow;
  for (int row = aimRow - 2; row <= aimRow + 1; ++row) {
    for (int column = aimColumn - 2; column <= aimColumn + 1; ++column) {
      if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) continue;
      if (ScoreAt(grid, column, row) > best) {
        best = ScoreAt(grid, column, row);
        bestColumn = column;
        bestRow = row;
      }
    }
  }
  grid.bestColumn = uint16_t(std::min(bestColumn, grid.columns - 1));
  grid.bestRow = uint16_t(std::min(bestRow, grid.rows - 1));
  grid.bestScore = best;
}

int QvoAnalyseImage(QvoEngine& engine, const QvoDecodeRequest& request, QvoPoint aim, int modeNumber,
                    QvoBlockGrid& grid) {
  if (modeNumber < 0 || modeNumber > 3) return 0;
  const auto mode = QvoAnalysisMode(modeNumber);
  const QvoLumaView image = request.Image();
  grid.step = StepFor(engine.api.engineModel);
  QvoGridAlloc(image, grid);
  if (grid.scores.empty()) return 0;

  switch (mode) {
    case QvoAnalysisMode::Alternation:
    case QvoAnalysisMode::AlternationNearAim:
      QvoScoreEdgeAlternation(image, grid, kAlternationDistance);
      break;
    case QvoAnalysisMode::Gradient:
      QvoScoreGradient(image, grid, kGradientDistance);
      break;
    case QvoAnalysisMode::CrossingsNearAim:
      QvoScoreCrossingsAroundAim(image, aim, grid);
      break;
  }

  if (mode != QvoAnalysisMode::Gradient) {
    // The blocks around the aim point count more; the central 2 x 2 most.
    const bool crossings = mode == QvoAnalysisMode::CrossingsNearAim;
    const int hc = grid.columns < 2 * kBoostHalfSpan ? grid.columns / 2 : kBoostHalfSpan;
    const int hr = grid.rows < 2 * kBoostHalfSpan ? grid.rows / 2 : kBoostHalfSpan;
    const int c0 = ClampTo(aim.x / grid.blockWidth, hc, grid.columns - hc);
    const int r0 = ClampTo(aim.y / grid.blockHeight, hr, grid.rows - hr);
    for (int row = std::max(r0 - hr, 0); row < std::min(r0 + hr, int(grid.rows)); ++row) {
      for (int column = std::max(c0 - hc, 0); column < std::min(c0 + hc, int(grid.columns)); ++column) {
        int32_t& s = Score(grid, column, row);
        const bool central = (row == r0 - 1 || row == r0) && (column == c0 - 1 || column == c0);
        if (central) {
          s = crossings ? s + s / 2 : 2 * s;
        } else {
          s = crossings ? s + s / 4 : s + s / 2;
        }
      }
    }
  }

  QvoGridBest(grid);
  const Pruning pruning = PruningFor(mode);
  for (int row = 1; row < grid.rows - 1; ++row) {
    for (int column = 1; column < grid.columns - 1; ++column) {
      int32_t& s = Score(grid, column, row);
      if (s < pruning.floor || int64_t(pruning.divisor) * s < grid.bestScore) s = 0;
    }
  }
  if (mode == QvoAnalysisMode::AlternationNearAim || mode == QvoAnalysisMode::CrossingsNearAim)
    QvoGridBestNearAim(grid, aim);

  grid.noBlock = 0;
  if (mode == QvoAnalysisMode::AlternationNearAim) grid.noBlock = grid.bestScore == 0;
  if (mode == QvoAnalysisMode::Gradient) grid.noBlock = grid.bestScore < kUsefulBestScore;
  return 1;
}

void QvoRegionSeedRect(int width, int height, const QvoBlockGrid& grid, QvoRegion& region) {
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  QvoRect& r = region.seed;
  r.x0 = bw * region.seedColumn - bw / 2;
  if (r.x0 >= width) r.x0 = width - 1;
  r.y0 = bh * region.seedRow - bh / 2;
  if (r.y0 >= height) r.y0 = height - 1;
  r.x1 = r.x0 + 2 * bw < width ? r.x0 + 2 * bw : width - 1;
  r.y1 = r.y0 + 2 * bh < height ? r.y0 + 2 * bh : height - 1;
}

bool QvoGrowRegion(int width, int height, QvoBlockGrid& grid, QvoRegion& region) {
  region = {};
  region.tight = region.wide = {0, 0, width & ~3, height & ~3};
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  if (height < 3 * bh || width < 3 * bw) return true;
  if (grid.scores.empty() || grid.bestColumn == 0 || grid.bestRow == 0 || grid.noBlock != 0) return false;

  // The seed moves to the centroid of the strong blocks around it.
  int seedColumn = grid.bestColumn, seedRow = grid.bestRow;
  const int32_t best = grid.bestScore;
  {
    int sumColumn = seedColumn, sumRow = seedRow, count = 1;
    for (int row = seedRow - kCentroidReach; row <= seedRow + kCentroidReach; ++row) {
      for (int column = seedColumn - kCentroidReach; column <= seedColumn + kCentroidReach; ++column) {
        if (!IsInner(grid, column, row) || ScoreAt(grid, column, row) <= best - best / 4) continue;
        sumColumn += column;
        sumRow += row;
        ++count;
      }
    }
    const int column = (sumColumn + count / 2) / count, row = (sumRow + count / 2) / count;
    if (ScoreAt(grid, column, row) != 0) {
      seedColumn = column;
      seedRow = row;
    }
  }

  std::vector<uint8_t> marked(grid.scores.size(), 0);
  const Extremes e = WalkArea(grid, {seedColumn, seedRow}, marked);
  const int lastColumn = grid.columns - 1, lastRow = grid.rows - 1;
  QvoRect tight;
  tight.x0 = std::min(e.left.x > 0 ? e.left.x - 1 : e.left.x, e.top.x);
  tight.y0 = std::min(e.left.y, e.top.y > 0 ? e.top.y - 1 : e.top.y);
  tight.x1 = std::max(e.right.x < lastColumn ? e.right.x + 1 : e.right.x, e.bottom.x);
  tight.y1 = std::max(e.bottom.y < lastRow ? e.bottom.y + 1 : e.bottom.y, e.right.y);
  QvoRect wide = tight;
  if (wide.x0 > 1) --wide.x0;
  if (wide.y0 > 1) --wide.y0;
  if (wide.x1 < lastColumn) ++wide.x1;
  if (wide.y1 < lastRow) ++wide.y1;
  for (int row = tight.y0; row <= tight.y1; ++row) {
    for (int column = tight.x0; column <= tight.x1; ++column) {
      if (marked[size_t(row) * grid.columns + size_t(column)] == 0) continue;
      Score(grid, column, row) = 0;
      ++region.blockCount;
    }
  }

  region.seedScore = best;
  region.seedColumn = uint16_t(seedColumn);
  region.seedRow = uint16_t(seedRow);
  QvoRegionSeedRect(width, height, grid, region);
  QvoGridBest(grid);
  grid.noBlock = grid.bestScore < kUsefulBestScore;
  region.tight = BlocksToPixels(tight, grid, width, height);
  region.wide = BlocksToPixels(wide, grid, width, height);
  return true;
}

int QvoCollectRegions(QvoEngine& engine, QvoBlockGrid& grid, std::span<QvoRegion, kQvoMaxRegions> regions) {
  int count = 0;
  while (count < kQvoMaxRegions &&
         QvoGrowRegion(engine.image.fullWidth, engine.image.fullHeight, grid, regions[size_t(count)]))
    ++count;
  return count;
}

int QvoRegionContrast(const QvoLumaView& image, const QvoRect& rect) {
  const int x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
  const int x1 = std::min(rect.x1, image.width), y1 = std::min(rect.y1, image.height);
  std::array<uint32_t, 256> histogram{};
  uint32_t pixels = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) ++histogram[image.At(x, y)];
  }
  if (x1 > x0 && y1 > y0) pixels = uint32_t(x1 - x0) * uint32_t(y1 - y0);
  const uint32_t tail = kContrastTailPercent * pixels / 100;
  int low = 0, high = 255;
  uint32_t cumulative = 0;
  for (int level = 0; level < 256; ++level) {
    cumulative += histogram[size_t(level)];
    if (cumulative > tail) {
      low = level;
      break;
    }
  }
  cumulative = 0;
  for (int level = 255; level >= 0; --level) {
    cumulative += histogram[size_t(level)];
    if (cumulative > tail) {
      high = level;
      break;
    }
  }
  return (high - low) & 0xFF;
}

namespace {

// Run lengths below kRunBins along one line, the first (cut) run and the last (open) one left out. Light is above
// the threshold: the two-class split answers the lightest level of the dark class.
class RunHistogram {
 public:
  std::array<uint32_t, kRunBins> light{}, dark{};

  template <typename Sample>
  void AddLine(int length, int threshold, Sample sample) {
    if (length <= 0) return;
    bool lightRun = sample(0) > threshold;
    int run = 0;
    bool first = true;
    for (int i = 0; i < length; ++i) {
      const bool isLight = sample(i) > threshold;
      if (isLight == lightRun) {
        ++run;
        continue;
      }
      if (!first && run < kRunBins) ++(lightRun ? light : dark)[size_t(run)];
      first = false;
      lightRun = isLight;
      run = 1;
    }
  }
};

// The rounded mean run of the strongest three-bin window.
int ModalRun(const std::array<uint32_t, kRunBins>& h) {
  size_t bestBin = 2;
  uint32_t bestSum = 0;
  for (size_t i = 2; i <= 30; ++i) {
    const uint32_t sum = h[i - 1] + h[i] + h[i + 1];
    if (sum > bestSum) {
      bestSum = sum;
      bestBin = i;
    }
  }
  if (bestSum == 0) return kRunBins;
  const size_t i = bestBin;
  return int(((i - 1) * h[i - 1] + i * h[i] + (i + 1) * h[i + 1] + bestSum / 2) / bestSum);
}

}  // namespace

int QvoEstimateModuleSize(const QvoLumaView& image, const QvoRect& rect, int contrast, int32_t& threshold) {
  if (rect.x0 == 0 && rect.y0 == 0 && rect.x1 == 0 && rect.y1 == 0) return 0;
  const int x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
  const int x1 = std::min(rect.x1, image.width), y1 = std::min(rect.y1, image.height);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return 0;
  std::vector<uint8_t> copy(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) copy[size_t(y) * w + size_t(x)] = image.At(x0 + x, y0 + y);
  }
  if (contrast < kSmoothBelowContrast) {
    std::vector<uint16_t> sums(copy.size());
    if (ImgSmooth121(copy, w, h, w, sums)) {
      for (size_t i = 0; i < copy.size(); ++i) copy[i] = uint8_t(sums[i] >> kSmooth121Shift);
    }
  }
  const int t = ImgEstimateRegionThreshold(copy, w, h, 0, 0, w, h);
  threshold = t;
  RunHistogram runs;
  for (int y = 0; y < h; ++y) runs.AddLine(w, t, [&](int i) { return copy[size_t(y) * w + size_t(i)]; });
  for (int x = 0; x < w; ++x) runs.AddLine(h, t, [&](int i) { return copy[size_t(i) * w + size_t(x)]; });
  return uint8_t((ModalRun(runs.light) + ModalRun(runs.dark) + 1) / 2);
}

bool QvoRegionTooWeak(const QvoBlockGrid& grid) { return grid.moduleSize <= 2 && grid.contrast < 30; }
bool QvoRegionIsHard(const QvoBlockGrid& grid) {
  return grid.moduleSize >= 5 && (grid.contrast < 70 || grid.moduleSize > 7);
}

bool QvoBlobAxisLine(const QvoBlockGrid& grid, std::array<int32_t, 4>& line) {
  if (grid.scores.empty()) return false;
  const QvoPoint start{grid.bestColumn, grid.bestRow};
  if (start.x >= grid.columns || start.y >= grid.rows) return false;
  std::array<QvoPoint, kBlobQueueLength> queue;
  std::vector<uint8_t> visited(grid.scores.size(), 0);
  size_t queued = 0, next = 0;
  queue[queued++] = start;
  visited[size_t(start.y) * grid.columns + size_t(start.x)] = 1;
  Extremes e{start, start, start, start};
  constexpr std::array<QvoPoint, 8> kNeighbours{{{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
  while (next < queued && queued < queue.size()) {
    const QvoPoint b = queue[next++];
    for (QvoPoint d : kNeighbours) {
      const QvoPoint n = b + d;
      if (n.x < 0 || n.y < 0 || n.x >= grid.columns || n.y >= grid.rows) continue;
      uint8_t& seen = visited[size_t(n.y) * grid.columns + size_t(n.x)];
      if (seen != 0 || ScoreAt(grid, n.x, n.y) <= 0) continue;
      seen = 1;
      queue[queued++] = n;
      if (n.x < e.left.x) e.left = n;
      if (n.x > e.right.x) e.right = n;
      if (n.y < e.top.y) e.top = n;
      if (n.y > e.bottom.y) e.bottom = n;
      if (queued == queue.size()) break;
    }
  }
  const auto centre = [&](QvoPoint b) {
    return QvoPoint{b.x * grid.blockWidth + grid.blockWidth / 2, b.y * grid.blockHeight + grid.blockHeight / 2};
  };
  const bool across = e.right.x - e.left.x > e.bottom.y - e.top.y;
  const QvoPoint a = centre(across ? e.left : e.top), b = centre(across ? e.right : e.bottom);
  line = {a.x, a.y, b.x, b.y};
  return true;
}

}  // namespace kestro::qvo
