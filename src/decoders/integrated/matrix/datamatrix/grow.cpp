/*
 * Reads an ECC 200 symbol from a finder corner by growing a grid of nodes outward from one seed.
 * IntgDecodeDataMatrix clears the shared work buffers and hands them to a grid reader, whose Run
 * tries a series of scales, checks the seed at each usable one and calls Grow. Grow enlarges the
 * grid step by step: SetSize queues nodes, IntgDmGrowNodes places them best first, SampleAll
 * derives module values and local thresholds, and TrySquare or TryRectangle attempts error
 * correction. These steps share the grow state and depend on running in that order.
 */
#include "decoders/integrated/matrix/datamatrix/grow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/matrix/period.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/buffers.h"
#include "decoders/integrated/matrix/datamatrix/codewords.h"
#include "decoders/integrated/matrix/datamatrix/data.h"
#include "decoders/integrated/matrix/datamatrix/grid_reader.h"

namespace kestro {
namespace {

// A grid of n nodes stands for a symbol of 2n - 4 modules a side, so 7 nodes mean 10 modules and
// 15 nodes mean 26.
inline constexpr int kMinNodes = 7;
inline constexpr int kMaxNodes = 15;
inline constexpr int kSmallSquareCap = 10;
inline constexpr int kFirstScale = 5;
inline constexpr int kScaleLimit = 20;
inline constexpr int64_t kSmallModules = 200;  // squared pixels of the two periods' sum
inline constexpr int kSeedMismatches = 2;
inline constexpr int kNotifySeed = 3;
inline constexpr int kFlatBlock = 80;  // grey x 4
inline constexpr double kMaxBend = 0.1;
inline constexpr int kMaxBorderDoubts = 3;
inline constexpr uint32_t kRectangularAllowed = 1U << 2;
inline constexpr int kTimingWeight = 2;
inline constexpr int kFaintSymbolsBit = 0;  // of IntgSetting::DataMatrixLowContrast

// The 16 of the 25 probes round the seed that the finder fixes: the quiet zone outside, the legs inside it. Row and
// column -2 are light, -1 dark.
constexpr int SeedExpectation(int dr, int dc) {
  // Tested before the legs, so a probe such as (-2, -1), on the line of a leg but beyond its end,
  // is expected light.
  if (dr == -2 || dc == -2) return 0;
  if (dr == -1 || dc == -1) return 1;
  // The nine remaining probes fall on data modules, which may have either colour.
  return -1;
}

}  // namespace

// Works out the grid sizes the settings allow, then doubles the scale until a grid reads. A scale
// that yields no period or no seed pattern is skipped, and a failed Grow moves on to the next one.
int IntgDmGridReader::Run(IntgPoint corner, IntgPoint rowAxis, IntgPoint colAxis, int32_t contrast) {
  const IntgSettings& settings = IntgEngineSettings();
  const int minSize = settings[IntgSetting::DataMatrixMinModules];
  const int maxSize = settings[IntgSetting::DataMatrixMaxModules];
  rect_ = (static_cast<uint32_t>(dc_.params->dataMatrixOptions) & kRectangularAllowed) != 0;
  // When set, symbols of 32 modules and more are ruled out and growth may begin at the configured
  // minimum. Otherwise it begins at 10 nodes at the latest, the first size at which Grow looks for
  // further regions.
  smallOnly_ = (!rect_ || minSize > 16 || maxSize < 18) && maxSize < 32;
  maxSize_ = maxSize;
  const int cap = smallOnly_ ? kMaxNodes : kSmallSquareCap;
  // Inverts side = 2n - 4: a minimum of 14 modules gives (14 + 4) / 2 = 9 nodes.
  start_ = std::min(cap, std::max(kMinNodes, (minSize + 4) / 2));
  // Not below start_, so at least one size is tried even when the configured maximum is smaller
  // than the minimum.
  end_ = std::max(start_, std::min(kMaxNodes, (maxSize + 4) / 2));
  g_.corner = corner;

  bool found = false;
  // A shift of 0 gives the scales 5, 10 and 20; each further step adds one doubling. The clamp
  // keeps the shift in a range that cannot overflow.
  const int lastScale = kScaleLimit << std::clamp(settings[IntgSetting::DataMatrixGrowScaleShift], 0, 8);
  for (int scale = kFirstScale; scale <= lastScale; scale *= 2) {
    const IntgPeriodAxes axes{.axisU = rowAxis, .axisV = colAxis, .origin = corner, .level = contrast};
    const IntgModulePeriod period =
        IntgEstimateModulePeriod(dc_.image, axes, scale,
                                 {.lowContrast = settings.Bit(IntgSetting::DataMatrixLowContrast, kFaintSymbolsBit),
                                  .wideRatio = settings.On(IntgSetting::PeriodAgreementTwoToOne)});
    if (period.threshold < 0) continue;
    g_.rowStep = period.moduleU;
    g_.colStep = period.moduleV;
    // The period is estimated without regard to polarity, while module values are inverted when it
    // is set. The threshold is mirrored to match, so 100 becomes 155.
    g_.greyThreshold = g_.polarity != 0 ? 255 - period.threshold : period.threshold;
    const IntgPoint sum = IntgPointAdd(g_.rowStep, g_.colStep);
    const int64_t sx = sum.x >> kIntgFixedBits;
    const int64_t sy = sum.y >> kIntgFixedBits;
    // With square modules and equal periods p the sum is the diagonal, and 2 * p * p < 200 holds
    // for p below 10 pixels, that is modules under 5 pixels. Those get the bicubic sampler.
    g_.sampler = sx * sx + sy * sy < kSmallModules ? IntgSampleBicubic : IntgSampleBilinear;
    bicubic_ = g_.sampler == IntgSampleBicubic;

    // Must follow the choice of sampler: it opens a new sampling round, and it drops nodes placed
    // at an earlier scale.
    ResetGrid(start_);
    // Node (1, 1) is the centre of symbol module (1, 1), one and a half modules from the outer
    // corner on both axes. A period is two modules, hence 3/4.
    g_.nodes[1][1].at = IntgPointAdd(corner, IntgDmScaled(sum, 3, 4));
    // On success this also stores the refined position and the quality, which makes the seed the
    // first placed node that SetSize will queue in Grow.
    if (IntgDmRefineNode(g_, dc_, 1, 1, true) < 0) continue;
    // The host hears of the seed once per corner, however many scales find it again.
    if (!found) {
      found = true;
      const int answer = IntgHostNotify(kNotifySeed);
      if (answer == kIntgHostStop) IntgAbandonDecode();
      if (answer == kIntgHostGiveUp) return 2;
    }
    if (Grow()) return 1;
  }
  return found ? 1 : 0;
}

void IntgDmGridReader::ResetGrid(int nodes) {
  for (auto& row : g_.nodes) {
    for (IntgDmNode& n : row) n = {};
  }
  // Invalidates the cached samples. In a freshly cleared state the round moves from 0 to 1, so the
  // zeroed sampledRound entries cannot pass for valid ones.
  ++g_.samplingRound;
  g_.queued = 0;
  SetSize(nodes);
}

// Nodes 1 .. nodes - 2 lie on the symbol; newly inside ones wait to be placed.
void IntgDmGridReader::SetSize(int nodes) {
  g_.nodes_ = nodes;
  for (int r = 1; r <= nodes - 2; ++r) {
    for (int c = 1; c <= nodes - 2; ++c) {
      // Only nodes still outside change state. Those placed at a smaller size keep their position
      // and quality, so growing by one places just the new row and column.
      if (Node(r, c).quality == kIntgDmNodeOutside) Node(r, c).quality = kIntgDmNodeUnplaced;
    }
  }
  // Every placed node may have new neighbours.
  g_.queued = 0;
  for (int r = 1; r <= nodes - 2; ++r) {
    for (int c = 1; c <= nodes - 2; ++c) {
      if (Node(r, c).quality >= 0) {
        // The queue has room for each node of the grid once, and this loop adds a node at most
        // once after emptying it.
        g_.queue[static_cast<size_t>(g_.queued++)] = {static_cast<uint8_t>(r), static_cast<uint8_t>(c),
                                                      static_cast<int16_t>(std::min(Node(r, c).quality, 32767))};
      }
    }
  }
}

// true when a symbol was reported.
bool IntgDmGridReader::Grow() {
  // Each pass tests one symbol size. Leaving by break still gives the wide rectangles a chance,
  // while returning false ends this scale.
  for (int nodes = start_; nodes <= end_; ++nodes) {
    SetSize(nodes);
    IntgDmGrowNodes(g_, dc_);
    if (!rect_ && Bent()) return false;
    SampleAll();
    // Both tests need SampleAll first, BorderDoubts for the mean threshold and OuterBandPlausible
    // for the module values. The finder side is checked at the start size only; later sizes look
    // at the far edge, which moves as the grid grows.
    if (nodes == start_ ? BorderDoubts() > kMaxBorderDoubts : !OuterBandPlausible()) break;
    if (TrySquare()) return true;
    // A symbol of two by two regions has twice the side of one region: 10 nodes make a region of
    // 16 modules and a symbol of 4 * 10 - 8 = 32.
    if (nodes > 9 && !smallOnly_ && 4 * nodes - 8 <= maxSize_ && ContinuesBeyond()) {
      // The window walk moves the grid; a rectangle of two regions also shows a region's border where the grid
      // ends, so a walk that ends without a read leaves the grid as it was for the rectangles.
      const auto grown = g_.nodes;
      const IntgPoint rowStep = g_.rowStep;
      const IntgPoint colStep = g_.colStep;
      if (WalkWindow()) return true;
      if (abandoned_ || !rect_) return false;
      g_.nodes = grown;
      g_.rowStep = rowStep;
      g_.colStep = colStep;
      g_.nodes_ = nodes;
      // Forces the restored grid to be sampled afresh instead of reusing values cached during the
      // walk.
      ++g_.samplingRound;
      break;
    }
    // The grid is as wide as the rectangle here and only its upper rows are used. Eleven nodes are
    // 18 modules, tried as 8 x 18 with 6 x 16 data modules; fifteen are 26, tried as 12 x 26 with
    // 10 x 24.
    if (rect_ && (nodes == 11 || nodes == 15) && TryRectangle(nodes == 11 ? 6 : 10, nodes == 11 ? 16 : 24)) {
      return true;
    }
  }
  // Where the square grid stopped, a rectangle of two regions may go on beyond it.
  return rect_ && TryWideRectangles();
}

// The last node row and column bend more than a printed symbol does.
bool IntgDmGridReader::Bent() {
  // The last node on the symbol. A bend needs three nodes in a line, so fewer pass as straight.
  const int last = Nodes() - 2;
  if (last < 3) return false;
  int64_t sum = 0;
  for (int k = 2; k < last; ++k) {
    for (const auto& [a, b, c] : {std::array{Node(last, k - 1).at, Node(last, k).at, Node(last, k + 1).at},
                                  std::array{Node(k - 1, last).at, Node(k, last).at, Node(k + 1, last).at}}) {
      // The second difference is zero when the middle node lies exactly halfway between its
      // neighbours. Four fraction bits are dropped before squaring.
      const int64_t x = (2 * int64_t{b.x} - a.x - c.x) >> 4;
      const int64_t y = (2 * int64_t{b.y} - a.y - c.y) >> 4;
      sum += x * x + y * y;
    }
  }
  const double periods =
      static_cast<double>(int64_t{g_.rowStep.x} * g_.rowStep.x + int64_t{g_.rowStep.y} * g_.rowStep.y +
                          int64_t{g_.colStep.x} * g_.colStep.x + int64_t{g_.colStep.y} * g_.colStep.y);
  // Steps of zero length give no scale to measure against, and the division below would fail.
  if (periods <= 0) return true;
  // Dividing by the squared periods makes the measure independent of resolution. With 10 nodes and
  // equal periods there are 12 second differences; if each is half a period long the result is
  // about 0.107, just over the limit.
  const double bend = static_cast<double>(sum) / ((Nodes() - 3) * 131072.0) * 16777216.0 / periods;
  return bend > kMaxBend;
}

// Samples only modules whose centre has moved or whose round is out of date, so growing by one
// size mostly costs the new edge. Thresholds are recomputed in full, because the windows at the
// old edge now take in more modules.
void IntgDmGridReader::SampleAll() {
  const int n = ModuleSide();
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const auto row = static_cast<size_t>(r);
      const auto col = static_cast<size_t>(c);
      const IntgPoint at = IntgDmModuleCentre(g_, r, c);
      IntgPoint& last = g_.sampledAt[row][col];
      uint32_t& round = g_.sampledRound[row][col];
      if (round == g_.samplingRound && last.x == at.x && last.y == at.y) continue;
      g_.values[row][col] = IntgDmGrey4(g_, dc_.image, at);
      last = at;
      round = g_.samplingRound;
    }
  }
  Thresholds(n);
}

