// The two solid legs of the finder: how blurred their edges are, where the outer edge runs, and where each leg ends.
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/image/threshold.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/buffers.h"
#include "decoders/integrated/matrix/datamatrix/fitting.h"
#include "decoders/integrated/matrix/datamatrix/geometry.h"

namespace kestro {
namespace {

inline constexpr int kWidthProfiles = 4;
inline constexpr int kWidthSamples = 24;
inline constexpr int kWidthGap = 4;
inline constexpr int kWidthOutside = 6;  // half pixels
inline constexpr int kWidthSearch = 10;
// The last index of the difference array, kWidthSamples - kWidthGap - 1; changing either of those
// means changing this.
inline constexpr int kWidthRunEnd = 19;
inline constexpr int32_t kWidthRunLevel = -10;
inline constexpr int32_t kWidthBase = 20;

inline constexpr int kTraceSteps = 256;
inline constexpr int kTraceSamples = 9;
// The profile starts five steps before the expected point and a difference is centred one sample
// after its index, so index 4 means the edge lies exactly where expected.
inline constexpr int kTraceCentre = 4;
inline constexpr int kTraceMissOffset = 7;
inline constexpr int32_t kTraceEdge = -9;
// A weak edge costs one and a missing edge two, so three blank steps in a row or six weak ones end
// the trace.
inline constexpr int kTraceMaxMisses = 5;
inline constexpr int kMaxStored = 256;
inline constexpr int kRawMinPoints = 8;
inline constexpr float kMaxMeanSquaredDistance = 2.5f;  // square pixels

inline constexpr int kEndOutside = 3;  // steps of the cross profile outside the leg
inline constexpr int kEndCrossSamples = 26;
inline constexpr int kEndInnerSamples = 36;
inline constexpr int kEndPeakLast = 28;
inline constexpr int kEndEnough = 4;
inline constexpr int kEndMaxSteps = 512;

void SampleGrey(const IntgDmContext& ctx, IntgPoint start, IntgPoint step, std::span<int32_t> out) {
  IntgSampleLine(ctx.decodeContext->image, start, step, out);
  // After this the legs are dark in either polarity, so the edge tests below need only one sign.
  if (ctx.inverted != 0) IntgInvertGrey(out.data(), static_cast<int>(out.size()));
}

// Across the traced leg into the symbol: the normal of its fitted line, on the side of the leg's own normal.
IntgPoint FittedInwardNormal(const IntgDmQuad& quad, int leg) {
  const IntgPoint inward = InwardNormal(quad, leg);
  const IntgLineF& line = quad.lines[static_cast<size_t>(leg)];
  const IntgPoint along = IntgPointFromFloat({line.end.x - line.start.x, line.end.y - line.start.y});
  // A fitted line without direction has no normal, so the leg's own serves.
  if (along.x == 0 && along.y == 0) return inward;
  IntgPoint normal = ScaledTo(Perpendicular(along), kIntgFixedOne);
  // The perpendicular may point out of the symbol; it is flipped to agree with the leg's own
  // normal.
  if (Dot(normal, inward) < 0) normal = {-normal.x, -normal.y};
  return normal;
}

}  // namespace

// Measures edge blur as the number of consecutive samples over which the grey keeps falling, added
// up over four profiles. The result sets the step lengths of IntgDmTraceLeg and IntgDmFindLegEnd,
// so it must be computed before them.
void IntgDmLegWidth(IntgDmContext& ctx, IntgPoint corner, int leg, int scale) {
  IntgDmQuad& quad = *ctx.quad;
  const IntgPoint own = quad.legDir[static_cast<size_t>(leg)];
  const IntgPoint other = quad.legDir[static_cast<size_t>(1 - leg)];
  // From outside the leg in across its outer edge, at four places along it.
  const IntgPoint across = {other.x / 2, other.y / 2};
  IntgPoint start = IntgPointAxpy(-kWidthOutside, across, IntgPointAxpy(2, own, corner));
  int32_t runs = 0;
  std::array<int32_t, kWidthSamples> s{};
  for (int k = 0; k < kWidthProfiles; ++k, start = IntgPointAxpy(2, own, start)) {
    SampleGrey(ctx, start, across, s);
    std::array<int32_t, kWidthSamples - kWidthGap> d{};
    for (size_t i = 0; i < d.size(); ++i) d[i] = s[i + kWidthGap] - s[i];
    // Only the first ten differences are searched, so a light-to-dark change deeper in the symbol
    // is not taken for the outer edge. If even the strongest fall is not below -10, the run adds
    // 0.
    const int strongest = static_cast<int>(std::min_element(d.begin(), d.begin() + kWidthSearch) - d.begin());
    int i = strongest;
    while (i <= kWidthRunEnd && d[static_cast<size_t>(i)] < kWidthRunLevel) ++i;
    runs += i - strongest;
  }
  // With scale 2 and runs of 5 in each profile this is 2 * 20 + 20 = 60. The base keeps the step
  // lengths above zero when no run is found.
  quad.legWidth = scale * runs + kWidthBase;
}

// Follows the outer edge step by step, correcting sideways at each hit, then fits a line through
// the hits. On success the line, the leg end and the minimum contrast are ready for
// IntgDmFindLegEnd; false means there are too few points or they are not straight.
bool IntgDmTraceLeg(IntgDmContext& ctx, IntgPoint start, int leg) {
  IntgDmQuad& quad = *ctx.quad;
  IntgDmBuffers& work = IntgDmWork();
  const IntgPoint dir = LegDirection(quad, leg);
  const IntgPoint inward = InwardNormal(quad, leg);
  const int lateralScale = work.fineStep ? 2 : 1;
  // A width of 64 gives half the normal per sample, so a blurred edge is sampled more coarsely and
  // still fits in nine samples.
  const IntgPoint lateral = {static_cast<int32_t>(int64_t{inward.x} * quad.legWidth * lateralScale / 128),
                             static_cast<int32_t>(int64_t{inward.y} * quad.legWidth * lateralScale / 128)};
  const IntgPoint along = IntgPointScale(ctx.rawVariant ? 2 : 4, dir);

  std::array<int32_t, kMaxStored> xs{};
  std::array<int32_t, kMaxStored> ys{};
  int stored = 0;
  int spacing = 1;
  int hits = 0;
  int misses = 0;
  int32_t mean = 0;
  int32_t acceptance = 0;
  int edgeAt = kTraceCentre;
  IntgPoint point = start;
  for (int step = 0; step < kTraceSteps && misses <= kTraceMaxMisses; ++step) {
    // After a hit the offset is zero and the point simply advances. After a miss it also moves
    // three lateral steps inward, and as the point is not reset, successive misses search deeper.
    point = IntgPointAdd(IntgPointAdd(point, along), IntgPointScale(edgeAt - kTraceCentre, lateral));
    const IntgPoint from = IntgPointAxpy(-kTraceCentre - 1, lateral, point);
    std::array<int32_t, kTraceSamples> a{};
    std::array<int32_t, kTraceSamples> b{};
    SampleGrey(ctx, from, lateral, a);
    // A second profile, one unit further along the leg, is added to the first to reduce noise.
    // Contrast and edge values are therefore sums of two samples.
    SampleGrey(ctx, IntgPointAdd(from, dir), lateral, b);
    for (int i = 0; i < kTraceSamples; ++i) a[static_cast<size_t>(i)] += b[static_cast<size_t>(i)];
    const auto [low, high] = std::ranges::minmax(a);
    const int32_t contrast = high - low;
    int k = 0;
    int32_t edge = 0;
    for (int i = 0; i + 2 < kTraceSamples; ++i) {
      const int32_t d = a[static_cast<size_t>(i + 2)] - a[static_cast<size_t>(i)];
      if (d < edge) {
        edge = d;
        k = i;
      }
    }
    // The acceptance starts at 0, so the first edge that is steep enough is taken whatever its
    // contrast.
    if (edge < kTraceEdge && contrast > acceptance) {
      edgeAt = k;
      const IntgPoint hit = IntgPointAxpy(k + 1, lateral, from);
      ++hits;
      // The raw variant advances half as far per step, and keeping every second hit gives its
      // points the same spacing.
      if (!ctx.rawVariant || hits % 2 == 0) {
        if (hits % spacing == 0) {
          if (stored == kMaxStored) {
            spacing *= 2;
            stored = 1;
          }
          xs[static_cast<size_t>(stored)] = hit.x;
          ys[static_cast<size_t>(stored)] = hit.y;
          ++stored;
        }
      }
      mean = hits == 1 ? contrast : (mean + contrast) / 2;
      acceptance = ctx.rawVariant ? mean / 4 : mean / 2;
      quad.legEnd = hit;
      misses = 0;
      point = hit;
      edgeAt = kTraceCentre;
    } else if (edge < kTraceEdge && contrast > acceptance / 2) {
      // Lets the trace adapt to fading print. With mean 200 and acceptance 100, a contrast of 80
      // is weak and lowers them to 170 and 85; a second gives 147 and 73, after which 80 is a hit
      // again.
      ++misses;
      mean = (3 * mean + contrast) / 4;
      acceptance = ctx.rawVariant ? mean / 4 : mean / 2;
      edgeAt = kTraceMissOffset;
    } else {
      misses += 2;
      edgeAt = kTraceMissOffset;
    }
  }
  if (ctx.rawVariant && stored < kRawMinPoints) return false;
  const auto line = IntgDmFitLineChecked(xs.data(), ys.data(), stored);
  if (!line) return false;
  quad.lines[static_cast<size_t>(leg)] = *line;
  // Counts all hits, including those the raw variant did not store.
  quad.tracedPoints[static_cast<size_t>(leg)] = hits;

  const Point end = {quad.legEnd.x >> kIntgFixedBits, quad.legEnd.y >> kIntgFixedBits};
  const int32_t local = IntgMinContrastAt(ctx.decodeContext->threshold, end.x, end.y);
  if (IntgEngineSettings().Bit(IntgSetting::DataMatrixLowContrast, 1) && local < work.minEdgeContrast) {
    work.minEdgeContrast = local;
  } else {
    work.minEdgeContrast = acceptance < 51 ? 10 : 20;
  }
  return true;
}

std::optional<IntgLineF> IntgDmFitLineChecked(const int32_t* x, const int32_t* y, int n) {
  if (n < 3) return std::nullopt;
  const auto line = IntgFitSegment(x, y, n);
  if (!line) return std::nullopt;
  const float length = std::hypot(line->end.x - line->start.x, line->end.y - line->start.y);
  // Written as a negation so that a length that is not a number is refused along with zero.
  if (!(length > 0)) return std::nullopt;
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    const float d = IntgPointLineCrossF(*line, IntgPointToFloat({x[i], y[i]})) / length;
    sum += d * d;
  }
  // Points 1.5 pixels off the line on average square (2.25) pass, points 1.6 off (2.56) do not.
  if (sum / static_cast<float>(n) > kMaxMeanSquaredDistance) return std::nullopt;
  return line;
}

