// The size of a located symbol: the module spacing along both timing sides, crossings counted on lines through the
// timing patterns and voted into sizes, and the timing-side lines refitted once a size is chosen.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/matrix/datamatrix/buffers.h"
#include "decoders/integrated/matrix/datamatrix/fitting.h"
#include "decoders/integrated/matrix/datamatrix/geometry.h"

namespace kestro {
namespace {

// Buckets 2..25 are the square ECC 200 sizes, bucket 1 size 8, bucket 0 no size.
inline constexpr std::array<int, 26> kBucketSizes = {0,  8,  10, 12, 14, 16, 18, 20, 22, 24,  26,  32,  36,
                                                     40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
// Votes for sizes that do not exist gather here, so they raise the total and thereby the threshold
// in IntgDmSizeHypotheses.
inline constexpr int kNoSize = 0;
inline constexpr int kFirstCount = 2;
inline constexpr int kLastCount = 76;
inline constexpr int kVotesPerCount = 5;
inline constexpr int kRedirectFrom = 32;  // from this size up, a near miss votes for the valid size beside it

struct Vote {
  uint8_t bucket;
  uint8_t weight;
};
using VoteRow = std::array<Vote, kVotesPerCount>;

// The search starts at bucket 1, so a size that is not in the table, such as 28, gives kNoSize.
constexpr int BucketOf(int size) {
  for (int b = 1; b < static_cast<int>(kBucketSizes.size()); ++b) {
    if (kBucketSizes[static_cast<size_t>(b)] == size) return b;
  }
  return kNoSize;
}

// A count c of dark modules along a side speaks for the sizes near 2c.
constexpr VoteRow VotesFor(int count) {
  // Count 10 gives size 20 a weight of 10, 18 and 22 a weight of 2, and 16 and 24 a weight of 1.
  constexpr std::array<int, kVotesPerCount> kWeights = {1, 2, 10, 2, 1};
  VoteRow row{};
  for (int k = 0; k < kVotesPerCount; ++k) {
    const int size = 2 * count + 2 * (k - 2);
    int bucket = BucketOf(size);
    // Large sizes lie further apart than 2, so a near miss would be lost. Below the middle it
    // moves up, otherwise down, and the middle itself also tries upwards. Count 32 sends 62 and 66
    // to 64, which collects 2 + 10 + 2 = 14; count 35 finds neither 70 nor 68 and votes for 72.
    if (bucket == kNoSize && kWeights[static_cast<size_t>(k)] > 1 && size >= kRedirectFrom) {
      bucket = BucketOf(size + (k < 2 ? 2 : -2));
      if (bucket == kNoSize && k == 2) bucket = BucketOf(size + 2);
    }
    row[static_cast<size_t>(k)] = {static_cast<uint8_t>(bucket),
                                   static_cast<uint8_t>(kWeights[static_cast<size_t>(k)])};
  }
  return row;
}

// Built at compile time; the row for count c is at c - kFirstCount, so callers must check the
// range first.
constexpr auto kVoteTable = [] {
  std::array<VoteRow, kLastCount - kFirstCount + 1> table{};
  for (int c = kFirstCount; c <= kLastCount; ++c) table[static_cast<size_t>(c - kFirstCount)] = VotesFor(c);
  return table;
}();

// Sums over the row because redirected votes can put the same bucket in it more than once. Used by
// the checks below, which pin the table down.
constexpr int Weight(const VoteRow& row, int bucket) {
  int sum = 0;
  for (const Vote v : row) sum += v.bucket == bucket ? v.weight : 0;
  return sum;
}
static_assert(Weight(kVoteTable[4 - kFirstCount], 0) == 3 && Weight(kVoteTable[4 - kFirstCount], 1) == 10 &&
              Weight(kVoteTable[4 - kFirstCount], 2) == 2 && Weight(kVoteTable[4 - kFirstCount], 3) == 1);
static_assert(Weight(kVoteTable[10 - kFirstCount], 7) == 10 && Weight(kVoteTable[10 - kFirstCount], 5) == 1);
static_assert(Weight(kVoteTable[32 - kFirstCount], 0) == 2 && Weight(kVoteTable[32 - kFirstCount], 17) == 14);
static_assert(Weight(kVoteTable[56 - kFirstCount], 0) == 16 && Weight(kVoteTable[57 - kFirstCount], 0) == 16);

struct RectVote {
  int rowsBucket;
  int colsBucket;
  int rows;
  int cols;
};
// Each entry names its sizes twice, as buckets and as modules; the two must agree with
// kBucketSizes. Bucket 1, size 8, is scored only through these entries.
inline constexpr std::array<RectVote, 6> kRectVotes = {{
    {1, 6, 8, 18},
    {1, 11, 8, 32},
    {3, 10, 12, 26},
    {3, 12, 12, 36},
    {5, 12, 16, 36},
    {5, 15, 16, 48},
}};
inline constexpr uint32_t kRectangularAllowed = 1U << 2;

inline constexpr int kSpacingLines = 16;
inline constexpr int kSpacingDepth = 8;   // pixels into the symbol
inline constexpr int kSpacingMargin = 4;  // pixels beyond each end of the side
inline constexpr int kSamplesPerPixel = 4;
inline constexpr int kMaxSpacingSamples = 4096;
inline constexpr int kHistogramBins = 1024;
inline constexpr int kSpacingMaxEntries = 81;

inline constexpr int kMaxRefinePoints = 74;

bool RectangularAllowed(const IntgDmContext& ctx) {
  return (static_cast<uint32_t>(ctx.decodeContext->params->dataMatrixOptions) & kRectangularAllowed) != 0;
}

// Turns the samples of an inverted symbol over, so that the code after it can take low values as
// dark in either case.
void Polarise(const IntgDmContext& ctx, std::span<int32_t> s, int32_t base) {
  if (ctx.inverted != 0) IntgArrayNegateFrom(s.data(), static_cast<int>(s.size()), base);
}

}  // namespace

std::optional<IntgDmSpacing> IntgDmTimingSpacing(IntgDmContext& ctx, IntgPoint s0, IntgPoint s1, IntgPoint s2,
                                                 IntgPoint s3) {
  IntgDmBuffers& work = IntgDmWork();
  const IntgPoint side = IntgPointSub(s1, s0);
  const double length = std::hypot(static_cast<double>(side.x), static_cast<double>(side.y));
  // A side shorter than one pixel has no usable direction, and the division by length is avoided.
  if (length < kIntgFixedOne) return std::nullopt;
  const IntgPoint unit = ScaledTo(side, kIntgFixedOne);
  const IntgPoint midFar = {(s2.x + s3.x) / 2, (s2.y + s3.y) / 2};
  const IntgPoint midNear = {(s0.x + s1.x) / 2, (s0.y + s1.y) / 2};
  IntgPoint inward = Perpendicular(unit);
  // Perpendicular may point either way; the far side of the quad decides which way is into the
  // symbol.
  if (Dot(inward, IntgPointSub(midFar, midNear)) < 0) inward = {-inward.x, -inward.y};
  // 8 pixels over 16 lines make each line lie half a pixel deeper than the one before.
  const IntgPoint down = ScaledTo(inward, double{kIntgFixedOne} * kSpacingDepth / kSpacingLines);
  const IntgPoint a0 = IntgPointAxpy(-kSpacingMargin, unit, s0);
  const IntgPoint b0 = IntgPointAxpy(kSpacingMargin, unit, s1);
  const int n = std::min(static_cast<int>((length / kIntgFixedOne + 2 * kSpacingMargin) * kSamplesPerPixel),
                         std::min(kMaxSpacingSamples, work.samplingLength));
  if (n < 16) return std::nullopt;
  const IntgPoint step = {static_cast<int32_t>((int64_t{b0.x} - a0.x) / n),
                          static_cast<int32_t>((int64_t{b0.y} - a0.y) / n)};

  // The histogram counts distances in samples and is kept from line to line, so the evidence grows
  // until it is clear enough.
  std::array<int32_t, kHistogramBins> histogram{};
  int entries = 0;
  int32_t* s = work.sampling[0].data();
  int32_t* lower = work.sampling[1].data();
  int32_t* upper = work.sampling[2].data();
  std::array<int32_t, kMaxSpacingSamples + 1> edges;  // written before it is read
  for (int line = 0; line < kSpacingLines; ++line) {
    const IntgPoint from = IntgPointAxpy(line, down, a0);
    IntgSampleLine(ctx.decodeContext->image, from, step, std::span(s, static_cast<size_t>(n)));
    IntgProfileEnvelopes(s, n, lower, upper, 8, 10);
    const int count = IntgProfileToEdges(edges.data(), s, n, lower, upper, 2, 0);
    // A line with few edges is more likely to have missed the timing pattern, so it adds nothing.
    if (count - 3 > 8) {
      // Edge k and edge k + 2 have the same direction, so their distance covers one dark and one
      // light module. It stays the same when print gain makes the dark ones wider and the light
      // ones narrower.
      for (int k = 1; k + 2 <= count - 2; ++k) {
        const int d = std::min(std::abs(edges[static_cast<size_t>(k + 2)]) - std::abs(edges[static_cast<size_t>(k)]),
                               kHistogramBins - 1);
        if (d > 0) {
          ++histogram[static_cast<size_t>(d)];
          ++entries;
        }
      }
    }
    // One line alone does not decide; the vote starts with the second.
    if (line == 0 || entries == 0) continue;
    int q = 0;
    for (int seen = 0; q < kHistogramBins; ++q) {
      seen += histogram[static_cast<size_t>(q)];
      // q becomes the smallest distance that has a third of all entries at or below it. Since
      // entries is above 0, the loop ends inside the histogram.
      if (3 * seen >= entries) break;
    }
    int64_t weighted = 0;
    int held = 0;
    // The window reaches from 4/5 to 5/4 of q: for q = 40 it is 32 to 50.
    for (int b = 4 * q / 5; b <= std::min(5 * q / 4, kHistogramBins - 1); ++b) {
      weighted += int64_t{b} * histogram[static_cast<size_t>(b)];
      held += histogram[static_cast<size_t>(b)];
    }
    // More than half of all distances must lie in the window. A mean of 40 samples is 10 pixels
    // for two modules, so a module is 5 pixels and a side of 80 pixels has 16 modules.
    if (2 * held > entries && held > 0) {
      const double period = static_cast<double>(weighted) / held / kSamplesPerPixel;  // pixels, two modules
      const double module = period / 2;
      IntgDmSpacing spacing;
      spacing.moduleStep = ScaledTo(unit, module * kIntgFixedOne);
      spacing.modules = static_cast<int32_t>(std::lround(length / kIntgFixedOne / module));
      return spacing;
    }
    // Plenty of distances without agreement mean there is no regular pattern here, so the deeper
    // lines are not tried.
    if (entries >= kSpacingMaxEntries) return std::nullopt;
  }
  return std::nullopt;
}

int IntgDmCountCrossings(IntgDmContext& ctx, IntgPoint a, IntgPoint b, int32_t moduleScale) {
  IntgDmBuffers& work = IntgDmWork();
  const IntgPoint d = IntgPointSub(b, a);
  const double length = std::hypot(static_cast<double>(d.x), static_cast<double>(d.y)) / kIntgFixedOne;
  // Larger modules are sampled more coarsely: a scale below 16384 keeps two samples per pixel,
  // from 16384 the number is halved, from 32768 it is quartered.
  const int shift = static_cast<int>(std::bit_width(static_cast<uint32_t>(std::max(moduleScale, 0) / 16384)));
  const int n = static_cast<int>(length * 2) >> shift;
  const int filterStep = work.fineStep ? 8 : 2;
  // The line must be long enough to count on and must fit the buffers, including filterStep extra
  // samples at each end. This also keeps n from being 0 in the division below.
  if (n < (work.fineStep ? 20 : 8) || n + 2 * filterStep + 1 > work.samplingLength - 3) return 0;
  int32_t* s = work.sampling[0].data();
  int32_t* f = work.sampling[1].data();
  int32_t* mean = work.sampling[2].data();
  const int total = n + 2 * filterStep;
  const IntgPoint step = {d.x / n, d.y / n};
  // Sampling begins filterStep before a, so that the second difference has neighbours on both
  // sides from its first value on.
  IntgSampleLine(ctx.decodeContext->image, IntgPointAxpy(-filterStep, step, a), step,
                 std::span(s, static_cast<size_t>(total)));
  IntgSecondDifference(s, f, work.fineStep ? 3 : 4, filterStep, n);
  // The running mean over 16 values about each sample, shortened at the ends.
  constexpr int kWindow = 16;
  // These are prefix sums: mean[j] is the sum of the first j filtered values, so the sum over any
  // window is one subtraction.
  mean[0] = 0;
  for (int j = 0; j < n; ++j) mean[j + 1] = mean[j] + f[j];
  int rises = 0;
  // Starting as above means that a line which begins over its mean does not count as a rise; a dip
  // has to come first.
  bool above = true;
  for (int j = 0; j < n; ++j) {
    const int lo = std::max(0, j - kWindow / 2);
    const int hi = std::min(n, j + kWindow / 2);
    // Compares the value with the window's mean without dividing: both sides are multiplied by the
    // window's length, which is shorter at the ends.
    const bool now = int64_t{f[j]} * (hi - lo) > int64_t{mean[hi]} - mean[lo];
    if (now && !above) ++rises;
    above = now;
  }
  return rises;
}

int IntgDmSizeHypotheses(IntgDmContext& ctx, std::span<IntgDmHypothesis, kIntgDmMaxHypotheses> out) {
  IntgDmQuad& quad = *ctx.quad;
  const auto& p = quad.corners;
  std::array<int, 26> top{};
  std::array<int, 26> right{};
  // Starting at 1 keeps the products above 0, so a size that one side never voted for is weakened
  // but not ruled out.
  top.fill(1);
  right.fill(1);
  const auto vote = [&](std::array<int, 26>& buckets, IntgPoint from, IntgPoint to, IntgPoint along, IntgPoint across) {
    // The line is one module longer at both ends, so that it starts and ends outside the symbol.
    const IntgPoint a = IntgPointSub(from, along);
    const IntgPoint b = IntgPointAdd(to, along);
    const int32_t scale = LengthOf(along);
    for (int k = 1; k <= 5; ++k) {
      // The five lines lie 1/8 to 5/8 of a module inside the side, so some of them should run
      // through the timing pattern even if the side is slightly off.
      const IntgPoint in = {across.x * k / 8, across.y * k / 8};
      const int c = IntgDmCountCrossings(ctx, IntgPointSub(a, in), IntgPointSub(b, in), scale);
      if (c < kFirstCount || c > kLastCount) {
        // 16 is the full weight of a table row, 1 + 2 + 10 + 2 + 1, so a useless line counts as
        // much as a good one, but for no size.
        buckets[kNoSize] += 16;
        continue;
      }
      for (const Vote v : kVoteTable[static_cast<size_t>(c - kFirstCount)]) buckets[v.bucket] += v.weight;
    }
  };
  vote(top, p[kP1], p[kP2], quad.moduleStepTop, quad.moduleStepRight);
  vote(right, p[kP3], p[kP2], quad.moduleStepRight, quad.moduleStepTop);

  struct Scored {
    IntgDmHypothesis h;
    bool taken = false;
  };
  std::array<Scored, 24 + kRectVotes.size()> scores{};
  int count = 0;
  int64_t total = int64_t{right[0]} * top[0];
  // Squares are scored from bucket 2 on, so size 8 is no square candidate. A square takes the same
  // bucket from both sides, and a rectangle takes its rows from the right side and its columns
  // from the top.
  for (int b = 2; b < 26; ++b) {
    const int size = kBucketSizes[static_cast<size_t>(b)];
    scores[static_cast<size_t>(count++)] = {{size, size, top[static_cast<size_t>(b)] * right[static_cast<size_t>(b)]}};
  }
  if (RectangularAllowed(ctx)) {
    for (const RectVote& r : kRectVotes) {
      scores[static_cast<size_t>(count++)] = {
          {r.rows, r.cols, right[static_cast<size_t>(r.rowsBucket)] * top[static_cast<size_t>(r.colsBucket)]}};
    }
  }
  for (int i = 0; i < count; ++i) total += scores[static_cast<size_t>(i)].h.score;
  // If all ten lines count 10, size 20 scores 51 * 51 = 2601. Without rectangles the total is 2935
  // and the threshold 366. After the first pick it drops to 183, and sizes 18 and 22 with 11 * 11
  // = 121 are left out.
  int64_t threshold = total / 8;
  int found = 0;
  while (found < kIntgDmMaxHypotheses) {
    Scored* best = nullptr;
    for (int i = 0; i < count; ++i) {
      Scored& s = scores[static_cast<size_t>(i)];
      // On equal scores the earlier entry wins, so squares go before rectangles and smaller
      // squares before larger ones.
      if (!s.taken && (best == nullptr || s.h.score > best->h.score)) best = &s;
    }
    if (best == nullptr || best->h.score <= threshold) break;
    best->taken = true;
    out[static_cast<size_t>(found++)] = best->h;
    if (found == 1) threshold /= 2;
  }
  return found;
}

// Lays the side anew through the outer edges of its dark timing modules. quad.lines is replaced
// only when the fit succeeds; on false it stays as it was.
bool IntgDmRefineTimingLine(IntgDmContext& ctx, int side, int modules) {
  IntgDmQuad& quad = *ctx.quad;
  if (modules < 2) return false;
  const IntgLineF line = quad.lines[static_cast<size_t>(side)];
  const IntgPoint from = IntgPointFromFloat(line.start);
  const IntgPoint to = IntgPointFromFloat(line.end);
  const IntgPoint module = {(to.x - from.x) / modules, (to.y - from.y) / modules};
  // Inwards by one module length, so the fractions of it below are fractions of a module.
  const IntgPoint inward = ScaledTo(InwardNormal(quad, side), LengthOf(module));
  const int n = 4 * modules;
  std::array<int32_t, 4 * kIntgDmMaxLines> s{};
  if (n > static_cast<int>(s.size())) return false;
  const IntgPoint step = {module.x / 4, module.y / 4};
  // The samples run a quarter of a module inside the line, four to a module, to stay on the timing
  // pattern even when the line is a little too far out.
  const IntgPoint start = IntgPointAdd(from, {inward.x / 4, inward.y / 4});
  IntgSampleLineBicubic(ctx.decodeContext->image, start, step, std::span(s).first(static_cast<size_t>(n)));
  Polarise(ctx, std::span(s).first(static_cast<size_t>(n)), ctx.inversionBase);

  std::array<int32_t, kMaxRefinePoints + 1> xs{};
  std::array<int32_t, kMaxRefinePoints + 1> ys{};
  int points = 0;
  std::array<int32_t, 4> light{};
  std::array<int32_t, 4> dark{};
  int lights = 0;
  int darks = 0;
  // The arrays are rings holding the last four extremes, so the mean follows changes in brightness
  // along the side. Before four have been seen, only those present are used.
  const auto mean = [](const std::array<int32_t, 4>& v, int count) {
    const int used = std::min(count, 4);
    int64_t sum = 0;
    for (int i = 0; i < used; ++i) sum += v[static_cast<size_t>(i)];
    return static_cast<int32_t>(sum / std::max(used, 1));
  };
  const IntgPoint probeStep = {inward.x / 16, inward.y / 16};
  for (int i = 1; i + 1 < n; ++i) {
    const int32_t v = s[static_cast<size_t>(i)];
    if (v > s[static_cast<size_t>(i - 1)] && v >= s[static_cast<size_t>(i + 1)]) {
      light[static_cast<size_t>(lights++ % 4)] = v;
    } else if (v < s[static_cast<size_t>(i - 1)] && v <= s[static_cast<size_t>(i + 1)]) {
      dark[static_cast<size_t>(darks++ % 4)] = v;
      // Without a light module before it there is no threshold for the dark one yet.
      if (lights == 0) continue;
      const int32_t middle = (mean(light, lights) + mean(dark, darks)) / 2;
      const IntgPoint at = IntgPointAxpy(i, step, from);
      // The probe crosses the side at the dark module, from a quarter of a module outside to 11/16
      // inside, in sixteenths. Its base point lies on the line itself, not on the sampled line
      // further in.
      const IntgPoint probeFrom = IntgPointSub(at, {inward.x / 4, inward.y / 4});
      std::array<int32_t, 16> probe{};
      IntgSampleLineBicubic(ctx.decodeContext->image, probeFrom, probeStep, probe);
      Polarise(ctx, probe, ctx.inversionBase);
      for (int k = 1; k < 16; ++k) {
        // The first sample darker than the middle marks the outer edge; a probe that finds none
        // adds no point.
        if (probe[static_cast<size_t>(k)] < middle) {
          // More dark modules than a side can give here mean noise, so the refinement is dropped,
          // which also keeps the arrays from overflowing.
          if (points == kMaxRefinePoints) return false;
          const IntgPoint edge = IntgPointAxpy(k, probeStep, probeFrom);
          xs[static_cast<size_t>(points)] = edge.x;
          ys[static_cast<size_t>(points)] = edge.y;
          ++points;
          break;
        }
      }
    }
  }
  // Two points would fit any line exactly, so at least three are asked for.
  if (points < 3) return false;
  const auto fit = IntgFitSegment(xs.data(), ys.data(), points);
  if (!fit) return false;
  quad.lines[static_cast<size_t>(side)] = *fit;
  return true;
}

}  // namespace kestro