// Lays 4 x 4 windows over the values at steps of two and gives each module the average threshold
// of the windows that cover it. Module (0, 0) lies in one window, (2, 2) in four, which smooths
// the change from one area to the next.
void IntgDmGridReader::Thresholds(int n) {
  std::array<std::array<int32_t, kIntgDmGrowModules>, kIntgDmGrowModules> sums{};
  std::array<std::array<int32_t, kIntgDmGrowModules>, kIntgDmGrowModules> counts{};
  for (int r0 = 0; r0 + 1 < n; r0 += 2) {
    for (int c0 = 0; c0 + 1 < n; c0 += 2) {
      int32_t lo = INT32_MAX;
      int32_t hi = INT32_MIN;
      for (int r = r0; r < std::min(r0 + 4, n); ++r) {
        for (int c = c0; c < std::min(c0 + 4, n); ++c) {
          lo = std::min(lo, g_.values[static_cast<size_t>(r)][static_cast<size_t>(c)]);
          hi = std::max(hi, g_.values[static_cast<size_t>(r)][static_cast<size_t>(c)]);
        }
      }
      // A window of nearly one colour has no useful midpoint, so it takes the scale's overall
      // threshold, multiplied by 4 to match the values. With extremes 200 and 600 the threshold is
      // 400; with 200 and 260 the spread of 60 is under 80 and the overall one applies.
      const int32_t t = hi - lo < kFlatBlock ? 4 * g_.greyThreshold : (lo + hi) / 2;
      for (int r = r0; r < std::min(r0 + 4, n); ++r) {
        for (int c = c0; c < std::min(c0 + 4, n); ++c) {
          sums[static_cast<size_t>(r)][static_cast<size_t>(c)] += t;
          ++counts[static_cast<size_t>(r)][static_cast<size_t>(c)];
        }
      }
    }
  }
  meanThreshold_ = 0;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      // Guards the division for a module that no window covers, as happens when n is 1.
      const int32_t count = std::max(counts[static_cast<size_t>(r)][static_cast<size_t>(c)], 1);
      const int32_t t = sums[static_cast<size_t>(r)][static_cast<size_t>(c)] / count;
      g_.thresholds[static_cast<size_t>(r)][static_cast<size_t>(c)] = t;
      meanThreshold_ += t;
    }
  }
  meanThreshold_ /= std::max(n * n, 1);
}