// Measures the vector from the leg's outer edge inward at several places, averages it, and uses it
// to look for the leg's end along a line inside the leg. It relies on the width, the fitted line
// and the contrast set by the earlier steps.
std::optional<IntgDmLegEnd> IntgDmFindLegEnd(IntgDmContext& ctx, int leg) {
  IntgDmQuad& quad = *ctx.quad;
  IntgDmBuffers& work = IntgDmWork();
  const IntgPoint dir = LegDirection(quad, leg);
  const IntgPoint inward = FittedInwardNormal(quad, leg);
  const int crossScale = work.fineStep ? 2 : 1;
  const IntgPoint cross = {inward.x * crossScale / 2, inward.y * crossScale / 2};
  const IntgPoint step = {static_cast<int32_t>(int64_t{dir.x} * quad.legWidth / 64),
                          static_cast<int32_t>(int64_t{dir.y} * quad.legWidth / 64)};
  // The leg end projected onto the fitted leg line.
  const IntgPoint legEnd = ProjectOnLine(quad.lines[static_cast<size_t>(leg)], quad.legEnd);
  // At least 1, so that a flat profile with no fall at all is reported as having no leg.
  const int32_t minContrast = std::max(work.minEdgeContrast, 1);

  enum class Probe { NoLeg, NoInner, Vector };
  const auto probe = [&](IntgPoint at, IntgPoint& vector) {
    std::array<int32_t, kEndCrossSamples> s{};
    const IntgPoint from = IntgPointAxpy(-kEndOutside, cross, at);
    SampleGrey(ctx, from, cross, s);
    int edgeIndex = 0;
    int32_t edge = 0;
    for (int i = 0; i + 2 < kEndCrossSamples; ++i) {
      const int32_t d = s[static_cast<size_t>(i)] - s[static_cast<size_t>(i + 2)];
      // Strictly greater, so of equal falls the outermost one is kept.
      if (d > edge) {
        edge = d;
        edgeIndex = i + 1;
      }
    }
    if (edge < minContrast) return Probe::NoLeg;
    const IntgPoint edgePoint = IntgPointAxpy(edgeIndex, cross, from);
    std::array<int32_t, kEndInnerSamples + 4> inner{};
    SampleGrey(ctx, edgePoint, cross, inner);
    std::array<int32_t, kEndInnerSamples> sd{};
    IntgSecondDifference(inner.data(), sd.data(), 6, 2, kEndInnerSamples);
    std::array<int32_t, kEndInnerSamples - 1> d{};
    for (size_t i = 0; i < d.size(); ++i) d[i] = sd[i + 1] - sd[i];
    // The first and last differences are left out because a peak is compared with both neighbours.
    // The first peak strong enough wins, and on a plateau its last sample is taken.
    for (int i = 1; i <= kEndPeakLast; ++i) {
      const int32_t v = d[static_cast<size_t>(i)];
      if (v >= 2 * minContrast && v >= d[static_cast<size_t>(i - 1)] && v > d[static_cast<size_t>(i + 1)]) {
        vector = IntgPointScale(i + 2, cross);
        return Probe::Vector;
      }
    }
    return Probe::NoInner;
  };

  // The forward search can store five vectors, since it still runs when it holds four; the
  // backward one stops at four.
  std::array<IntgPoint, kEndEnough + 2> vectors{};
  int count = 0;
  const auto poll = [] {
    const int answer = IntgHostMayContinue();
    if (answer == kIntgHostStop) IntgAbandonDecode();
    return answer != kIntgHostGiveUp;
  };
  IntgPoint at = legEnd;
  // Goes outward beyond the traced end first, where steps without an inner edge are passed over.
  // It stops at five vectors or where the leg disappears.
  for (int k = 0; k < kEndMaxSteps && count <= kEndEnough; ++k, at = IntgPointAdd(at, step)) {
    if (!poll()) return std::nullopt;
    IntgPoint v;
    const Probe p = probe(at, v);
    if (p == Probe::NoLeg) break;
    if (p == Probe::Vector) vectors[static_cast<size_t>(count++)] = v;
  }
  if (count < kEndEnough) {
    // Too few vectors beyond the end, so those are discarded and the search starts again, back
    // along the leg.
    count = 0;
    at = IntgPointSub(legEnd, step);
    for (int k = 0;; ++k, at = IntgPointSub(at, step)) {
      if (!poll()) return std::nullopt;
      IntgPoint v;
      const Probe p = probe(at, v);
      if (p == Probe::NoLeg || k >= kEndMaxSteps) return std::nullopt;
      if (p == Probe::NoInner) {
        // Going backward, a gap in the inner edge ends the search: three vectors are enough by
        // then, fewer mean failure.
        if (count >= kEndEnough - 1) break;
        return std::nullopt;
      }
      vectors[static_cast<size_t>(count++)] = v;
      if (count > kEndEnough - 1) break;
    }
  }

  const auto squared = [](IntgPoint v) {
    const int64_t x = v.x >> 6;
    const int64_t y = v.y >> 6;
    return x * x + y * y;
  };
  int64_t smallest = INT64_MAX;
  for (int i = 0; i < count; ++i) smallest = std::min(smallest, squared(vectors[static_cast<size_t>(i)]));
  int64_t sx = 0;
  int64_t sy = 0;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    const IntgPoint v = vectors[static_cast<size_t>(i)];
    // Drops vectors more than about 1.22 times as long as the shortest, which likely reached a
    // deeper edge. Against a shortest of 10 pixels, 12 stays (288 <= 300) and 13 goes (338 > 300).
    if (2 * squared(v) > 3 * smallest) continue;
    sx += v.x;
    sy += v.y;
    ++used;
  }
  if (used == 0) return std::nullopt;
  const IntgPoint mean = {static_cast<int32_t>(sx / used), static_cast<int32_t>(sy / used)};

  // The leg's end edge, a quarter module inside it, walked back in from beyond the end.
  const IntgPoint quarter = {step.x / 4, step.y / 4};
  // Starts 18 quarter steps past the projected end, so the 36 samples cover about the same
  // distance on either side of it.
  const IntgPoint from = IntgPointAxpy(kEndInnerSamples / 2, quarter, IntgPointAdd(legEnd, {mean.x / 4, mean.y / 4}));
  std::array<int32_t, kEndInnerSamples> s{};
  SampleGrey(ctx, from, {-quarter.x, -quarter.y}, s);
  int best = 0;
  int32_t fall = 0;
  for (int i = 0; i + 2 < kEndInnerSamples; ++i) {
    const int32_t d = s[static_cast<size_t>(i + 2)] - s[static_cast<size_t>(i)];
    if (d < fall) {
      fall = d;
      // The difference spans two samples, so the edge is placed on the one between them.
      best = i + 1;
    }
  }
  return IntgDmLegEnd{.end = IntgPointAxpy(-best, quarter, from), .offset = {mean.x / 2, mean.y / 2}};
}

std::optional<IntgPoint> IntgDmAdjustLegEnd(const IntgDmLegEnd& legEnd) {
  const double length = std::hypot(static_cast<double>(legEnd.offset.x), static_cast<double>(legEnd.offset.y));
  // Refuses an offset shorter than a twelfth of the fixed-point unit, too short to correct with.
  if (6 * length < kIntgFixedOne / 2) return std::nullopt;
  // The offset is half the mean vector, so half of it again is the quarter by which
  // IntgDmFindLegEnd moved its search line inward. Subtracting it puts the end back on the outer
  // edge.
  return IntgPointSub(legEnd.end, {legEnd.offset.x / 2, legEnd.offset.y / 2});
}

}  // namespace kestro
