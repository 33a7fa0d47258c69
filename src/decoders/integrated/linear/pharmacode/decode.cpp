/*
 * Reads a symbol of narrow and wide bars from the scan segment in the context and reports its
 * value. IntgDecodeX1 places one line across the symbol, tests it, then moves it along the bars
 * for up to ten rows and lets their values vote. Each line takes the same path: samples, filtered
 * profile, a threshold per entry, light runs, and from the runs a value. The steps share one
 * static state whose buffers hold just the latest line, so what a row must keep is copied out
 * before the next row is read.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/image/swath.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/pharmacode/pharmacode.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kModifier = '1';
constexpr int kRegionWindow = 12;
constexpr int kMostTestedBars = 8;

// Sampling: five samples a module, taken as the tested bars' mean width; the line starts 16 modules out.
constexpr int kSamplesPerModule = 5;
constexpr int kLeadSamples = 80;
constexpr int kBaseSamples = 460;
// Five modules: enough for a wide bar of three and a space of two, the proportions the module
// estimate below assumes.
constexpr int kSamplesPerFurtherBar = 25;
constexpr float kFrameMargin = 9.0f;  // pixels a line end may lie outside the image
constexpr int kFilterMargin = 5;      // samples at each end that the second difference does not reach

// Thresholds: a window's maximum against the profile's minimum, taken over its middle.
constexpr int kWindow = 75;
constexpr int kWindowSamples = 37;  // every second sample of the window
constexpr int kMostBaseStart = 80;

// Quiet zones.
constexpr int kQuietRun = 29;        // exclusive, in samples
constexpr int kLatestNoiseEnd = 79;  // a light run ending beyond this before the quiet zone ends the search
constexpr int kQuietModules = 6;

// Rows.
constexpr int kRows = 10;
constexpr int kLeastRowSpan = 5;
// Equal to the least row span, so a symbol with only five rows needs all five to read and agree,
// while one with ten needs half.
constexpr int kLeastVotes = 5;
constexpr float kQuadStretch = 0.1f;

// One static state serves every decode, so decodes must neither nest nor run at the same time. It
// also keeps the values of the last decode: IntgDecodeX1 sets the context, the line and the
// tracker anew before it uses them.
IntgX1State& Work() {
  static IntgX1State work;  // about 17 KB
  return work;
}

IntgX1Limits Limits() {
  const IntgSettings& settings = IntgEngineSettings();
  return {settings[IntgSetting::X1MinBars], settings[IntgSetting::X1MaxBars], settings[IntgSetting::X1MinValue],
          settings[IntgSetting::X1MaxValue], settings.On(IntgSetting::X1ReverseReading)};
}

// ---- One line ----

void SampleLine(IntgX1State& s) {
  const ImageDescriptor& image = IntgGetImageDescriptor();
  const std::span<int32_t> raw = std::span(s.raw).first(static_cast<size_t>(s.samples));
  // Either the engine setting or the state's own flag is enough to choose the plain single line;
  // otherwise parallel lines, parallelOffset apart, are accumulated into the same buffer.
  if (!IntgEngineSettings().On(IntgSetting::TrackerSingleLine) && !s.singleLine) {
    IntgAddParallelProfile(image, s.parallelOffset, false, s.start, s.step, raw);
  } else {
    IntgSampleLineF(image, s.start, s.step, raw);
  }
  // The second difference a module apart, with the gain of a tracker of this module size.
  const int gain = static_cast<int>(kSamplesPerModule * TrackLength(s.step)) + 4;
  // The filter loses five samples at each end, so 460 samples give 450 profile entries and entry j
  // describes sample j + 5. Everything that indexes the profile uses this shorter length.
  IntgSecondDifference(s.raw.data(), s.profile.data(), gain, kSamplesPerModule, s.samples - 2 * kFilterMargin);
}

int ProfileLength(const IntgX1State& s) { return s.samples - 2 * kFilterMargin; }

// A threshold per sample: halfway (or two thirds of the way) from the profile's minimum to the maximum of the window
// around the sample, interpolated between window centres.
void LocalThresholds(IntgX1State& s) {
  const int n = ProfileLength(s);
  // The minimum is taken over the middle of the line, which keeps whatever lies beyond the quiet
  // zones out of it. With 460 samples k0 is 80 and every second entry from 80 to 378 is looked at.
  const int k0 = std::min(s.samples / 4, kMostBaseStart);
  const int baseCount = std::max((s.samples - 2 * k0) / 2, 1);
  int32_t base = INT32_MAX;
  for (int i = 0; i < baseCount && k0 + 2 * i < n; ++i)
    base = std::min(base, s.profile[static_cast<size_t>(k0 + 2 * i)]);
  const bool twoThirds = IntgEngineSettings().On(IntgSetting::X1ThresholdRule);
  const int windows = (n + kWindow - 1) / kWindow;
  std::array<int32_t, kIntgX1MaxSamples / kWindow + 2> levels{};
  std::array<int32_t, kIntgX1MaxSamples / kWindow + 2> centres{};
  for (int w = 0; w < windows; ++w) {
    // The last window is pushed back to end at the profile's end instead of being cut short. With
    // n = 400 there are six windows, the last starting at 325 and not 375, so its centre is 362.
    // Centres still rise strictly, which keeps the span divided by below from being zero.
    const int first = w == windows - 1 ? std::max(n - kWindow, 0) : w * kWindow;
    int32_t top = INT32_MIN;
    for (int i = 0; i < kWindowSamples && first + 2 * i < n; ++i) {
      top = std::max(top, s.profile[static_cast<size_t>(first + 2 * i)]);
    }
    // With a minimum of 300 and a window maximum of 900 the level is 600, or 700 under the
    // two-thirds rule. The sums are 64-bit because doubling a large maximum could overflow 32
    // bits.
    const int64_t level =
        twoThirds ? (2 * static_cast<int64_t>(top) + base) / 3 : (static_cast<int64_t>(top) + base) / 2;
    levels[static_cast<size_t>(w)] = static_cast<int32_t>(level);
    centres[static_cast<size_t>(w)] = first + kWindowSamples;
  }
  int w = 0;
  for (int i = 0; i < n; ++i) {
    while (w + 1 < windows && i >= centres[static_cast<size_t>(w + 1)]) ++w;
    // Entries before the first centre and after the last one take that window's level unchanged;
    // only those between two centres are interpolated.
    int32_t t = levels[static_cast<size_t>(w)];
    if (w + 1 < windows && i > centres[static_cast<size_t>(w)]) {
      // 16.16 between the two centres.
      const int64_t span = centres[static_cast<size_t>(w + 1)] - centres[static_cast<size_t>(w)];
      const int64_t f = ((static_cast<int64_t>(i - centres[static_cast<size_t>(w)])) << 16) / span;
      const int64_t d = static_cast<int64_t>(levels[static_cast<size_t>(w + 1)]) - t;
      t = static_cast<int32_t>(t + ((d * f) >> 16));
    }
    s.thresholds[static_cast<size_t>(i)] = t;
  }
}

// Splits the profile into maximal runs at or above the threshold. The dark stretches between
// neighbouring runs are the bars, so they are not stored.
void LightRuns(IntgX1State& s) {
  const int n = ProfileLength(s);
  s.runCount = 0;
  int start = -1;
  // Goes one past the last entry, which counts as dark, so that a run reaching the end of the
  // profile is closed too. The trailing quiet zone is often such a run.
  for (int i = 0; i <= n; ++i) {
    const bool light = i < n && s.profile[static_cast<size_t>(i)] >= s.thresholds[static_cast<size_t>(i)];
    if (light && start < 0) start = i;
    if (!light && start >= 0) {
      if (s.runCount < static_cast<int>(s.runs.size())) s.runs[static_cast<size_t>(s.runCount++)] = {start, i};
      start = -1;
    }
  }
}

// The mean of sorted[from..to] in 1/256.
int32_t Mean256(std::span<const int32_t> sorted, size_t from, size_t to) {
  // Needs from <= to, since the count is the divisor. Widths of 5 and 6 give 256 * 11 / 2 = 1408,
  // that is 5.5 samples.
  int64_t sum = 0;
  for (size_t i = from; i <= to; ++i) sum += sorted[i];
  return static_cast<int32_t>(256 * sum / static_cast<int64_t>(to - from + 1));
}

}  // namespace

// Works on the runs and limits alone and touches no state. Every doubt about the line ends in
// nullopt, so a result means that all the width, quiet zone and value tests were passed.
std::optional<IntgX1LineRead> IntgX1ReadRuns(std::span<const IntgX1Run> runs, const IntgX1Limits& limits) {
  IntgX1LineRead r;
  int lead = -1;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Length is tested before position: a long run is the quiet zone wherever it ends, while a
    // short one is tolerated as noise only if it ends by entry 79.
    if (runs[i].Length() > kQuietRun) {
      lead = static_cast<int>(i);
      break;
    }
    if (runs[i].end > kLatestNoiseEnd) return std::nullopt;
  }
  if (lead < 0) return std::nullopt;
  int trail = -1;
  for (size_t i = static_cast<size_t>(lead) + 1; i < runs.size(); ++i) {
    // The first long run after the leading one closes the symbol, so no space inside it can be
    // longer than 29 samples.
    if (runs[i].Length() > kQuietRun) {
      trail = static_cast<int>(i);
      break;
    }
  }
  if (trail < 0) return std::nullopt;
  r.leadingQuiet = lead;
  r.trailingQuiet = trail;
  // Bars lie between neighbouring runs. With lead 1 and trail 5, runs 2 to 4 are three spaces and
  // the gaps around them are four bars.
  r.bars = trail - lead;
  if (r.bars < limits.minBars || r.bars > limits.maxBars || r.bars < 2) return std::nullopt;  // spaces to judge by

  std::array<int32_t, kIntgX1MaxSamples / 2> spaces{};
  std::array<int32_t, kIntgX1MaxSamples / 2> bars{};
  const auto spaceCount = static_cast<size_t>(r.bars - 1);
  const auto barCount = static_cast<size_t>(r.bars);
  for (size_t k = 0; k < spaceCount; ++k) spaces[k] = runs[static_cast<size_t>(lead) + 1 + k].Length();
  for (size_t k = 0; k < barCount; ++k) {
    // A bar reaches from the end of one light run to the start of the next. This array stays in
    // line order because the value depends on it; the sorting is done on a copy.
    bars[k] = runs[static_cast<size_t>(lead) + 1 + k].start - runs[static_cast<size_t>(lead) + k].end;
  }
  const std::span<int32_t> sortedSpaces = std::span(spaces).first(spaceCount);
  std::array<int32_t, kIntgX1MaxSamples / 2> sortedBarStore = bars;
  const std::span<int32_t> sortedBars = std::span(sortedBarStore).first(barCount);
  std::ranges::sort(sortedSpaces);
  std::ranges::sort(sortedBars);
  if (sortedSpaces.back() > 2 * sortedSpaces.front()) return std::nullopt;
  r.meanSpace = Mean256(sortedSpaces, 0, spaceCount - 1);

  const int32_t narrowest = sortedBars.front(), widest = sortedBars.back();
  if (widest > 4 * narrowest) return std::nullopt;
  // A ratio of two or more means both widths are present. The sorted widths are split at their
  // largest step, the lower one on a tie.
  if (widest >= 2 * narrowest) {
    size_t j = 0;
    for (size_t i = 1; i + 1 < barCount; ++i) {
      if (sortedBars[i + 1] - sortedBars[i] > sortedBars[j + 1] - sortedBars[j]) j = i;
    }
    const int32_t gap = sortedBars[j + 1] - sortedBars[j];
    const int32_t spreads = (sortedBars[j] - narrowest) + (widest - sortedBars[j + 1]);
    // The step between the groups must exceed the spread inside both together, and the narrowest
    // wide bar must be at least 1.75 times the widest narrow one. For 5, 6, 15, 16 the step is 9
    // against spreads of 2, and 60 >= 42, so the split holds.
    if (gap - spreads < 1 || 4 * sortedBars[j + 1] < 7 * sortedBars[j]) return std::nullopt;
    r.meanNarrow = Mean256(sortedBars, 0, j);
    r.meanWide = Mean256(sortedBars, j + 1, barCount - 1);
    // Half the sum of the two neighbours in 1/256 sample: 128 * (6 + 15) = 2688, or 10.5 samples.
    r.threshold = 128 * (sortedBars[j] + sortedBars[j + 1]);
  } else {
    // One width: wide or narrow against the spaces.
    r.threshold = static_cast<int32_t>(static_cast<int64_t>(r.meanSpace) * 4 / 5);
    // With a single width the spaces are the only scale. Spaces of 10 samples put the threshold at
    // 8: bars of 14 to 16 are all wide, bars of 5 or 6 all narrow, and bars of 7 to 9 straddle it
    // and are refused.
    if (r.threshold >= 256 * narrowest && r.threshold <= 256 * widest) return std::nullopt;
    const int32_t mean = Mean256(sortedBars, 0, barCount - 1);
    if (256 * narrowest > r.threshold) {
      r.meanWide = mean;
    } else {
      r.meanNarrow = mean;
    }
  }

  int32_t module = 0;  // 1/256 sample
  // A mean of zero marks a width that did not occur. Each mean is divided by its modules (two for
  // a space, one for a narrow bar, three for a wide one) and the estimates are averaged, hence 6,
  // 3 and 9 when there are three of them.
  if (r.meanNarrow == 0) {
    module = r.meanSpace / 4 + r.meanWide / 6;
  } else if (r.meanWide == 0) {
    module = r.meanSpace / 4 + r.meanNarrow / 2;
  } else {
    module = r.meanSpace / 6 + r.meanNarrow / 3 + r.meanWide / 9;
  }
  // Rounded to whole samples. A module of exactly five samples, 1280, gives 7808 >> 8 = 30, so
  // this test tightens the fixed run length above when the modules are larger.
  const int32_t leastQuiet = (kQuietModules * module + 128) >> 8;
  if (runs[static_cast<size_t>(lead)].Length() < leastQuiet || runs[static_cast<size_t>(trail)].Length() < leastQuiet) {
    return std::nullopt;
  }

  // With 62 wide bars the value is 2 * (2^62 - 1) = 2^63 - 2, which still fits; one more bar could
  // overflow.
  constexpr int kMostBars = 62;  // the value in 64 bits
  if (r.bars > kMostBars) return std::nullopt;
  int64_t value = 0;
  for (size_t k = 0; k < barCount; ++k) {
    const int32_t width = bars[limits.fromLast ? barCount - 1 - k : k];
    // Narrow, narrow, wide gives 1 + 2 + 8 = 11. Weighted from the last bar the same line gives 2
    // + 2 + 4 = 8, so the reading direction changes the value and not just the order.
    value += (256 * width < r.threshold ? 1 : 2) * (int64_t{1} << k);
  }
  if (value < limits.minValue || value > limits.maxValue) return std::nullopt;
  r.value = value;
  return r;
}

// The three steps must run in this order, each on the buffers the one before has filled. On
// failure read keeps the previous line's result, so it may be used only after true.
bool IntgX1ReadLine(IntgX1State& s) {
  SampleLine(s);
  LocalThresholds(s);
  LightRuns(s);
  const auto read = IntgX1ReadRuns(std::span(s.runs).first(static_cast<size_t>(s.runCount)), Limits());
  if (!read) return false;
  s.read = *read;
  return true;
}

void IntgX1ClipPoint(IntgX1State& s, IntgPointF& point, int axis, float bound) {
  const float coordinate = axis == 0 ? point.x : point.y;
  const float component = axis == 0 ? s.step.x : s.step.y;
  const float steps = (coordinate - bound) / component;
  // Written as a negated comparison so that NaN is caught as well: a line parallel to the bound
  // has a zero component, and the division then gives infinity or NaN, which must not be converted
  // to int.
  if (!(std::abs(steps) < static_cast<float>(kIntgX1MaxSamples))) {
    s.samples = 0;  // the bound lies beyond any line this decoder samples: nothing is left of it
    return;
  }
  // Truncation can leave the point up to one step outside the bound. For x = -20, a step of 1.5
  // and bound 0, k is -13: the point moves to -0.5 and 13 samples are taken off.
  const auto k = static_cast<int>(steps);
  point = TrackPointDifference(point, TrackPointScaled(s.step, static_cast<float>(k)));
  s.samples -= std::abs(k);
}

namespace {

// ---- The symbol ----

// Holds both ends of the line within the image, and its count within what the buffers take.
bool PlaceLine(IntgX1State& s, const IntgLineF& scan, int b) {
  const int maxBars = IntgEngineSettings()[IntgSetting::X1MaxBars];
  // The scan spans b bars and b - 1 spaces at two modules each, 4b - 2 modules in all. For b = 2
  // that is six modules, so the segment is divided into 30 steps.
  s.step = TrackPointScaled(TrackPointDifference(scan.end, scan.start),
                            1.0f / static_cast<float>((4 * b - 2) * kSamplesPerModule));
  s.start = TrackPointDifference(scan.start, TrackPointScaled(s.step, kLeadSamples));
  const int64_t samples = int64_t{kSamplesPerFurtherBar} * (maxBars - b) + kBaseSamples;
  if (samples < kIntgX1MinSamples || samples > kIntgX1MaxSamples) return false;
  s.samples = static_cast<int>(samples);
  IntgPointF end = TrackPointSum(s.start, TrackPointScaled(s.step, static_cast<float>(s.samples)));
  const ImageDescriptor& image = IntgGetImageDescriptor();
  const auto hold = [&](IntgPointF& p) {
    if (p.x < static_cast<float>(image.xMin) - kFrameMargin) IntgX1ClipPoint(s, p, 0, static_cast<float>(image.xMin));
    if (p.x > static_cast<float>(image.xMax) + kFrameMargin) IntgX1ClipPoint(s, p, 0, static_cast<float>(image.xMax));
    if (!image.checkRows) return;
    if (p.y < static_cast<float>(image.yMin) - kFrameMargin) IntgX1ClipPoint(s, p, 1, static_cast<float>(image.yMin));
    if (p.y > static_cast<float>(image.yMax) + kFrameMargin) IntgX1ClipPoint(s, p, 1, static_cast<float>(image.yMax));
  };
  hold(s.start);
  // Clipping the end matters only for the count it takes off; the clipped point itself is dropped.
  // A count set to zero by either end fails the test below.
  hold(end);
  if (s.samples < kIntgX1MinSamples || s.samples > kIntgX1MaxSamples) return false;
  s.parallelOffset = static_cast<int>(kSamplesPerModule * TrackLength(s.step)) + 3;
  return true;
}

IntgLineF Side(const CandidateQuad& q, int a, int b) {
  return {{static_cast<float>(q[a].x), static_cast<float>(q[a].y)},
          {static_cast<float>(q[b].x), static_cast<float>(q[b].y)}};
}

// The distinct values in the order first seen; the winner is the value that first reached the highest count.
struct Votes {
  std::array<int64_t, kRows> values{};
  std::array<int, kRows> counts{};
  int distinct = 0;
  int winner = -1;

  // Takes at most kRows distinct values, one call a row. On a tie the earlier leader stays: after
  // 9, 11, 11, 9 the winner is 11, which reached two first.
  void Add(int64_t value) {
    int k = 0;
    while (k < distinct && values[static_cast<size_t>(k)] != value) ++k;
    if (k == distinct) values[static_cast<size_t>(distinct++)] = value;
    const int c = ++counts[static_cast<size_t>(k)];
    if (winner < 0 || c > counts[static_cast<size_t>(winner)]) winner = k;
  }
};

// A row's outcome, copied out of the shared state. The two points are the outer edges of the first
// and last bar in image coordinates, and they mean something only when read is true.
struct RowEnds {
  bool read = false;
  int64_t value = 0;
  IntgPointF first, last;
};

void Report(IntgX1State& s, const RowEnds& row) {
  IntgDecodeContext& ctx = *s.ctx;
  // The corners: each end carried along the bars onto the lines of the quad's first side's ends.
  const IntgLineF bars = Side(ctx.quad, 0, 1);
  const IntgPointF along = TrackLineVector(bars);
  const IntgLineF acrossAt0{bars.start, TrackPointSum(bars.start, s.step)};
  const IntgLineF acrossAt1{bars.end, TrackPointSum(bars.end, s.step)};
  // Filled completely before the quad is written, because the lines are taken from the old quad
  // and a failed intersection must leave it as it was. Corners 0 and 1 belong to the first bar, 2
  // and 3 to the last.
  std::array<IntgPointF, 4> corners{};
  for (int end = 0; end < 2; ++end) {
    const IntgPointF p = end == 0 ? row.first : row.last;
    const IntgLineF bar{p, TrackPointSum(p, along)};
    const auto c0 = IntgIntersectLinesF(bar, acrossAt0);
    const auto c1 = IntgIntersectLinesF(bar, acrossAt1);
    if (!c0 || !c1) return;
    corners[static_cast<size_t>(2 * end)] = *c0;
    corners[static_cast<size_t>(2 * end + 1)] = *c1;
  }
  for (int i = 0; i < 4; ++i) {
    const IntgPointF c = corners[static_cast<size_t>(i)];
    ctx.quad[i] = {static_cast<int32_t>(std::lround(c.x)), static_cast<int32_t>(std::lround(c.y))};
  }
  IntgStretchQuad(ctx, kQuadStretch);

  std::array<uint8_t, 3 + 20> text{']', kLetter, kModifier};
  int length = 3;
  if (row.value > 0) {
    const auto done = std::to_chars(reinterpret_cast<char*>(text.data() + length),
                                    reinterpret_cast<char*>(text.data() + text.size()), row.value);
    length = static_cast<int>(reinterpret_cast<uint8_t*>(done.ptr) - text.data());
  }
  IntgResult result;
  result.letter = kLetter;
  result.modifier = kModifier;
  // Points into the local buffer, so the result must be handed over before this function returns.
  result.data = text.data();
  result.length = length;
  const Point centre = IntgAddFoundRegion(ctx, 0);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  IntgSymbolCornersToResult(ctx, result, IntgEngineSettings().On(IntgSetting::X1ReverseReading) ? 1 : 0);
  result.details = IntgResultDetails({0});
  IntgReportResult(ctx, result);
}

}  // namespace

void IntgDecodeX1(IntgDecodeContext& ctx) {
  if (IntgIsRegionDecoded(ctx, kRegionWindow)) return;
  IntgRefineCorners(ctx, false, 0.0f);
  IntgX1State& s = Work();
  s.ctx = &ctx;
  s.singleLine = false;
  // Must be the same clamp as in IntgScanX1: the registered segment spans exactly this many bars,
  // and the step length is worked out from that.
  const int b = std::clamp(IntgEngineSettings()[IntgSetting::X1MinBars], 1, kMostTestedBars);
  if (!PlaceLine(s, ctx.refined.scan, b)) return;
  // A cheap gate: the line through the scan itself has to read before the row step is set up.
  if (!IntgX1ReadLine(s)) return;

  IntgScanTracker& t = s.tracker;
  t = IntgScanTracker{};
  t.ctx = &ctx;
  t.lattice.maxPerColumn = kRows;
  IntgTrackerInitStep(t);
  const int rows = std::min(t.lattice.rowSpan, kRows);
  if (rows < kLeastRowSpan) return;
  // Onto the quad's first corner, from where the rows step along the bars.
  const IntgLineF line{s.start, TrackPointSum(s.start, s.step)};
  const auto crossing = IntgIntersectLinesF(line, Side(ctx.quad, 0, 1));
  if (!crossing) return;
  const IntgPointF c1{static_cast<float>(ctx.quad[1].x), static_cast<float>(ctx.quad[1].y)};
  s.start = TrackPointSum(s.start, TrackPointDifference(c1, *crossing));

  Votes votes;
  std::array<RowEnds, kRows> ends{};
  for (int row = 0; row < rows; ++row) {
    // Advances before the read, so a row that fails still moves the line on and the later rows
    // keep their places.
    s.start = TrackPointSum(s.start, t.lattice.rowStep.start);
    if (!IntgX1ReadLine(s)) continue;
    RowEnds& e = ends[static_cast<size_t>(row)];
    e.read = true;
    e.value = s.read.value;
    const auto at = [&](int32_t index) {
      // Profile indices lag sample indices by the filter margin; without adding it both ends would
      // lie five samples too early on the line.
      return TrackPointSum(s.start, TrackPointScaled(s.step, static_cast<float>(index + kFilterMargin)));
    };
    e.first = at(s.runs[static_cast<size_t>(s.read.leadingQuiet)].end);
    e.last = at(s.runs[static_cast<size_t>(s.read.trailingQuiet)].start);
    votes.Add(e.value);
  }
  if (votes.winner < 0 || votes.counts[static_cast<size_t>(votes.winner)] < kLeastVotes) return;
  const int64_t winner = votes.values[static_cast<size_t>(votes.winner)];
  // Reports the first row that read the winning value, so the reported corners come from a line
  // that agrees with the reported data.
  for (const RowEnds& e : ends) {
    if (e.read && e.value == winner) {
      Report(s, e);
      return;
    }
  }
}

}  // namespace kestro