// A value equal to its threshold counts as light.
bool IntgDmGridReader::Dark(int r, int c) const {
  return g_.values[static_cast<size_t>(r)][static_cast<size_t>(c)] <
         g_.thresholds[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

int32_t IntgDmGridReader::Probe(IntgPoint p) const {
  const int32_t v = g_.sampler(dc_.image, p);
  // Bicubic samples are scaled back by eight bits. They can overshoot 255, so the inverted case
  // caps them first to keep the result from going negative.
  const int32_t grey = bicubic_ ? v >> 8 : v;
  return 4 * (g_.polarity != 0 ? 255 - std::min(grey, 255) : grey);
}

// At the start size: half a period outside the first node row and column lies the finder, a period outside the
// quiet zone.
int IntgDmGridReader::BorderDoubts() {
  int doubts = 0;
  // Four probes for each node along an edge, two per side: with 7 nodes that is 20 probes, of
  // which Grow tolerates three failures.
  for (int k = 1; k <= Nodes() - 2; ++k) {
    for (const auto& [node, out] : {std::pair{Node(1, k).at, g_.rowStep}, std::pair{Node(k, 1).at, g_.colStep}}) {
      if (Probe(IntgPointSub(node, IntgDmScaled(out, 1, 2))) >= meanThreshold_) ++doubts;
      if (Probe(IntgPointSub(node, out)) < meanThreshold_) ++doubts;
    }
  }
  return doubts;
}

bool IntgDmGridReader::OuterBandPlausible() {
  const int n = ModuleSide();
  int dark = 0;
  // The outermost row and column: the timing patterns when the grid has reached the border, quiet zone when it has
  // grown past it. The data row and column beside them are left out: half dark at random, they would stop the
  // growth inside a symbol whenever they happen to be darker than the bound.
  for (int k = 0; k < n; ++k) dark += (Dark(n - 1, k) ? 1 : 0) + (Dark(k, n - 1) ? 1 : 0);
  // Fewer than two dark readings mean the edge lies in the quiet zone, and Grow stops enlarging.
  return dark >= 2 && dark < 4 * Nodes() - 5;
}

// The data region of rows x cols modules from the module values into the context's matrix.
void IntgDmGridReader::Load(int rows, int cols) {
  ctx_.rows = rows;
  ctx_.cols = cols;
  ctx_.isRect = rows != cols;
  // Only the regions of a single-region symbol pass through here, so the region is as high as the
  // data area.
  ctx_.regionSide = rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c)
      ctx_.modules[static_cast<size_t>(r)][static_cast<size_t>(c)] = Dark(r, c) ? kIntgDmDark : 0;
  }
}

