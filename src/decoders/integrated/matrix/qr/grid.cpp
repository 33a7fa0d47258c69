// The sample grid: points every 1, 2 or 4 modules, each snapped to the module edges round it and grown best first
// outwards from the finder; module centres are interpolated between the four grid points round them. The grid growth
// strategy grows it one version at a time and takes the first size whose far corners look like finder patterns.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
namespace {

constexpr int kSnapSpan = 5;  // modules a side of the snap window
constexpr int kFirstGridSize = 7;
constexpr int kLastGridSize = 46;  // version 40
constexpr int kTimingCheckFrom = 17;
constexpr int kTimingSteps = 22;
constexpr int kFinderBlock = 8;  // a finder with its separator

// A 5 x 5 window of module greys round a grid point, and which of them are light.
struct SnapWindow {
  std::array<std::array<int32_t, kSnapSpan>, kSnapSpan> grey{};
  std::array<std::array<bool, kSnapSpan>, kSnapSpan> light{};
};

// Where a light-to-dark step (dark-to-light when !fromLight) is steepest among the three steps between four samples
// from `start`: twice the index of the first of the steepest, plus one for each later step as steep (a plateau's
// middle). Inverting the samples for an inverted candidate only turns the steps round, so the raw samples serve.
int SteepestStep(const IntgQrWork& work, IntgPoint start, IntgPoint step, bool fromLight) {
  std::array<int32_t, 4> s{};
  work.lineSampler(*work.image, start, step, s);
  const bool falling = fromLight != work.inverted;  // in the raw samples
  std::array<int32_t, 3> steps{};
  for (int k = 0; k < 3; ++k) steps[k] = falling ? s[k + 1] - s[k] : s[k] - s[k + 1];
  return IntgArgMinPlateau(steps.data(), 3).pos2;
}

// The edges between neighbours of different class along `along` (the window's second index when alongSecond):
// each placed by the steepest of three steps a quarter module apart. Moves p by their mean offset.
int SnapAlong(IntgQrWork& work, IntgPoint& p, const SnapWindow& window, IntgPoint across, IntgPoint along,
              bool alongSecond) {
  int edges = 0;
  int offsetSum = 0;  // eighths of a module along `along`
  for (int a = 0; a < kSnapSpan; ++a) {
    for (int b = 0; b + 1 < kSnapSpan; ++b) {
      const bool first = alongSecond ? window.light[a][b] : window.light[b][a];
      const bool second = alongSecond ? window.light[a][b + 1] : window.light[b + 1][a];
      if (first == second) continue;
      // The edge between b and b + 1, sampled at -3/8, -1/8, 1/8 and 3/8 module about it.
      const IntgPoint centre = IntgPointAdd(IntgPointAdd(p, IntgPointScale(a - 2, across)),
                                            IntgPointShr(1, IntgPointScale(2 * (b - 2) + 1, along)));
      const IntgPoint step = IntgPointShr(2, along);
      const IntgPoint start = IntgPointSub(centre, IntgPointShr(3, IntgPointScale(3, along)));
      offsetSum += SteepestStep(work, start, step, first) - 2;
      ++edges;
    }
  }
  if (edges > 0)
    p = IntgPointAdd(p, {static_cast<int32_t>(int64_t{along.x} * offsetSum / (8 * edges)),
                         static_cast<int32_t>(int64_t{along.y} * offsetSum / (8 * edges))});
  return edges;
}

// The local vector per grid step along the second index (alongColumns) or the first, from the located points round
// (i, j); nothing without a located pair.
std::optional<IntgPoint> LocalGridVector(const IntgQrWork& work, int i, int j, bool alongColumns) {
  const IntgQrGrid& g = work.grid;
  const int across = alongColumns ? i : j;
  const int along = alongColumns ? j : i;
  const int first = std::max(along - 1, 0);
  const int last = std::min(along + 1, g.extent);
  // Point b of line a, walked by a stride in the grid's storage.
  const int lineStride = alongColumns ? g.stride : 1;
  const int pointStride = alongColumns ? 1 : g.stride;
  int64_t sx = 0;
  int64_t sy = 0;
  int64_t steps = 0;
  for (int a = std::max(across - 1, 1); a <= std::min(across + 1, g.extent - 1); ++a) {
    const IntgQrGridPoint* line = g.points + a * lineStride;
    int low = -1;
    int high = -1;
    for (int b = first; b <= last; ++b) {
      if (!line[b * pointStride].Located()) continue;
      if (low < 0) low = b;
      high = b;
    }
    if (low < 0 || high == low) continue;
    const IntgQrGridPoint& p0 = line[low * pointStride];
    const IntgQrGridPoint& p1 = line[high * pointStride];
    sx += p1.x - p0.x;
    sy += p1.y - p0.y;
    steps += high - low;
  }
  if (steps == 0) return std::nullopt;
  return IntgPoint{static_cast<int32_t>(sx / steps), static_cast<int32_t>(sy / steps)};
}

IntgPoint DivideVector(IntgPoint v, int by) { return {v.x / by, v.y / by}; }

// Rings of modules that grid size t adds.
void SampleNewRings(IntgQrWork& work, int t) {
  const int first = t == kFirstGridSize ? 0 : 4 * t - 11;
  for (int k = first; k <= 4 * t - 8; ++k) IntgQrSampleRing(work, k);
}

// Whether the newest stretch of both timing patterns fails to alternate.
bool TimingFails(const IntgQrWork& work, int size) {
  const auto badSteps = [&](bool row) {
    int count = 0;
    for (int k = size - 9 - kTimingSteps; k < size - 9; ++k) {
      const int32_t g0 = row ? work.matrix[qr::kTimingLine][k] : work.matrix[k][qr::kTimingLine];
      const int32_t g1 = row ? work.matrix[qr::kTimingLine][k + 1] : work.matrix[k + 1][qr::kTimingLine];
      const int32_t d = k % 2 == 0 ? g1 - g0 : g0 - g1;  // a dark module at every even index
      if (d < -20) {
        count += 2;
      } else if (d <= 9) {
        count += 1;
      }
    }
    return count;
  };
  constexpr int kMostBadSteps = 14;
  return badSteps(true) > kMostBadSteps && badSteps(false) > kMostBadSteps;
}

// Whether module (a, b) of a finder pattern with its separator, counted from its outer corner, is light.
constexpr bool FinderTemplateLight(int a, int b) {
  if (a == 7 || b == 7) return true;
  const int ring = std::max(std::abs(a - 3), std::abs(b - 3));
  return ring == 2;
}

int FinderMismatch(const IntgQrWork& work, int r0, int c0, int dr, int dc) {
  std::array<int32_t, kFinderBlock * kFinderBlock> grey{};
  int32_t sum = 0;
  for (int a = 0; a < kFinderBlock; ++a) {
    for (int b = 0; b < kFinderBlock; ++b) {
      const int r = r0 + a * dr;
      const int c = c0 + b * dc;
      const bool inside = r >= 0 && c >= 0 && r < kQrMatrixSide && c < kQrMatrixSide;
      grey[a * kFinderBlock + b] = inside ? work.matrix[r][c] : 0;
      sum += grey[a * kFinderBlock + b];
    }
  }
  const int32_t mean = sum / (kFinderBlock * kFinderBlock);
  int mismatches = 0;
  for (int a = 0; a < kFinderBlock; ++a) {
    for (int b = 0; b < kFinderBlock; ++b) {
      const int32_t v = grey[a * kFinderBlock + b];
      mismatches += FinderTemplateLight(a, b) ? v < mean : v > mean;
    }
  }
  return mismatches;
}

// The far corners of a symbol whose last row and column are lastRow and lastColumn look like finder patterns.
bool FarFindersMatch(const IntgQrWork& work, int lastRow, int lastColumn) {
  const int topRight = FinderMismatch(work, 0, lastColumn, 1, -1);
  const int bottomLeft = FinderMismatch(work, lastRow, 0, -1, 1);
  const int bottomRight = FinderMismatch(work, lastRow, lastColumn, -1, -1);
  constexpr int kOneCorner = 6;
  constexpr int kTwoCorners = 20;
  return std::min({topRight, bottomLeft, bottomRight}) < kOneCorner || topRight + bottomLeft < kTwoCorners ||
         bottomLeft + bottomRight < kTwoCorners || bottomRight + topRight < kTwoCorners;
}

bool RepairSetting() { return IntgEngineSettings().On(IntgSetting::QrEdgeRepair); }

bool SizeAccepted(const IntgQrWork& work, int size) {
  if (FarFindersMatch(work, size - 1, size - 1)) return true;
  return RepairSetting() && (FarFindersMatch(work, size - 2, size - 1) || FarFindersMatch(work, size - 1, size - 2));
}

// Grows the grid by one version: new points to find, a new outside ring, and the old outermost points queued again.
void ExtendGrid(IntgQrWork& work) {
  IntgQrGrid& g = work.grid;
  const int old = g.extent;
  g.extent += g.step == 4 ? 1 : 2;
  for (int i = 0; i <= g.extent; ++i) {
    for (int j = 0; j <= g.extent; ++j) {
      if (i < old && j < old) continue;
      g.At(i, j).status = i == g.extent || j == g.extent ? kQrOutside : kQrUnknown;
    }
  }
  for (int k = 1; k < old; ++k) {
    if (g.At(old - 1, k).Located()) IntgQrQueuePoint(work, old - 1, k);
    if (k != old - 1 && g.At(k, old - 1).Located()) IntgQrQueuePoint(work, k, old - 1);
  }
}

// The rotation of the sampled matrix from the finder and timing patterns; -1 when the origin corner is the one
// without a finder.
int DetectOrientation(IntgQrWork& work, int size) {
  const auto finderScore = [&](int r0, int c0) {
    int32_t score = 0;
    for (int a = 0; a < qr::kFinderSize; ++a) {
      for (int b = 0; b < qr::kFinderSize; ++b) {
        const int32_t v = work.matrix[r0 + a][c0 + b];
        score += FinderTemplateLight(a, b) ? 2 * v : -v;
      }
    }
    return score;
  };
  const auto timingScore = [&](bool row, int line) {
    int32_t score = 0;
    for (int k = qr::kFinderSize; k <= size - 8; ++k) {
      const int32_t v = row ? work.matrix[line][k] : work.matrix[k][line];
      score += k % 2 == 1 ? v : -v;
    }
    return score;
  };
  const int far = size - qr::kFinderSize;
  const int32_t tl = finderScore(0, 0);
  const int32_t tr = finderScore(0, far);
  const int32_t bl = finderScore(far, 0);
  const int32_t br = finderScore(far, far);
  const int32_t row6 = timingScore(true, qr::kTimingLine);
  const int32_t col6 = timingScore(false, qr::kTimingLine);
  const int32_t rowFar = timingScore(true, size - 7);
  const int32_t colFar = timingScore(false, size - 7);
  const int32_t highest = std::max({row6, col6, rowFar, colFar});
  const int32_t lowest = std::min({row6, col6, rowFar, colFar});
  const int32_t w = highest >= 2 * lowest ? 16 : 1;
  // By the corner that has no finder: bottom right, top right, top left, bottom left.
  const std::array<int64_t, 4> hypotheses{
      int64_t{tl} + tr + bl + int64_t{w} * (row6 + col6), int64_t{tl} + bl + br + int64_t{w} * (col6 + rowFar),
      int64_t{bl} + br + tr + int64_t{w} * (rowFar + colFar), int64_t{br} + tr + tl + int64_t{w} * (colFar + row6)};
  const int best = static_cast<int>(std::ranges::max_element(hypotheses) - hypotheses.begin());
  work.rotateA = 0;
  work.rotateB = 0;
  work.orientation = static_cast<uint32_t>(best);
  if (best == 2) return -1;
  if (best == 1) work.rotateA = size - 1;
  if (best == 3) work.rotateB = size - 1;
  return best;
}

bool DecodeOriented(IntgQrWork& work, int size) {
  return DetectOrientation(work, size) != -1 && IntgQrDecodeMatrix(work);
}

// A symbol printed with a module row (or column) too many or too few near its far edge: tried with a duplicate line
// inserted at each place from the far edge inwards.
bool RepairFarEdge(IntgQrWork& work, int size, bool rows) {
  const auto grey = [&](int line, int k) { return rows ? work.sampled[line][k] : work.sampled[k][line]; };
  int32_t low = 255;
  int32_t high = 0;
  for (int line = size - 2; line < size; ++line) {
    for (int k = 0; k < size; ++k) {
      low = std::min<int32_t>(low, grey(line, k));
      high = std::max<int32_t>(high, grey(line, k));
    }
  }
  if (high - low <= kQrMinRange) return false;
  const int32_t mid = (low + high) / 2;
  const auto lightSum = [&](int line) {
    int sum = 0;
    for (int k = 0; k < size; ++k) sum += grey(line, k) > mid ? 1 : -1;
    return sum;
  };
  if (!(lightSum(size - 2) < size / 4 && lightSum(size - 1) > 3 * size / 16)) return false;
  for (int r = size - 2; r >= 0; --r) {
    work.matrix = work.sampled;
    for (int line = size - 1; line > r; --line) {  // every line from r on moves one further out
      for (int k = 0; k < size; ++k) {
        if (rows) {
          work.matrix[line][k] = work.sampled[line - 1][k];
        } else {
          work.matrix[k][line] = work.sampled[k][line - 1];
        }
      }
    }
    if (DecodeOriented(work, size)) return true;
  }
  return false;
}

}  // namespace

