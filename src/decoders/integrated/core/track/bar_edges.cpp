#include "decoders/integrated/core/track/bar_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/context.h"

namespace kestro {
namespace {

// ---- Squaring the segment to the bars ----

constexpr int kLongestSegment = 500;  // pixels straightened
constexpr int kProfileSamples = 1024;
constexpr int32_t kMinContrast = 15;
constexpr int32_t kPoorMatch = -5000;  // a score this low asks for the closer profiles
constexpr int32_t kScoreCeiling = 1024;

using Profile = std::array<int32_t, kProfileSamples>;

// Two profiles parallel to the segment, one on each side of it.
struct ProfilePair {
  IntgPoint firstStart;  // on the positive side
  IntgPoint secondStart;
  IntgPoint step;
  int count = 0;
};

// The derivatives s[j] - s[j + 2] of the two profiles; false when their contrast is too low or too unequal.
bool SampleDerivatives(const ImageDescriptor& image, const ProfilePair& pair, Profile& first, Profile& second) {
  const auto firstSpan = std::span(first).first(static_cast<size_t>(pair.count));
  const auto secondSpan = std::span(second).first(static_cast<size_t>(pair.count));
  IntgSampleLine(image, pair.firstStart, pair.step, firstSpan);
  IntgSampleLine(image, pair.secondStart, pair.step, secondSpan);
  const int n = pair.count - 2;
  for (int j = 0; j < n; ++j) {
    first[j] -= first[j + 2];
    second[j] -= second[j + 2];
  }
  const IntgRange a = IntgArrayMinMax(first.data(), n);
  const IntgRange b = IntgArrayMinMax(second.data(), n);
  const int32_t rangeA = a.max - a.min, rangeB = b.max - b.min;
  return rangeA >= kMinContrast && rangeB >= kMinContrast && rangeA >= (rangeB >> 1) && rangeB >= (rangeA >> 1);
}

// How well the second profile matches the first shifted by k - 2 samples, k = 0 .. 4, both ways round.
std::array<int32_t, 5> ShiftScores(const Profile& first, const Profile& second, int count) {
  std::array<int32_t, 5> score{};
  const int n = count - 6;
  for (int k = 0; k < 5; ++k) {
    score[k] = IntgDotProduct(first.data() + 2, second.data() + k, n) +
               IntgDotProduct(second.data() + 2, first.data() + 4 - k, n);
  }
  return score;
}

// The displacement of the bars from the first profile to the second, in samples.
float BarDisplacement(std::array<int32_t, 5> score) {
  const auto best = [&] { return std::max({score[1], score[2], score[3]}); };
  while (best() > kScoreCeiling) {
    for (int32_t& s : score) s >>= 1;
  }
  int b = 1;
  for (int k = 2; k <= 3; ++k) {
    if (score[k] > score[b]) b = k;
  }
  const int32_t offset = IntgParabolaPeakOffset(score.data() + b);
  return static_cast<float>(((b - 2) * 4096 + offset) >> 6) / 64.0f;
}

IntgPoint Scaled(IntgPoint p, float k) {
  return {SaturatingTrunc(static_cast<double>(p.x) * k), SaturatingTrunc(static_cast<double>(p.y) * k)};
}

// The direction of the bars near the segment, in pixels; nothing when the profiles show too little.
std::optional<IntgPointF> BarDirection(const ImageDescriptor& image, const IntgLine& segment, IntgPoint u, int n) {
  const IntgPoint normal{u.y, -u.x};
  Profile first, second;
  // Half-pixel steps two pixels to either side; closer and at whole pixels when they match poorly.
  ProfilePair pair{IntgPointAdd(IntgPointSub(segment.start, u), IntgPointScale(2, normal)),
                   IntgPointSub(IntgPointSub(segment.start, u), IntgPointScale(2, normal)), IntgPointShr(1, u),
                   2 * n + 5};
  if (!SampleDerivatives(image, pair, first, second)) return std::nullopt;
  std::array<int32_t, 5> score = ShiftScores(first, second, pair.count);
  if (*std::min_element(score.begin(), score.end()) <= kPoorMatch) {
    const IntgPoint back = IntgPointSub(segment.start, IntgPointScale(2, u));
    pair = {IntgPointAdd(back, IntgPointShr(1, normal)), IntgPointSub(back, IntgPointShr(1, normal)), u, n + 5};
    if (!SampleDerivatives(image, pair, first, second)) return std::nullopt;
    score = ShiftScores(first, second, pair.count);
  }
  const float displacement = BarDisplacement(score);
  const IntgPoint bars = IntgPointAdd(IntgPointSub(pair.secondStart, pair.firstStart), Scaled(pair.step, displacement));
  return IntgPointToFloat(bars);
}

// Turns the segment about its middle so that it crosses the bars at right angles.
void SquareToBars(IntgLine& segment, IntgPointF bars) {
  const IntgPointF p0 = IntgPointToFloat(segment.start), p1 = IntgPointToFloat(segment.end);
  const IntgPointF m{0.5f * (p0.x + p1.x), 0.5f * (p0.y + p1.y)};
  const IntgLineF across{m, {m.x - bars.y, m.y + bars.x}};
  const IntgLineF along{p0, {p0.x + bars.x, p0.y + bars.y}};
  const auto start = IntgIntersectLinesF(across, along);
  if (!start) return;
  const IntgPoint middle = IntgPointFromFloat(m);
  segment.start = IntgPointFromFloat(*start);
  segment.end = IntgPointSub(IntgPointScale(2, middle), segment.start);
}

// ---- Tracing the bar ends ----

constexpr int kMostTraceSteps = 96;  // the ramps hold steps + 4 values
constexpr int kRampLength = kMostTraceSteps + 4;
constexpr int kMostIterations = 200;
constexpr int32_t kAdvanceLength2 = 262144;  // (just over 2 pixels)^2, in (1/256 pixel)^2

using Ramp = std::array<int64_t, kRampLength>;

// An edge follower: the trace line runs along the segment, and each iteration moves it along the bars while the
// bars' edge pattern at its two ends still matches the one it started from.
struct BarTrace {
  int direction = 1;
  IntgPoint end0, end1;
  IntgPoint advance0, advance1;
  IntgPoint resultStep;
  IntgLine resultLine;
  int n = 0;                    // samples between the ends
  const Ramp* rampA = nullptr;  // the pattern weighted towards end 0
  const Ramp* rampB = nullptr;  // towards end 1
};

IntgPoint Divided(IntgPoint p, int32_t k) { return {p.x / k, p.y / k}; }

int64_t Correlate(std::span<const int32_t> d, const Ramp& ramp, int offset, int terms) {
  int64_t c = 0;
  for (int j = 0; j < terms; ++j) c += static_cast<int64_t>(d[offset + j]) * ramp[j];
  return c;
}

void Turn(IntgPoint& a, int t) {
  const int32_t ax = a.x;
  a.x = WrapSub(a.x, WrapMul(a.y >> 4, t));
  a.y = WrapAdd(a.y, WrapMul(ax >> 4, t));
}

// Both ends move on along their advance vectors; the vectors' spread keeps the line square to the bars.
void Advance(BarTrace& trace, int iteration) {
  IntgPoint& a0 = trace.advance0;
  IntgPoint& a1 = trace.advance1;
  const int64_t s = static_cast<int64_t>(WrapAdd(a0.x, a1.x) >> 4) * (WrapSub(trace.end1.x, trace.end0.x) >> 4) +
                    static_cast<int64_t>(WrapAdd(a0.y, a1.y) >> 4) * (WrapSub(trace.end1.y, trace.end0.y) >> 4);
  IntgPoint move0 = s > 0 ? IntgPointAdd(a0, IntgPointShr(4, a0)) : IntgPointSub(a0, IntgPointShr(4, a0));
  IntgPoint move1 = s > 0 ? IntgPointSub(a1, IntgPointShr(4, a1)) : IntgPointAdd(a1, IntgPointShr(4, a1));
  const int slow = iteration == 0 ? 2 : (iteration == 1 ? 1 : 0);  // the first moves are short
  move0 = IntgPointShr(slow, move0);
  move1 = IntgPointShr(slow, move1);
  trace.end0 = IntgPointAdd(trace.end0, move0);
  trace.end1 = IntgPointAdd(trace.end1, move1);
}

constexpr int kEndOffsets = 3;  // each ramp tried a sample before, at and after its end
constexpr int64_t kPeakScale = 1024;
constexpr int64_t kLargestPeak = 32767;  // peaks are halved down to 16 bits before they multiply
constexpr int32_t kEnergyFloor = 20;     // grey levels added to the strongest difference, against noise
constexpr int64_t kLeastReference = 100;
constexpr int64_t kStrengthFloor = 1000;
constexpr int64_t kLeastStrength = 25;  // of the first line: below it there is no edge pattern to follow
// A later line's energy in percent of the first line's:
constexpr int64_t kStrongShare = 76;  // kept, unless a weak line came since the last strong one: that is forgiven
constexpr int64_t kFairShare = 66;    // kept
constexpr int64_t kWeakShare = 51;    // not kept; the second since the last strong line ends the trace, as does less

using Differences = std::array<int32_t, kRampLength + 2>;

// How the edge pattern matched on one line: the strength at both ends, and the energy of the best common offset.
struct EndMatch {
  std::array<int64_t, 2> peak{};
  int64_t energy = 0;
  int32_t strongest = 0;  // difference on the line
};

// The line's samples and their differences two apart, n of them; answers the strongest difference's magnitude.
int32_t SampleDifferences(const ImageDescriptor& image, const BarTrace& trace, IntgPoint step, Differences& s) {
  const int n = trace.n;
  IntgSampleLine(image, trace.end0, step, std::span(s).first(static_cast<size_t>(n + 2)));
  int32_t strongest = 0;
  for (int j = 0; j < n; ++j) {
    s[j] -= s[j + 2];
    strongest = std::max(strongest, std::abs(s[j]));
  }
  return strongest;
}

// Correlates each end's ramp at the three offsets; an end whose best offset is not the middle moves by a sample and
// turns its advance vector that way.
EndMatch MatchEnds(BarTrace& trace, const Differences& s, IntgPoint step, int32_t strongest) {
  const std::span<const int32_t> d(s.data(), static_cast<size_t>(trace.n));
  const int terms = trace.n - 2;
  std::array<std::array<int64_t, kEndOffsets>, 2> c{};
  for (int o = 0; o < kEndOffsets; ++o) {
    c[0][o] = Correlate(d, *trace.rampA, o, terms);
    c[1][o] = Correlate(d, *trace.rampB, o, terms);
  }
  EndMatch match;
  match.strongest = strongest;
  for (int k = 0; k < 2; ++k) {
    const int best = static_cast<int>(std::max_element(c[k].begin(), c[k].end()) - c[k].begin());
    match.peak[k] = std::max<int64_t>(c[k][best] / kPeakScale, 0);
    if (best == 1) continue;
    IntgPoint& end = k == 0 ? trace.end0 : trace.end1;
    end = IntgPointAxpy(best - 1, step, end);
    Turn(k == 0 ? trace.advance0 : trace.advance1, (best - 1) * trace.direction);
  }
  match.energy = std::max({c[0][0] + c[1][0], c[0][1] + c[1][1], c[0][2] + c[1][2]}) / (strongest + kEnergyFloor);
  for (int64_t& p : match.peak) {
    while (p > kLargestPeak) p >>= 1;
  }
  return match;
}

// Whether the first line shows an edge pattern at both ends strong enough to follow.
bool StrongEnough(const EndMatch& match) {
  const int64_t strongest = match.strongest;
  return match.peak[0] * match.peak[1] / ((strongest * strongest + kStrengthFloor) >> 4) >= kLeastStrength;
}

bool IntgTraceBarEdge(const ImageDescriptor& image, BarTrace& trace) {
  Differences s{};
  int64_t reference = 0;
  int weak = 0;
  const auto keep = [&trace](IntgPoint step) {
    trace.resultLine = {trace.end0, trace.end1};
    trace.resultStep = step;
  };
  for (int iteration = 0; iteration < kMostIterations; ++iteration) {
    const IntgPoint step = Divided(IntgPointSub(trace.end1, trace.end0), trace.n + 1);
    if (iteration == 0) keep(step);
    const EndMatch match = MatchEnds(trace, s, step, SampleDifferences(image, trace, step, s));
    if (iteration == 0) {
      reference = std::max<int64_t>(match.energy, kLeastReference);
      if (!StrongEnough(match)) return false;
      keep(step);
    } else {
      const int64_t share = 100 * match.energy / reference;
      if (share >= kStrongShare) {
        if (weak > 0) {
          weak = 0;
        } else {
          keep(step);
        }
      } else if (share >= kFairShare) {
        keep(step);
      } else if (share >= kWeakShare) {
        if (++weak == 2) return true;
      } else {
        return true;
      }
    }
    Advance(trace, iteration);
  }
  return true;
}

IntgLine Shortened(const BarTrace& trace) {
  return {IntgPointAxpy(2, trace.resultStep, trace.resultLine.start),
          IntgPointAxpy(-2, trace.resultStep, trace.resultLine.end)};
}

// Scales the advance vector to just over two pixels. False for a zero vector.
bool ScaleAdvance(IntgPoint& v) {
  int64_t length2 = static_cast<int64_t>(v.x >> 4) * (v.x >> 4) + static_cast<int64_t>(v.y >> 4) * (v.y >> 4);
  if (length2 == 0) return false;
  while (length2 > kAdvanceLength2) {
    v = IntgPointShr(1, v);
    length2 >>= 2;
  }
  while (4 * length2 < kAdvanceLength2) {
    v = IntgPointScale(2, v);
    length2 *= 4;
  }
  while (length2 < kAdvanceLength2) {
    v = IntgPointAdd(v, IntgPointShr(4, v));
    length2 += length2 >> 3;
  }
  return true;
}

}  // namespace

bool IntgRefineBarEdges(IntgLine& segment, IntgDecodeContext& ctx, int steps) {
  const ImageDescriptor& image = ctx.image;
  const IntgPointF span = IntgPointToFloat(IntgPointSub(segment.end, segment.start));
  const int n =
      std::min(SaturatingTrunc(std::sqrt(static_cast<double>(span.x) * span.x + span.y * span.y)), kLongestSegment);
  if (n < 1) return false;
  const IntgPoint u = IntgPointNormalise(IntgPointSub(segment.end, segment.start));
  const auto bars = BarDirection(image, segment, u, n);
  if (!bars) return false;
  SquareToBars(segment, *bars);

  if (steps < 1 || steps > kMostTraceSteps) return false;
  const IntgPoint step = Divided(IntgPointSub(segment.end, segment.start), steps);
  IntgPoint advance{step.y, WrapNeg(step.x)};
  if (!ScaleAdvance(advance)) return false;

  // The pattern across the bars at the start, weighted towards each end of the trace line.
  std::array<int32_t, kRampLength + 2> samples{};
  IntgSampleLine(image, IntgPointAxpy(-2, step, segment.start), step,
                 std::span(samples).first(static_cast<size_t>(steps + 5)));
  Ramp rampA{}, rampB{};
  for (int j = 0; j <= steps + 2; ++j) {
    const int64_t d = samples[j] - samples[j + 2];
    rampA[j] = d * (steps + 2 - j);
    rampB[j] = d * j;
  }
  BarTrace positive{.direction = 1,
                    .end0 = IntgPointAxpy(-3, step, segment.start),
                    .end1 = IntgPointAxpy(steps + 3, step, segment.start),
                    .advance0 = advance,
                    .advance1 = advance,
                    .n = steps + 5,
                    .rampA = &rampA,
                    .rampB = &rampB};
  BarTrace negative = positive;
  negative.direction = -1;
  negative.advance0 = negative.advance1 = {WrapNeg(advance.x), WrapNeg(advance.y)};

  std::array<IntgLine, 2>& lines = ctx.edges.edgeLines;
  const bool traced = IntgTraceBarEdge(image, positive);
  lines[0] = Shortened(positive);
  if (traced) {
    IntgTraceBarEdge(image, negative);
    lines[1] = Shortened(negative);
  } else {
    lines[1] = {IntgPointSub(lines[0].start, advance), IntgPointSub(lines[0].end, advance)};
  }
  return traced;
}

}  // namespace kestro