// A square that fails is tried once more transposed, which reads a mirrored symbol. If that fails
// too, the second transposition restores the matrix; after a success on the second try it stays
// transposed. Rectangles get one attempt, as transposing would swap their sides.
bool IntgDmGridReader::Correct() {
  if (!IntgDmCodewordCounts(ctx_)) return false;
  if (IntgDmCorrectEcc200(ctx_)) return true;
  if (ctx_.isRect) return false;
  IntgDmTransposeModules(ctx_, ctx_.rows);
  if (IntgDmCorrectEcc200(ctx_)) return true;
  IntgDmTransposeModules(ctx_, ctx_.rows);
  return false;
}

bool IntgDmGridReader::TrySquare() {
  // Leaves out the two finder lines and the two timing lines, one module on each side.
  const int data = SymbolSize() - 2;
  Load(data, data);
  if (!Correct()) return false;
  // Up to 9 nodes, or 14 modules, there are few check codewords and a chance correction is easier.
  // With 10 of them, 4 corrected errors are accepted outright (8 < 10), while 5 need the timing
  // patterns to agree as well.
  if (Nodes() > 9 || 2 * ctx_.correctedErrors < ctx_.checkCount || TimingConforms())
    return Report(Nodes() - 2, Nodes() - 2);
  return false;
}

