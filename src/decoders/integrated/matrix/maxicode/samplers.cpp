// The two samplers of the MaxiCode hexagon grid. The lattice sampler grows one point per two modules of every second
// row from six seeds round the bull's-eye, each refined by matching the module pitch along the grid's three axes;
// the grid sampler fits the symbol's four sides and reads a projective grid, deciding each module against its six
// neighbours.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/integrated/matrix/maxicode/geometry.h"
#include "decoders/integrated/matrix/maxicode/samplers.h"

namespace kestro {
namespace {

// A cell's state is either one of these negative marks or, from 0 up, the score with which growth
// placed it. kCompleted has to stay the highest mark: "state >= kCompleted" asks for any cell with
// a final position, "state >= 0" for one that was matched against the image.
constexpr int kNotPlaced = -2;
constexpr int kExcluded = -3;
constexpr int kCompletedLater = -4;  // left out of the growth, placed afterwards
constexpr int kCompleted = -1;

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

bool Mirrored(const IntgMaxiCodeWork& work) { return work.decodeContext->params->Mirrored(); }
IntgMaxiCodeCell& Cell(IntgMaxiCodeWork& work, int r, int c) {
  return work.lattice[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

int Bilinear(const IntgMaxiCodeWork& work, IntgPointF p) {
  return IntgSampleBilinear(work.decodeContext->image, IntgPointFromFloat(p));
}

// Growth enters only kNotPlaced cells, so both other marks keep it out. They differ afterwards:
// CompleteLattice gives kCompletedLater cells a position, while kExcluded cells never get one and
// so leave gaps in the samples.
void InitStates(IntgMaxiCodeWork& work) {
  for (int r = 0; r < kMcLatticeRows; ++r) {
    for (int c = 0; c < kMcLatticeColumns; ++c) {
      const bool border = r == 0 || r == kMcLatticeRows - 1 || c == 0;
      Cell(work, r, c).state = border ? kExcluded : c == kMcLatticeColumns - 1 ? kCompletedLater : kNotPlaced;
    }
  }
  // The bull's-eye, and the cells round it that its rings would mislead.
  constexpr std::array<std::array<int, 2>, 11> kCore = {
      {{7, 8}, {8, 7}, {8, 8}, {8, 9}, {9, 7}, {9, 8}, {9, 9}, {10, 7}, {10, 8}, {10, 9}, {11, 8}}};
  constexpr std::array<std::array<int, 2>, 20> kAround = {
      {{6, 7},  {6, 8},  {6, 9},   {7, 6},  {7, 7},  {7, 9},  {7, 10},  {8, 6},  {8, 10}, {9, 6},
       {9, 10}, {10, 6}, {10, 10}, {11, 6}, {11, 7}, {11, 9}, {11, 10}, {12, 7}, {12, 8}, {12, 9}}};
  for (const auto& [r, c] : kCore) Cell(work, r, c).state = kExcluded;
  for (const auto& [r, c] : kAround) Cell(work, r, c).state = kCompletedLater;
}

// The displacement from one lattice cell to the next, which spans two module rows or two modules
// of a row. Half a step is therefore one module.
struct Steps {
  IntgPointF row;
  IntgPointF column;
};

// Moves p to where the module pitch fits best along the grid's three axes; the score says how strongly it stands
// out in the expected colour (1 dark, -1 light, 0 either).
int RefinePoint(const IntgMaxiCodeWork& work, IntgPointF& p, const Steps& steps, int colour) {
  constexpr int kSamples = 35;
  constexpr int kLead = 17;
  constexpr int kPerModule = 7;
  constexpr int kShifts = 7;
  constexpr int kCompared = 28;
  // Each axis vector is a seventh of a module long. The first runs along the row; the other two go
  // one module row down and half a module to the right or left, towards the hexagon's lower
  // neighbours. The 35 samples span five modules with p at index 17, the middle of the third.
  const std::array<IntgPointF, 3> axes = {
      (0.5f / kPerModule) * steps.column,
      (0.5f / kPerModule) * steps.row + (0.25f / kPerModule) * steps.column,
      (0.5f / kPerModule) * steps.row - (0.25f / kPerModule) * steps.column,
  };
  // The unmoved point enters the mean with weight 1, so p stays where it is when all three axes
  // are flat, and the division below never meets a zero.
  IntgPointF weighted = p;
  float weights = 1;
  int64_t total = 0;
  for (const IntgPointF t : axes) {
    std::array<int32_t, kSamples> q{};
    IntgSampleLineF(work.decodeContext->image, p - static_cast<float>(kLead) * t, t, q);
    for (const int32_t value : q) total += value;
    // The profile of ideal modules: each sample takes the value at the middle of its module.
    std::array<int32_t, kCompared> ideal{};
    // k runs from 3 to 30, and each k takes the sample in the middle of its group of seven: k = 3
    // reads index 3, k = 7 reads index 10 and k = 30 reads index 31.
    for (int i = 0; i < kCompared; ++i) {
      const int k = 3 + i;
      ideal[static_cast<size_t>(i)] = q[static_cast<size_t>(k / kPerModule * kPerModule + kPerModule / 2)];
    }
    std::array<int, kShifts> d{};
    // Shift 3 lines the ideal profile up with the samples it came from; the others slide it up to
    // three samples either way. The highest index read is 6 + 27 = 33, inside the 35 samples.
    for (int s = 0; s < kShifts; ++s) {
      int sum = 0;
      for (int i = 0; i < kCompared; ++i)
        sum += std::abs(ideal[static_cast<size_t>(i)] - q[static_cast<size_t>(s + i)]);
      d[static_cast<size_t>(s)] = sum;
    }
    const auto [lo, hi] = std::minmax_element(d.begin(), d.end());
    // If the smallest difference is d[5], the offset is 2 and this axis votes for a point two
    // sevenths of a module further on. The vote weighs as much as the best and worst shifts
    // differ, so an axis without contrast has no say.
    const int offset = static_cast<int>(lo - d.begin()) - 3;
    const float w = static_cast<float>(*hi - *lo);
    weighted = weighted + w * (p + static_cast<float>(offset) * t);
    weights += w;
  }
  p = (1.0f / weights) * weighted;
  const IntgPointF eighth = 0.125f * steps.column;
  // Three points a quarter of a module apart round the refined position, weighted 2, 1, 2, are
  // compared with the mean of all 105 axis samples.
  const int m5 = (2 * Bilinear(work, p - eighth) + Bilinear(work, p) + 2 * Bilinear(work, p + eighth)) / 5;
  const int mean = static_cast<int>(total / (3 * kSamples));
  const int d = m5 - mean;
  const int deviation = colour == 0 ? std::abs(d) : colour > 0 ? std::max(d, 0) : std::max(-d, 0);
  // The root of a product that is never negative, so the score can be stored as a cell's state and
  // will always read as placed.
  return static_cast<int>(std::sqrt(weights * static_cast<float>(deviation)));
}

// The mean step between placed cells of the 3 x 3 block round (r, c): down its columns, or along its rows.
IntgPointF LocalStep(IntgMaxiCodeWork& work, int r, int c, bool alongRows, IntgPointF fallback) {
  IntgPointF sum{};
  int count = 0;
  for (int line = -1; line <= 1; ++line) {
    int first = -1, last = -1;
    for (int k = -1; k <= 1; ++k) {
      const int rr = alongRows ? r + line : r + k, cc = alongRows ? c + k : c + line;
      if (rr < 0 || rr >= kMcLatticeRows || cc < 0 || cc >= kMcLatticeColumns) continue;
      // Only cells that growth has placed count; a mark below 0 means that the position is not yet
      // matched to the image.
      if (Cell(work, rr, cc).state < 0) continue;
      if (first < 0) first = k;
      last = k;
    }
    if (first < 0 || first >= last) continue;
    const auto at = [&](int k) {
      return alongRows ? Cell(work, r + line, c + k).position : Cell(work, r + k, c + line).position;
    };
    sum = sum + (at(last) - at(first));
    count += last - first;
  }
  // With no pair of placed cells to measure, as round the first seed, the caller's step is used
  // and a division by zero avoided.
  return count == 0 ? fallback : (1.0f / static_cast<float>(count)) * sum;
}

struct Queued {
  uint8_t row;
  uint8_t column;
  int16_t score;
};

// Best-first growth: the strongest cell waiting is taken, its free neighbours are predicted from
// it, refined and queued in turn. Doubtful cells are thus expanded last, after firmer ones have
// had the chance to place the cells around them.
void GrowLattice(IntgMaxiCodeWork& work, const Steps& global) {
  const bool mirrored = Mirrored(work);
  InitStates(work);
  struct Seed {
    int row, column, colour;
  };
  constexpr std::array<Seed, 6> kSeeds = {{{6, 8, 0}, {12, 8, 0}, {9, 11, -1}, {6, 10, 1}, {9, 5, -1}, {12, 6, -1}}};
  for (const Seed& seed : kSeeds) {
    Cell(work, seed.row, seed.column).position = IntgMcCellToImage(work.geometry, seed.row, seed.column, mirrored);
  }
  // A cell leaves kNotPlaced before it is queued and is never queued twice, so one slot per
  // lattice cell is enough.
  std::array<Queued, kMcLatticeRows * kMcLatticeColumns> queue{};
  int queued = 0;
  int bestSeed = -1, bestScore = -1;
  // Growth starts from one of the last four seeds. The cells of the first two carry
  // kCompletedLater and stay out of it.
  for (int i = 2; i < static_cast<int>(kSeeds.size()); ++i) {
    const Seed& seed = kSeeds[static_cast<size_t>(i)];
    IntgMaxiCodeCell& cell = Cell(work, seed.row, seed.column);
    const int score = RefinePoint(work, cell.position, global, seed.colour);
    // The second pass moves the already refined point once more; its score is not used, as seeds
    // are compared by the first pass with their own colour.
    RefinePoint(work, cell.position, global, 0);
    // Seeds that lose stay open to growth, which predicts their positions afresh when it reaches
    // them.
    cell.state = kNotPlaced;
    // Scores are at least 0 and bestScore starts at -1, so the first seed tried is always accepted
    // and bestSeed is a valid index below.
    if (score > bestScore) {
      bestScore = score;
      bestSeed = i;
    }
  }
  const Seed& start = kSeeds[static_cast<size_t>(bestSeed)];
  // The score doubles as the placed mark, which lets LocalStep use the cell and keeps growth from
  // entering it again.
  Cell(work, start.row, start.column).state = bestScore;
  queue[static_cast<size_t>(queued++)] = {static_cast<uint8_t>(start.row), static_cast<uint8_t>(start.column),
                                          static_cast<int16_t>(std::min(bestScore, 32767))};
  constexpr std::array<std::array<int, 2>, 4> kNeighbours = {{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}};
  while (queued > 0) {
    int best = 0;
    for (int i = 1; i < queued; ++i) {
      if (queue[static_cast<size_t>(i)].score > queue[static_cast<size_t>(best)].score) best = i;
    }
    const Queued taken = queue[static_cast<size_t>(best)];
    // The last entry fills the gap. The order of the queue does not matter, because each round
    // scans all of it.
    queue[static_cast<size_t>(best)] = queue[static_cast<size_t>(--queued)];
    // The steps are measured again round each cell taken, so that growth can follow a pitch that
    // changes across the symbol.
    const Steps local{LocalStep(work, taken.row, taken.column, false, global.row),
                      LocalStep(work, taken.row, taken.column, true, global.column)};
    const IntgPointF from = Cell(work, taken.row, taken.column).position;
    for (const auto& [dr, dc] : kNeighbours) {
      const int r = taken.row + dr, c = taken.column + dc;
      if (r < 0 || r >= kMcLatticeRows || c < 0 || c >= kMcLatticeColumns) continue;
      IntgMaxiCodeCell& cell = Cell(work, r, c);
      if (cell.state != kNotPlaced) continue;
      cell.position = from + static_cast<float>(dr) * local.row + static_cast<float>(dc) * local.column;
      // Even a score of 0 places the cell; it merely waits behind the stronger ones.
      cell.state = RefinePoint(work, cell.position, local, 0);
      queue[static_cast<size_t>(queued++)] = {static_cast<uint8_t>(r), static_cast<uint8_t>(c),
                                              static_cast<int16_t>(std::min(cell.state, 32767))};
    }
  }
}

// Every cell still without a position takes one from its row: beside its left neighbour, or counted back from the
// nearest placed cell on its right, or else where the frame puts it.
void CompleteLattice(IntgMaxiCodeWork& work, const Steps& global) {
  const bool mirrored = Mirrored(work);
  for (int r = 1; r < kMcLatticeRows - 1; ++r) {
    // Going left to right matters: a cell completed here serves at once as the left neighbour of
    // the next one.
    for (int c = 1; c < kMcLatticeColumns; ++c) {
      IntgMaxiCodeCell& cell = Cell(work, r, c);
      if (cell.state != kNotPlaced && cell.state != kCompletedLater) continue;
      const IntgMaxiCodeCell& left = Cell(work, r, c - 1);
      if (left.state >= kCompleted) {
        cell.position = left.position + global.column;
      } else {
        // Only cells placed by growth serve as the anchor on the right. Cell (9, 10), whose left
        // neighbour belongs to the excluded bull's-eye, takes the position of (9, 11) less one
        // column step.
        int right = c + 1;
        while (right < kMcLatticeColumns && Cell(work, r, right).state < 0) ++right;
        cell.position = right < kMcLatticeColumns
                            ? Cell(work, r, right).position - static_cast<float>(right - c) * global.column
                            : IntgMcCellToImage(work.geometry, r, c, mirrored);
      }
      cell.state = kCompleted;
    }
  }
}

// Lattice cell (r, c) is module (2(r - 1), 2(c - 1)), so (9, 11) gives row 16, column 20. The
// modules between cells are interpolated. Where a needed cell has no position, the module keeps
// the 0 and false that IntgMaxiCodeSample wrote.
void SampleModules(IntgMaxiCodeWork& work) {
  const ImageDescriptor& image = work.decodeContext->image;
  const auto usable = [&](int r, int c) { return Cell(work, r, c).state >= kCompleted; };
  const auto put = [&](int row, int column, IntgPointF p) {
    work.samples[static_cast<size_t>(row)][static_cast<size_t>(column)] = IntgSampleBicubicF(image, p);
    work.sampled[static_cast<size_t>(row)][static_cast<size_t>(column)] = true;
  };
  for (int r = 1; r < kMcLatticeRows - 1; ++r) {
    for (int c = 1; c <= 15; ++c) {
      const int row = 2 * (r - 1), column = 2 * (c - 1);
      // For c = 15 the right neighbour lies in the lattice's last column, which is completed just
      // so that the row's last module can be interpolated.
      const IntgPointF p = Cell(work, r, c).position, right = Cell(work, r, c + 1).position;
      if (usable(r, c)) put(row, column, p);
      if (usable(r, c) && usable(r, c + 1)) put(row, column + 1, 0.5f * (p + right));
      // The last sampled row has no lattice row below it to interpolate with.
      if (r == kMcLatticeRows - 2) continue;
      if (!usable(r, c) || !usable(r + 1, c) || !usable(r, c + 1) || !usable(r + 1, c + 1)) continue;
      const IntgPointF l = p + Cell(work, r + 1, c).position;
      const IntgPointF q = right + Cell(work, r + 1, c + 1).position;
      // Odd rows sit half a module to the right, a quarter of a column step. As l and q are each
      // the sum of two cells, the weights add up to 2 x 0.375 + 2 x 0.125 = 1, and the next module
      // swaps them to land at three quarters.
      put(row + 1, column, 0.375f * l + 0.125f * q);
      // Odd rows are one module shorter, so the last column has no second module.
      if (c < 15) put(row + 1, column + 1, 0.125f * l + 0.375f * q);
    }
  }
  work.binarySamples = false;
}

// Both samplers pass the corners in the same order: the two ends of the first column, then the two
// ends of the last. The quad must be written before the message is decoded, as the report takes
// its centre and corners from the context.
void CornersFromCells(IntgMaxiCodeWork& work, const std::array<IntgPointF, 4>& corners) {
  CandidateQuad& quad = work.decodeContext->quad;
  for (size_t i = 0; i < 4; ++i) {
    quad[static_cast<int>(i)] = {static_cast<int32_t>(std::lround(corners[i].x)),
                                 static_cast<int32_t>(std::lround(corners[i].y))};
  }
}

bool LatticeSampler(IntgMaxiCodeWork& work) {
  const bool mirrored = Mirrored(work);
  const IntgMaxiCodeGeometry& g = work.geometry;
  // Cells six apart on either side of the centre give the mean step of the frame, which seeds the
  // growth and stands in wherever no local step can be measured.
  const Steps global{(1.0f / 6) * (IntgMcCellToImage(g, 12, 8, mirrored) - IntgMcCellToImage(g, 6, 8, mirrored)),
                     (1.0f / 6) * (IntgMcCellToImage(g, 9, 11, mirrored) - IntgMcCellToImage(g, 9, 5, mirrored))};
  GrowLattice(work, global);
  CompleteLattice(work, global);
  SampleModules(work);
  CornersFromCells(work, {Cell(work, 1, 1).position, Cell(work, 17, 1).position, Cell(work, 1, 15).position,
                          Cell(work, 17, 15).position});
  return true;
}

// Moves both ends of the side from a to b at right angles to it, onto the symbol's border: the line of samples beside
// the side where the activity drops most is the border. n is the side's count of modules.
void AdjustSide(const IntgMaxiCodeWork& work, IntgPoint& a, IntgPoint& b, int n) {
  constexpr int kLines = 5;
  constexpr int64_t kLeastActivity = 400;
  const ImageDescriptor& image = work.decodeContext->image;
  const IntgPoint t{(b.x - a.x) / (2 * n), (b.y - a.y) / (2 * n)};
  const IntgPoint q{t.y, -t.x};  // out of the grid
  // About a third of the side is read from each end: 22 samples for n = 33 and 20 for n = 30, well
  // within the buffer.
  const int k = (2 * n + 1) / 3;
  std::array<int32_t, 64> samples{};
  // Sixteenths of q from the end, or nothing.
  const auto measure = [&](IntgPoint end, IntgPoint along) -> std::optional<int> {
    std::array<int64_t, kLines> activity{};
    for (int i = 0; i < kLines; ++i) {
      const IntgPoint start = IntgPointAxpy(i - 1, q, end);
      const std::span<int32_t> line = std::span(samples).first(static_cast<size_t>(k));
      IntgSampleLine(image, start, along, line);
      for (int j = 0; j + 1 < k; ++j) {
        const int64_t d = line[static_cast<size_t>(j + 1)] - line[static_cast<size_t>(j)];
        activity[static_cast<size_t>(i)] += d * d;
      }
    }
    if (*std::max_element(activity.begin(), activity.end()) < kLeastActivity) return std::nullopt;
    int64_t best = 0;
    int index = -1;
    for (int i = 0; i < kLines - 1; ++i) {
      const int64_t d = activity[static_cast<size_t>(i)] - activity[static_cast<size_t>(i + 1)];
      if (d > best) {
        best = d;
        index = i;
      } else if (i < 2 && d < 0) {
        best = 0;
        index = i;
      }
    }
    if (index < 0) return std::nullopt;
    // The border is put midway between lines index and index + 1: index 2 gives 24 sixteenths, one
    // and a half q outwards, and index 0 gives -8, half a q inwards.
    return 16 * index - 8;
  };
  std::optional<int> ra = measure(a, t);
  const std::optional<int> rb = measure(IntgPointSub(b, q), {-t.x, -t.y});
  if (!ra && !rb) return;
  if (!ra || *ra < 0) {
    if (!rb) return;  // nothing moves when the only answer points inwards
    ra = rb;
  }
  const auto shift = [&](IntgPoint& p, int r) { p = {p.x + ((r * q.x) >> 4), p.y + ((r * q.y) >> 4)}; };
  shift(a, *ra);
  // An end without an outward measure of its own moves as far as the other: with 8 at a and -8 at
  // b, both go half a q out.
  shift(b, rb && *rb >= 0 ? *rb : *ra);
}

// Each module decided against its six neighbours: darker than their mean is dark, the difference its confidence.
void SamplesToBytes(IntgMaxiCodeWork& work) {
  // 17 rows of 30 modules and 16 rows of 29.
  constexpr int kModules = 974;
  int64_t sum = 0;
  int32_t most = 0;
  const auto columnsOf = [](int row) { return row % 2 == 0 ? kMcColumns : kMcColumns - 1; };
  for (int r = 0; r < kMcRows; ++r) {
    for (int c = 0; c < columnsOf(r); ++c) {
      const int32_t x = work.samples[static_cast<size_t>(r)][static_cast<size_t>(c)];
      sum += x;
      most = std::max(most, x);
    }
  }
  // Neighbours beyond the edge are taken as halfway between the mean and the highest sample: a
  // mean of 100 and a highest of 200 give 150.
  const int32_t outside = static_cast<int32_t>((most + sum / kModules) / 2);
  const auto value = [&](int r, int c) {
    if (r < 0 || r >= kMcRows || c < 0 || c >= columnsOf(r)) return outside;
    return work.samples[static_cast<size_t>(r)][static_cast<size_t>(c)];
  };
  std::array<std::array<int32_t, kMcColumns>, kMcRows> decided{};
  for (int r = 0; r < kMcRows; ++r) {
    // For module 5 the neighbours above and below are at columns 4 and 5 when the row is even, and
    // at 5 and 6 when it is odd.
    const int shift = r % 2 == 0 ? -1 : 0;  // the neighbours above and below start one column left on even rows
    for (int c = 0; c < columnsOf(r); ++c) {
      const int32_t d = 6 * value(r, c) - value(r, c - 1) - value(r, c + 1) - value(r - 1, c + shift) -
                        value(r - 1, c + shift + 1) - value(r + 1, c + shift) - value(r + 1, c + shift + 1);
      // Bit 0 holds the decision and the bits above it the confidence: a dark module with
      // confidence 40 becomes 81.
      decided[static_cast<size_t>(r)][static_cast<size_t>(c)] = (d < 0 ? 1 : 0) + 2 * IntgFixed8ToByte(std::abs(d));
    }
  }
  // The results are gathered apart and stored at the end, because value() still needs the raw
  // samples of neighbours already decided.
  work.samples = decided;
  work.binarySamples = true;
}

bool GridSampler(IntgMaxiCodeWork& work) {
  // The grid counts in half modules, so module centres fall on odd nodes and an odd row's
  // half-module shift is one node: row 3, module 4 is node (7, 10).
  constexpr int kHalfRows = 66;
  constexpr int kHalfColumns = 60;
  constexpr int kExtension = 27;
  const bool mirrored = Mirrored(work);
  const auto at = [&](int r, int c) { return IntgPointFromFloat(IntgMcCellToImage(work.geometry, r, c, mirrored)); };
  std::array<IntgPoint, 4> q = {at(1, 1), at(1, 15), at(17, 15), at(17, 1)};
  // Cells (1, 1) and (1, 15) are 28 modules apart, so a 27th more carries the corner just over one
  // module further, to about the row's last module.
  q[1] = {q[1].x + (q[1].x - q[0].x) / kExtension, q[1].y + (q[1].y - q[0].y) / kExtension};
  q[2] = {q[2].x + (q[2].x - q[3].x) / kExtension, q[2].y + (q[2].y - q[3].y) / kExtension};
  // Each call moves two corners in place, so the last two sides are measured from corners that the
  // first two calls have already shifted.
  AdjustSide(work, q[0], q[1], 33);
  AdjustSide(work, q[2], q[3], 33);
  AdjustSide(work, q[1], q[2], 30);
  AdjustSide(work, q[3], q[0], 30);
  const auto quad = IntgLatticeOffset(q);
  if (!quad) return false;
  IntgLatticeMap map{.stepsAlongV = kHalfRows, .stepsAlongU = kHalfColumns, .quad = *quad};
  if (!IntgLatticeVectorMean(map)) return false;
  const ImageDescriptor& image = work.decodeContext->image;
  for (int m = 0; m < kMcRows; ++m) {
    const int columns = m % 2 == 0 ? kMcColumns : kMcColumns - 1;
    for (int n = 0; n < columns; ++n) {
      const auto p = IntgLatticeVectorSum(map, 2 * m + 1, 2 * n + 1 + m % 2);
      // A failure here leaves the samples partly filled; the false answer makes the caller pass
      // over them.
      if (!p) return false;
      work.samples[static_cast<size_t>(m)][static_cast<size_t>(n)] = IntgSampleBicubic(image, *p);
      work.sampled[static_cast<size_t>(m)][static_cast<size_t>(n)] = true;
    }
  }
  std::array<IntgPointF, 4> corners{};
  // The centres of the four corner modules: 65 = 2 x 32 + 1 and 59 = 2 x 29 + 1.
  constexpr std::array<std::array<int, 2>, 4> kCornerNodes = {{{1, 1}, {65, 1}, {1, 59}, {65, 59}}};
  for (size_t i = 0; i < corners.size(); ++i) {
    const auto p = IntgLatticeVectorSum(map, kCornerNodes[i][0], kCornerNodes[i][1]);
    if (!p) return false;
    corners[i] = IntgPointToFloat(*p);
  }
  CornersFromCells(work, corners);
  SamplesToBytes(work);
  return true;
}

}  // namespace

bool IntgMaxiCodeSample(IntgMaxiCodeWork& work, IntgMcSampler sampler) {
  // Both arrays are cleared for each sampler, since the lattice sampler leaves gaps and an earlier
  // sampler's values would otherwise pass for its own.
  for (auto& row : work.samples) row.fill(0);
  for (auto& row : work.sampled) row.fill(false);
  return sampler == IntgMcSampler::Lattice ? LatticeSampler(work) : GridSampler(work);
}

}  // namespace kestro