void IntgQrChooseSamplers(IntgQrWork& work) {
  const IntgPoint d = IntgPointShr(8, IntgPointAdd(work.moduleA, work.moduleB));  // 1/16 pixel
  constexpr int64_t kSmallModule = 6400;                                          // a diagonal of 5 pixels
  const bool small = int64_t{d.x} * d.x + int64_t{d.y} * d.y < kSmallModule;
  work.lineSampler = small ? IntgSampleLine : IntgSampleLineNearest;
}

void IntgQrInitGrid(IntgQrWork& work, int extent) {
  IntgQrGrid& g = work.grid;
  g.extent = extent;
  for (int i = 0; i <= extent; ++i) {
    for (int j = 0; j <= extent; ++j) {
      const bool ring = i == 0 || j == 0 || i == extent || j == extent;
      g.At(i, j) = {0, 0, ring ? kQrOutside : kQrUnknown};
    }
  }
  work.workCount = 0;
}

void IntgQrQueuePoint(IntgQrWork& work, int i, int j) {
  if (work.workCount >= static_cast<int>(work.workList.size())) return;
  const int32_t score = std::min<int32_t>(work.grid.At(i, j).status, INT16_MAX);
  work.workList[work.workCount++] = {static_cast<uint8_t>(i), static_cast<uint8_t>(j), static_cast<int16_t>(score)};
}