bool IntgDmGridReader::TryRectangle(int rows, int cols) {
  Load(rows, cols);
  if (!Correct()) return false;
  // Converts data rows to the last node row: 6 rows give node row 4, whose centre is symbol module
  // 7, the last of 8.
  return Report((rows + 2) / 2, Nodes() - 2);
}

// The top and right timing patterns, scored by their 2 x 2 groups.
bool IntgDmGridReader::TimingConforms() {
  const int t = ModuleSide() - 1;  // the timing row and column
  int64_t squares = 0;
  for (int k = 0; k + 1 < t; k += 2) {
    const auto v = [&](int r, int c) { return g_.values[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
    const int top = IntgDmTimingDarkScore(v(t, k), v(t, k + 1), v(t - 1, k), v(t - 1, k + 1), kTimingWeight);
    const int right = IntgDmTimingDarkScore(v(k, t), v(k + 1, t), v(k, t - 1), v(k + 1, t - 1), kTimingWeight);
    squares += top * top + right * right;
  }
  // There are 2 * Nodes() - 6 scores, so their mean square must exceed 21.6. With a weight of 2
  // the highest score is 6, or 36 squared: scores of 5 throughout pass, scores of 4 do not.
  return squares * 100 > 2160 * (2 * Nodes() - 6);
}

// The outline half a module beyond the grid, from the last node row and column placed.
bool IntgDmGridReader::Report(int lastRow, int lastCol) {
  const IntgPoint a = g_.rowStep;
  const IntgPoint b = g_.colStep;
  const auto at = [&](int r, int c) { return Node(r, c).at; };
  // Node (1, 1) lies 3/4 of a period inside the symbol's edge, so stepping back 5/4 lands half a
  // period, one module, outside it. The last nodes lie 1/4 inside the far edges, and 3/4 forward
  // gives the same margin.
  ctx_.outline = {
      IntgPointSub(at(1, 1), IntgDmScaled(IntgPointAdd(a, b), 5, 4)),
      IntgPointSub(IntgPointAdd(at(lastRow, 1), IntgDmScaled(a, 3, 4)), IntgDmScaled(b, 5, 4)),
      IntgPointSub(IntgPointAdd(at(1, lastCol), IntgDmScaled(b, 3, 4)), IntgDmScaled(a, 5, 4)),
      IntgPointAdd(at(lastRow, lastCol), IntgDmScaled(IntgPointAdd(a, b), 3, 4)),
  };
  ctx_.outlineKnown = true;
  ctx_.needsDataStage = true;
  // Cleared first so that the value returned below reflects this call alone.
  ctx_.decoded = false;
  IntgDmFinishResult(ctx_);
  return ctx_.decoded;
}

// Probes a 5 x 5 patch at module spacing round the estimated node, finds where the colour changes
// between neighbours are sharpest, and moves the node so that they fall halfway. A failed seed
// check returns before the node is touched.
int32_t IntgDmRefineNode(IntgDmGrowState& g, IntgDecodeContext& ctx, int row, int col, bool checkSeed) {
  IntgDmNode& node = g.nodes[static_cast<size_t>(row)][static_cast<size_t>(col)];
  // One module is half a period.
  const IntgPoint mr = IntgDmScaled(g.rowStep, 1, 2);
  const IntgPoint mc = IntgDmScaled(g.colStep, 1, 2);
  std::array<std::array<int32_t, 5>, 5> probe{};
  // Offsets are in modules from the node's current position. The node moves only at the very end,
  // so all samples refer to the same origin.
  const auto at = [&](double dr, double dc) {
    return IntgPoint{static_cast<int32_t>(node.at.x + dr * mr.x + dc * mc.x),
                     static_cast<int32_t>(node.at.y + dr * mr.y + dc * mc.y)};
  };
  int32_t lo = INT32_MAX;
  int32_t hi = INT32_MIN;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      probe[static_cast<size_t>(i)][static_cast<size_t>(j)] = IntgDmGrey4(g, ctx.image, at(i - 2, j - 2));
      lo = std::min(lo, probe[static_cast<size_t>(i)][static_cast<size_t>(j)]);
      hi = std::max(hi, probe[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    }
  }
  // A threshold for this patch alone. If all probes are equal none is below it, no change is
  // found, the node stays put and its quality is 0.
  const int32_t mid = (lo + hi) / 2;
  const auto dark = [&](int i, int j) { return probe[static_cast<size_t>(i)][static_cast<size_t>(j)] < mid; };
  if (checkSeed) {
    int mismatches = 0;
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) {
        const int expected = SeedExpectation(i - 2, j - 2);
        if (expected >= 0 && dark(i, j) != (expected == 1)) ++mismatches;
      }
    }
    if (mismatches > kSeedMismatches) return -1;
  }
  // Each colour change between neighbouring probes: where between them it is sharpest, -1, 0 or +1 quarter module.
  const auto edges = [&](bool alongColumns) {
    int rising = 0;
    int falling = 0;
    int sumRising = 0;
    int sumFalling = 0;
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j + 1 < 5; ++j) {
        const int r0 = alongColumns ? j : i;
        const int c0 = alongColumns ? i : j;
        const int r1 = alongColumns ? j + 1 : i;
        const int c1 = alongColumns ? i : j + 1;
        if (dark(r0, c0) == dark(r1, c1)) continue;
        // The two probes themselves, and three samples between them.
        std::array<int32_t, 5> s{};
        s.front() = probe[static_cast<size_t>(r0)][static_cast<size_t>(c0)];
        s.back() = probe[static_cast<size_t>(r1)][static_cast<size_t>(c1)];
        for (int q = 1; q <= 3; ++q) {
          const double t = q / 4.0;
          s[static_cast<size_t>(q)] = IntgDmGrey4(g, ctx.image, at(r0 - 2 + (r1 - r0) * t, c0 - 2 + (c1 - c0) * t));
        }
        int best = 0;
        int32_t strongest = -1;
        // Each difference spans half a module. A strongest middle one means the edge is halfway
        // and the node is centred; a tie goes to the earlier position.
        for (int q = 0; q < 3; ++q) {
          const int32_t d = std::abs(s[static_cast<size_t>(q + 2)] - s[static_cast<size_t>(q)]);
          if (d > strongest) {
            strongest = d;
            best = q - 1;
          }
        }
        if (dark(r0, c0)) {
          ++rising;
          sumRising += best;
        } else {
          ++falling;
          sumFalling += best;
        }
      }
    }
    struct Edges {
      int rising, falling;
      double shift;  // quarter modules
    };
    const int count = rising + falling;
    double shift = 0;
    // Dark modules that print too wide push the two kinds of edge in opposite directions.
    // Averaging each kind first cancels this even when counts differ: three edges at +1 and one at
    // -1 give 0, where pooling them would give 0.5.
    if (rising > 0 && falling > 0) {
      shift = (static_cast<double>(sumRising) / rising + static_cast<double>(sumFalling) / falling) / 2;
    } else if (count > 0) {
      // With one kind of edge, growth and displacement cannot be told apart, so only half the mean
      // is applied.
      shift = static_cast<double>(sumRising + sumFalling) / count / 2;
    }
    return Edges{rising, falling, shift};
  };
  const auto h = edges(false);
  const auto v = edges(true);
  node.at = at(v.shift / 4, h.shift / 4);
  // Zero as soon as one direction shows no change, and higher when both kinds occur: one of each
  // gives 3, two of one kind only 2. Twenty pairs per direction allow at most 10 * 10 + 20 = 120,
  // so quality peaks at 14400 and fits the queue's 16 bits.
  const int32_t quality = (h.rising * h.falling + h.rising + h.falling) * (v.rising * v.falling + v.rising + v.falling);
  node.quality = quality;
  return quality;
}

// Takes the queued node of highest quality, places its unplaced neighbours and queues them in
// turn. Expanding from the clearest nodes first keeps a poorly defined area from setting the
// positions of the rest.
void IntgDmGrowNodes(IntgDmGrowState& g, IntgDecodeContext& ctx) {
  while (g.queued > 0) {
    const auto best =
        std::max_element(g.queue.begin(), g.queue.begin() + g.queued,
                         [](const IntgDmQueued& a, const IntgDmQueued& b) { return a.quality < b.quality; });
    // Copied before its slot is filled with the last queue entry.
    const IntgDmQueued entry = *best;
    *best = g.queue[static_cast<size_t>(--g.queued)];
    const int r = entry.row;
    const int c = entry.col;
    for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
      const int nr = r + dr;
      const int nc = c + dc;
      if (nr < 0 || nc < 0 || nr >= kIntgDmGridNodes || nc >= kIntgDmGridNodes) continue;
      IntgDmNode& next = g.nodes[static_cast<size_t>(nr)][static_cast<size_t>(nc)];
      // Skips nodes already placed and nodes outside the current size, so a node is placed once
      // and the loop ends.
      if (next.quality != kIntgDmNodeUnplaced) continue;
      // The mean step of the placed nodes round the node, in the direction of the move.
      int64_t sx = 0;
      int64_t sy = 0;
      int steps = 0;
      for (int wr = r - 1; wr <= r + 1; ++wr) {
        for (int wc = c - 1; wc <= c + 1; ++wc) {
          const int pr = wr - dr;
          const int pc = wc - dc;
          if (wr < 0 || wc < 0 || pr < 0 || pc < 0 || wr >= kIntgDmGridNodes || wc >= kIntgDmGridNodes ||
              pr >= kIntgDmGridNodes || pc >= kIntgDmGridNodes) {
            continue;
          }
          const IntgDmNode& a = g.nodes[static_cast<size_t>(wr)][static_cast<size_t>(wc)];
          const IntgDmNode& b = g.nodes[static_cast<size_t>(pr)][static_cast<size_t>(pc)];
          // Pairs with an unplaced member, the target itself among them, carry no step.
          if (a.quality < 0 || b.quality < 0) continue;
          sx += a.at.x - b.at.x;
          sy += a.at.y - b.at.y;
          ++steps;
        }
      }
      // Used when no pair is placed yet, as for the lone seed. The sign of dr or dc gives the
      // direction.
      const IntgPoint global = dr != 0 ? IntgDmScaled(g.rowStep, dr, 1) : IntgDmScaled(g.colStep, dc, 1);
      const IntgPoint step =
          steps == 0 ? global : IntgPoint{static_cast<int32_t>(sx / steps), static_cast<int32_t>(sy / steps)};
      next.at = IntgPointAdd(g.nodes[static_cast<size_t>(r)][static_cast<size_t>(c)].at, step);
      // A result of zero still counts as placed, so a blank area does not stop the growth; it is
      // merely expanded later than clearer nodes.
      const int32_t quality = std::max(IntgDmRefineNode(g, ctx, nr, nc, false), 0);
      if (g.queued < static_cast<int>(g.queue.size())) {
        g.queue[static_cast<size_t>(g.queued++)] = {static_cast<uint8_t>(nr), static_cast<uint8_t>(nc),
                                                    static_cast<int16_t>(std::min(quality, 32767))};
      }
    }
  }
}