void IntgQrSeedGrid(IntgQrWork& work, int seeds) {
  const IntgQrGrid& g = work.grid;
  const IntgPoint stepA = IntgPointScale(g.step, work.moduleA);
  const IntgPoint stepB = IntgPointScale(g.step, work.moduleB);
  for (int i = 1; i <= seeds; ++i) {
    for (int j = 1; j <= seeds; ++j) {
      IntgQrGridPoint& p = g.At(i, j);
      const IntgPoint at =
          IntgPointAdd(work.gridOrigin, IntgPointAdd(IntgPointScale(i - 1, stepA), IntgPointScale(j - 1, stepB)));
      p = {at.x, at.y, kQrUnknown};
      IntgQrSnapGridPoint(work, i, j, work.moduleA, work.moduleB);
      if (i == seeds || j == seeds) IntgQrQueuePoint(work, i, j);
    }
  }
}

int32_t IntgQrSnapGridPoint(IntgQrWork& work, int i, int j, IntgPoint stepU, IntgPoint stepV) {
  IntgQrGridPoint& point = work.grid.At(i, j);
  IntgPoint p = point.Position();
  SnapWindow window;
  int32_t low = INT32_MAX;
  int32_t high = INT32_MIN;
  for (int a = 0; a < kSnapSpan; ++a) {
    const IntgPoint start = IntgPointSub(IntgPointAdd(p, IntgPointScale(a - 2, stepU)), IntgPointScale(2, stepV));
    IntgQrSampleLine(work, start, stepV, window.grey[a]);
    for (const int32_t v : window.grey[a]) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (high - low < kQrMinRange) {
    point.status = 0;
    return 0;
  }
  for (int a = 0; a < kSnapSpan; ++a) {
    for (int b = 0; b < kSnapSpan; ++b) window.light[a][b] = 2 * window.grey[a][b] > low + high;
  }
  const int alongV = SnapAlong(work, p, window, stepU, stepV, true);
  const int alongU = SnapAlong(work, p, window, stepV, stepU, false);
  point.x = p.x;
  point.y = p.y;
  point.status = alongV * alongU;
  return point.status;
}

void IntgQrGrowGrid(IntgQrWork& work) {
  IntgQrGrid& g = work.grid;
  while (work.workCount > 0) {
    int best = 0;
    for (int k = 1; k < work.workCount; ++k) {
      if (work.workList[k].score > work.workList[best].score) best = k;
    }
    const IntgQrGridEntry entry = work.workList[best];
    work.workList[best] = work.workList[--work.workCount];
    const int i = entry.row;
    const int j = entry.column;
    const IntgPoint alongColumns = LocalGridVector(work, i, j, true).value_or(IntgPointScale(g.step, work.moduleB));
    const IntgPoint alongRows = LocalGridVector(work, i, j, false).value_or(IntgPointScale(g.step, work.moduleA));
    const IntgPoint stepU = DivideVector(alongRows, g.step);
    const IntgPoint stepV = DivideVector(alongColumns, g.step);
    const IntgPoint from = g.At(i, j).Position();
    struct Neighbour {
      int di;
      int dj;
      IntgPoint offset;
    };
    const std::array<Neighbour, 4> neighbours{{{0, 1, alongColumns},
                                               {0, -1, IntgPointScale(-1, alongColumns)},
                                               {1, 0, alongRows},
                                               {-1, 0, IntgPointScale(-1, alongRows)}}};
    for (const Neighbour& n : neighbours) {
      IntgQrGridPoint& q = g.At(i + n.di, j + n.dj);
      if (q.status != kQrUnknown) continue;
      const IntgPoint at = IntgPointAdd(from, n.offset);
      q.x = at.x;
      q.y = at.y;
      const int32_t score = IntgQrSnapGridPoint(work, i + n.di, j + n.dj, stepU, stepV);
      ++work.totalPoints;
      if (score >= 1) ++work.goodPoints;
      IntgQrQueuePoint(work, i + n.di, j + n.dj);
    }
  }
}

void IntgQrFillGridRow(IntgQrWork& work, int from, int to, int row, int32_t status) {
  for (int j = from; j <= to; ++j) work.grid.At(row, j).status = status;
}

void IntgQrFillGridColumn(IntgQrWork& work, int from, int to, int column, int32_t status) {
  for (int i = from; i <= to; ++i) work.grid.At(i, column).status = status;
}

bool IntgQrEnoughGoodPoints(const IntgQrWork& work) {
  constexpr int kGoodPercent = 30;
  return 100 * work.goodPoints >= kGoodPercent * work.totalPoints;
}

void IntgQrSampleModule(IntgQrWork& work, int row, int column) {
  const IntgQrGrid& g = work.grid;
  int i = (row >> g.shift) + 1;
  int j = (column >> g.shift) + 1;
  int fr = row & (g.step - 1);
  int fc = column & (g.step - 1);
  // Beyond the last located point the last cell is extended.
  if (fr > 0 && (i + 1 > g.extent || !g.At(i + 1, j).Located()) && i > 1) {
    --i;
    fr += g.step;
  }
  if (fc > 0 && (j + 1 > g.extent || !g.At(i, j + 1).Located()) && j > 1) {
    --j;
    fc += g.step;
  }
  const int64_t w00 = int64_t{g.step - fr} * (g.step - fc);
  const int64_t w10 = int64_t{fr} * (g.step - fc);
  const int64_t w01 = int64_t{g.step - fr} * fc;
  const int64_t w11 = int64_t{fr} * fc;
  const auto at = [&](int a, int b) { return g.At(std::min(a, g.extent), std::min(b, g.extent)); };
  const IntgQrGridPoint& p00 = at(i, j);
  const IntgQrGridPoint& p10 = at(i + 1, j);
  const IntgQrGridPoint& p01 = at(i, j + 1);
  const IntgQrGridPoint& p11 = at(i + 1, j + 1);
  const int64_t area = int64_t{g.step} * g.step;
  const IntgPoint p{static_cast<int32_t>((w00 * p00.x + w10 * p10.x + w01 * p01.x + w11 * p11.x) / area),
                    static_cast<int32_t>((w00 * p00.y + w10 * p10.y + w01 * p01.y + w11 * p11.y) / area)};
  const uint8_t grey = IntgFixed8ToByte(IntgSampleBicubic(*work.image, p));
  if (row < kQrMatrixSide && column < kQrMatrixSide) {
    work.matrix[row][column] = work.inverted ? static_cast<uint8_t>(~grey) : grey;
  }
}

void IntgQrSampleRing(IntgQrWork& work, int k) {
  for (int c = 0; c < k; ++c) IntgQrSampleModule(work, k, c);
  for (int r = 0; r < k; ++r) IntgQrSampleModule(work, r, k);
  IntgQrSampleModule(work, k, k);
}

bool IntgQrDecodeByGridGrowth(IntgQrWork& work, int step) {
  IntgQrGrid& g = work.grid;
  g.points = work.symbolGrid.data();
  g.stride = kQrGridStride;
  g.step = step;
  g.shift = step / 2;
  IntgQrResetDetails(work, IntgQrKind::QrCode);
  IntgQrChooseSamplers(work);
  IntgQrInitGrid(work, step == 4 ? 7 : 12);
  IntgQrSeedGrid(work, step == 4 ? 3 : 4);
  work.goodPoints = 0;
  work.totalPoints = 0;
  work.version = -1;
  int accepted = 0;
  for (int t = kFirstGridSize; t <= kLastGridSize; ++t) {
    if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
    IntgQrGrowGrid(work);
    if (!IntgQrEnoughGoodPoints(work)) return false;
    SampleNewRings(work, t);
    const int size = 4 * t - 7;
    if (t > kTimingCheckFrom && TimingFails(work, size)) return false;
    if (SizeAccepted(work, size)) {
      accepted = t;
      break;
    }
    if (t == kLastGridSize) return false;
    ExtendGrid(work);
  }
  work.version = accepted - 6;
  const int size = qr::SizeOfVersion(work.version);
  work.sampled = work.matrix;
  if (DecodeOriented(work, size)) {
    IntgQrReportResult(work, true);
    return true;
  }
  if (RepairSetting() && (RepairFarEdge(work, size, true) || RepairFarEdge(work, size, false))) {
    IntgQrReportResult(work, true);
    return true;
  }
  return false;
}

}  // namespace kestro