IntgPoint IntgDmModuleCentre(const IntgDmGrowState& g, int row, int col) {
  // Module value (row, col) is symbol module (row + 1, col + 1); even ones sit on node (row / 2 + 1, col / 2 + 1).
  const int r0 = row / 2 + 1;
  const int c0 = col / 2 + 1;
  const int r1 = r0 + (row % 2);
  const int c1 = c0 + (col % 2);
  const auto at = [&](int r, int c) { return g.nodes[static_cast<size_t>(r)][static_cast<size_t>(c)].at; };
  return IntgDmHalfway(IntgDmHalfway(at(r0, c0), at(r0, c1)), IntgDmHalfway(at(r1, c0), at(r1, c1)));
}

int IntgDmTimingLightScore(int32_t r, int32_t a, int32_t b, int32_t c) {
  // The reference must exceed the mean of the others by 40, or 10 grey levels, before anything is
  // counted.
  if (a + b + c + 119 >= 3 * r) return 0;
  // Six times the midpoint between r and the mean of the other three, which avoids division.
  const int32_t t = a + b + c + 3 * r;
  // Counts modules clearly on their expected side. With r = 600 and the others 200, t is 2400 and
  // all four count.
  return (6 * a < t - 200) + (6 * b < t - 200) + (6 * c < t - 200) + (6 * r > t + 200);
}

// Scores how well a dark r among light neighbours fits. It is more lenient than the light score: a
// module counts unless it is clearly on the wrong side. With r = 200, the others 600 and a weight
// of 2 the score is 6; if c drops to 200 it is 4.
int IntgDmTimingDarkScore(int32_t r, int32_t a, int32_t b, int32_t c, int weight) {
  if (3 * r + 119 >= a + b + c) return 0;
  const int32_t t = a + b + c + 3 * r;
  return (t + 199 < 6 * r ? 0 : 1) + (t - 199 > 6 * a ? 0 : 1) + (t - 199 > 6 * b ? 0 : weight) +
         (t - 199 > 6 * c ? 0 : weight);
}

int IntgDecodeDataMatrix(const IntgDmCorner& corner, IntgDecodeContext& dc, int mask, int contrast) {
  IntgDmBuffers& work = IntgDmWork();
  if (!work.Ready()) return 0;
  const IntgPoint at = IntgPointFromFloat(corner.corner);
  const Point pixel = {at.x >> kIntgFixedBits, at.y >> kIntgFixedBits};
  // Shrinks the segment to the corner pixel, so the test asks whether the corner itself lies in a
  // region already found.
  dc.segment = {pixel, pixel};
  if (IntgLineHitsFoundRegion(dc, false)) return 0;

  IntgDmCandidate& candidate = *work.candidate;
  // The candidate and the grow state are shared work buffers, so both are reset before anything of
  // this corner is written.
  candidate.ctx.Reset();
  candidate.quad = {};
  IntgDmContext& ctx = candidate.ctx;
  ctx.decodeContext = &dc;
  ctx.quad = &candidate.quad;
  ctx.inverted = mask;
  ctx.inversionBase = mask != 0 ? 65535 : 0;
  IntgDmGrowState& g = *work.grow;
  g = {};
  g.polarity = mask;
  const auto unit = [](IntgPointF d) {
    const float l = std::hypot(d.x, d.y);
    // An arm of zero length gives a zero axis rather than a division by zero.
    return l > 0 ? IntgPointFromFloat({d.x / l, d.y / l}) : IntgPoint{};
  };
  // The vertical leg comes second, unless the image is mirrored.
  const bool mirrored = dc.params->Mirrored();
  const IntgPoint rowAxis = unit(mirrored ? corner.armA : corner.armB);
  const IntgPoint colAxis = unit(mirrored ? corner.armB : corner.armA);
  return IntgDmGridReader(g, ctx, dc).Run(at, rowAxis, colAxis, contrast);
}

}  // namespace kestro
