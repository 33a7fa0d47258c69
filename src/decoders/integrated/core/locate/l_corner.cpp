#include "decoders/integrated/core/locate/l_corner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/image/threshold.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"

namespace kestro {
namespace {

constexpr int32_t kCentreSpacing = 12;
constexpr int32_t kCentreProximity = 99;  // pixels between the midpoints of a fine centre-band pair
constexpr int32_t kBandProximity = 199;   // from the second run call on
constexpr int32_t kEdgeLegSpacing = 64;   // the edge-leg reader is tried only on these pairs
constexpr int kNotifySecondRead = 4;
constexpr float kDefaultReach = 1.25f;
constexpr int kArmSamples = 10;
constexpr float kArmSampleStep = 2.5f;
constexpr int kMostLineMisfits = 3;
constexpr int kMostMisfits = 5;
constexpr int kMostStepSamples = 11;

// Data Matrix option bits.
constexpr uint32_t kDmNormal = 1U << 0;
constexpr uint32_t kDmInverted = 1U << 1;
constexpr uint32_t kDmSecondVariant = 1U << 3;

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

IntgPointF Normalised(IntgPointF v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 0 ? IntgPointF{v.x / length, v.y / length} : v;
}

Point Truncated(IntgPointF p) { return {SaturatingTrunc(p.x), SaturatingTrunc(p.y)}; }
Point Midpoint(const IntgEdgeSegment& s) { return {(s.p0.x + s.p1.x) >> 1, (s.p0.y + s.p1.y) >> 1}; }

// The two segments as the L test sees them: row, the near-vertical one; column, the near-horizontal one.
struct SegmentPair {
  const IntgEdgeSegment& row;
  const IntgEdgeSegment& column;
  int32_t s;
};

bool CloseEnough(const IntgGridScanState& scan, const SegmentPair& pair) {
  const Point a = Midpoint(pair.row);
  const Point b = Midpoint(pair.column);
  int32_t limit = 0;
  if (pair.s == kCentreSpacing) {
    limit = kCentreProximity;
  } else if (scan.runCount > 0) {
    limit = kBandProximity;
  } else {
    return true;  // the first bands look across the whole frame
  }
  return std::abs(a.x - b.x) <= limit && std::abs(a.y - b.y) <= limit;
}

// The corner where the segments' lines meet lies inside the frame and at an end of each, at the ends that their two
// polarities allow.
bool CornerAtSegmentEnds(const IntgGridScanState& scan, const SegmentPair& pair) {
  const IntgEdgeSegment& r = pair.row;
  const IntgEdgeSegment& c = pair.column;
  const auto p = IntgIntersectLinesInt({c.p0.x, c.p0.y}, {c.p1.x, c.p1.y}, {r.p0.x, r.p0.y}, {r.p1.x, r.p1.y});
  if (!p || p->x < 0 || p->x >= scan.width || p->y < 0 || p->y >= scan.height) return false;
  if (r.p0.y + 1 < p->y && p->y < r.p1.y - 1) return false;
  if (c.p0.x + 1 < p->x && p->x < c.p1.x - 1) return false;
  const bool top = p->y <= r.p0.y + 1;
  const bool bottom = p->y >= r.p1.y - 1;
  const bool left = p->x <= c.p0.x + 1;
  const bool right = p->x >= c.p1.x - 1;
  if (r.polarity == c.polarity) return (top && left) || (bottom && right);
  return (top && right) || (bottom && left);
}

// The side of the column segment on which the row segment lies tells whether the L is darker than its ground.
int Reflectance(const SegmentPair& pair) {
  const IntgEdgeSegment& r = pair.row;
  const IntgEdgeSegment& c = pair.column;
  const Point m = Midpoint(r);
  const int64_t v =
      int64_t{c.polarity} * (int64_t{pair.s} * (m.y - c.p1.y) + int64_t{c.slope - pair.s} * (m.x - c.p1.x));
  return v >= 0 ? kIntgLightOnDark : kIntgDarkOnLight;
}

bool Wanted(uint32_t options, int mask) {
  if (mask == kIntgDarkOnLight) return (options & (kDmNormal | kDmSecondVariant)) != 0;
  return (options & kDmInverted) != 0;
}

// The row segment lies on the side of the column segment's end that the reflectance asks for.
bool OnInnerSide(const SegmentPair& pair, int mask) {
  const IntgEdgeSegment& r = pair.row;
  const IntgEdgeSegment& c = pair.column;
  const int32_t dxRow = r.slope - pair.s;
  const int32_t dyColumn = pair.s - c.slope;
  const int64_t q =
      int64_t{c.p1.y - (dyColumn >> 1) - r.p1.y} * dxRow - int64_t{c.p1.x - (pair.s >> 1) - r.p1.x} * pair.s;
  const int64_t side = r.polarity * q;
  return mask == kIntgLightOnDark ? side < 0 : side > 0;
}

struct Arms {
  IntgPointF a;
  IntgPointF b;
};

Arms ArmDirections(const SegmentPair& pair, int mask) {
  const float s = static_cast<float>(pair.s);
  const float dxRow = static_cast<float>(pair.row.slope - pair.s);
  const float dyColumn = static_cast<float>(pair.s - pair.column.slope);
  const float ka = static_cast<float>(pair.column.polarity);
  const float kb = static_cast<float>(pair.row.polarity);
  const float sign = mask == kIntgLightOnDark ? 1.0f : -1.0f;
  return {{sign * ka * dxRow, sign * ka * s}, {sign * kb * s, sign * kb * dyColumn}};
}

// Ten samples along a line, XOR-ed with the mask.
std::array<int32_t, kArmSamples> ArmLine(const ImageDescriptor& image, IntgPointF from, IntgPointF direction,
                                         int mask) {
  std::array<int32_t, kArmSamples> v{};
  IntgSampleLineF(image, from, kArmSampleStep * direction, v);
  for (int32_t& x : v) x ^= mask;
  return v;
}

struct Tally {
  int32_t sum = 0;
  int32_t count = 0;
  int32_t Mean() const { return count == 0 ? 0 : sum / count; }
};

int32_t MidGrey(std::span<const int32_t> inner, std::span<const int32_t> outer) {
  const auto [innerLow, innerHigh] = std::ranges::minmax(inner);
  const auto [outerLow, outerHigh] = std::ranges::minmax(outer);
  return (std::max(innerHigh, outerHigh) + std::min(innerLow, outerLow)) >> 1;
}

// The decode attempts on one refined corner; true ends the run call.
bool ReadCorner(IntgDecodeContext& ctx, const IntgGridScanState& scan, IntgDmCorner corner, int mask, int score,
                bool askBeforeVariant) {
  const IntgDecoderEntries& entries = IntgEntries();
  const uint32_t options = static_cast<uint32_t>(ctx.params->dataMatrixOptions);
  int first = 0;
  int second = 0;
  if ((options & (kDmNormal | kDmInverted)) != 0) {
    if (entries.decodeDataMatrixQuad != nullptr) {
      first = entries.decodeDataMatrixQuad(corner, ctx, mask, scan.gradientThreshold, 0, 0);
    }
    if (first <= 0 && entries.decodeDataMatrix != nullptr) second = entries.decodeDataMatrix(corner, ctx, mask, score);
  }
  if (askBeforeVariant && IntgHostMayContinue() == kIntgHostStop) return true;
  if (first <= 0 && (options & kDmSecondVariant) != 0 && entries.decodeDataMatrixQuad != nullptr) {
    entries.decodeDataMatrixQuad(corner, ctx, mask, scan.minContrast, 0, 1);
  }
  if (!askBeforeVariant && IntgHostMayContinue() == kIntgHostStop) return true;
  if (second <= 0) return false;
  const int answer = IntgHostNotify(kNotifySecondRead);
  if (answer == kIntgHostStop) IntgAbandonDecode();
  return answer == kIntgHostGiveUp;
}

// The L test of one pair; true ends the run call.
bool TestPair(IntgDecodeContext& ctx, IntgGridScanState& scan, const SegmentPair& pair, IntgScanAxis outerAxis,
              float reach) {
  if (!CloseEnough(scan, pair) || !CornerAtSegmentEnds(scan, pair)) return false;
  const int mask = Reflectance(pair);
  if (!Wanted(static_cast<uint32_t>(ctx.params->dataMatrixOptions), mask) || !OnInnerSide(pair, mask)) return false;
  auto [a, b] = ArmDirections(pair, mask);
  const IntgEdgeSegment& r = pair.row;
  const IntgEdgeSegment& c = pair.column;
  const auto corner = IntgIntersectArms({static_cast<float>(r.p1.x), static_cast<float>(r.p1.y)}, a,
                                        {static_cast<float>(c.p1.x), static_cast<float>(c.p1.y)}, b);
  if (!corner) return false;
  IntgPointF p = *corner;
  const int score = IntgRefineDmCorner(ctx, p, a, b, mask, reach);
  const IntgEdgeSegment& outer = outerAxis == IntgScanAxis::Rows ? r : c;
  if (score != 0) {
    if (IntgRememberCorner(scan, p)) return false;
    ctx.segment = {outer.p1, outer.p0};
    if (IntgLineHitsFoundRegion(ctx, false)) return false;
    return ReadCorner(ctx, scan, {p, a, b}, mask, score, outerAxis == IntgScanAxis::Columns);
  }
  if (!IntgEngineSettings().On(IntgSetting::DataMatrixEdgeLegs) || pair.s != kEdgeLegSpacing) return false;
  if (IntgRememberCorner(scan, p)) return false;
  const auto readAtEdge = IntgEntries().decodeDataMatrixAtEdge;
  if (readAtEdge == nullptr || readAtEdge({r.p1, r.p0}, {c.p1, c.p0}, mask, ctx) <= 0) return false;
  const int answer = IntgHostNotify(kNotifySecondRead);
  if (answer == kIntgHostStop) IntgAbandonDecode();
  return answer == kIntgHostGiveUp;
}

}  // namespace

std::optional<IntgPointF> IntgIntersectArms(IntgPointF p0, IntgPointF& a, IntgPointF p1, IntgPointF& b) {
  const auto p = IntgIntersectPointsF(p0, p0 - a, p1, p1 + b);
  if (!p) return std::nullopt;
  if (a.x * b.y - a.y * b.x > 0) std::swap(a, b);
  return p;
}

bool IntgPairSegments(IntgDecodeContext& ctx, IntgGridScanState& scan, IntgScanAxis outerAxis,
                      const IntgSegmentList& outer, IntgSegmentGrid& grid, int bucket, int32_t s, float reach) {
  const IntgScanAxis innerAxis = outerAxis == IntgScanAxis::Rows ? IntgScanAxis::Columns : IntgScanAxis::Rows;
  for (int32_t i = outer.head; i != kIntgNoSegment; i = scan[i].bucketNext) {
    const int32_t slope = scan[i].slope;
    // Two slots per line spacing: segments on the widest lines reach slope 2s.
    for (int32_t slot = std::max(slope - 1, 0); slot <= std::min(slope + 1, 2 * s); ++slot) {
      if (slot >= kIntgSlopeSlots) break;
      for (int32_t j = grid.Slope(innerAxis, bucket, slot).head; j != kIntgNoSegment; j = scan[j].slopeNext) {
        const IntgEdgeSegment& rowSegment = outerAxis == IntgScanAxis::Rows ? scan[i] : scan[j];
        const IntgEdgeSegment& columnSegment = outerAxis == IntgScanAxis::Rows ? scan[j] : scan[i];
        if (TestPair(ctx, scan, {rowSegment, columnSegment, s}, outerAxis, reach)) return true;
      }
    }
  }
  return false;
}

bool IntgFindStepAlong(IntgDecodeContext& ctx, IntgPointF& q, IntgPointF d, int n, int mask) {
  std::array<int32_t, kMostStepSamples> s{};
  const auto samples = std::span(s).first(static_cast<size_t>(std::clamp(n, 3, kMostStepSamples)));
  IntgSampleLineF(ctx.image, q, {-d.x, -d.y}, samples);
  if (mask == kIntgLightOnDark) IntgInvertGrey(samples.data(), static_cast<int>(samples.size()));
  std::array<int32_t, kMostStepSamples> e{};
  const int count = static_cast<int>(samples.size()) - 2;
  for (int i = 0; i < count; ++i) e[i] = samples[i] - samples[i + 2];
  IntgExtreme steepest = IntgArrayArgMin(e.data(), count);
  // On a sharp frame every module edge is as steep as the arm's own: of equal steps the outermost is the arm's edge,
  // where the first met may be a module edge inside the symbol.
  for (int i = steepest.index + 1; i < count; ++i) {
    if (e[static_cast<size_t>(i)] == steepest.value) steepest.index = i;
  }
  const Point at = Truncated(q);
  if (steepest.value > -IntgMinContrastAt(ctx.threshold, at.x, at.y)) return false;
  q = q - static_cast<float>(steepest.index + 1) * d;
  return true;
}

// Where the edge probes start: a little inside each arm, and the second probe of an arm further along it.
constexpr float kProbeInset = 4.0f;
constexpr float kProbeAlong = 16.0f;
constexpr int kProbeSamples = 9;
constexpr int kLowContrastProbeSamples = 11;  // and one pixel further out
constexpr int kMarginShift = 2;               // a sample must clear the arm's mid grey by a quarter of the threshold

// Moves the corner onto the outer edges of both arms, found by two probes across each; a and b become the arms'
// directions. False when a probe or the intersection fails.
bool FitCornerToArms(IntgDecodeContext& ctx, IntgPointF& p, IntgPointF& a, IntgPointF& b, int mask, bool lowContrast) {
  const float extra = lowContrast ? 1.0f : 0.0f;
  const int n = lowContrast ? kLowContrastProbeSamples : kProbeSamples;
  a = Normalised(a);
  b = Normalised(b);
  IntgPointF q0 = p + kProbeInset * a + (kProbeInset + extra) * b;
  if (!IntgFindStepAlong(ctx, q0, b, n, mask)) return false;
  IntgPointF q1 = q0 + kProbeAlong * a + (kProbeInset + extra) * b;
  if (!IntgFindStepAlong(ctx, q1, b, n, mask)) return false;
  IntgPointF q2 = p + (kProbeInset + extra) * a + kProbeInset * b;
  if (!IntgFindStepAlong(ctx, q2, a, n, mask)) return false;
  IntgPointF q3 = q2 + (kProbeInset + extra) * a + kProbeAlong * b;
  if (!IntgFindStepAlong(ctx, q3, a, n, mask)) return false;
  a = q1 - q0;
  b = q3 - q2;
  const auto corner = IntgIntersectArms(q0, a, q2, b);
  if (!corner) return false;
  p = *corner;
  a = Normalised(a);
  b = Normalised(b);
  return true;
}

// The contrast between both arms, solid, and the quiet zone beyond them; 0 when too many samples do not fit.
int ArmContrast(IntgDecodeContext& ctx, IntgPointF p, IntgPointF a, IntgPointF b, int mask, float reach,
                int32_t threshold) {
  const float twice = 2 * reach;
  const IntgPointF s = p + reach * (a + b);
  const auto armA = ArmLine(ctx.image, s, a, mask);
  const auto armB = ArmLine(ctx.image, s, b, mask);
  const auto quietA = ArmLine(ctx.image, s - twice * b, a, mask);
  const auto quietB = ArmLine(ctx.image, s - twice * a, b, mask);
  const int32_t midA = MidGrey(armA, quietA);
  const int32_t midB = MidGrey(armB, quietB);
  const int32_t margin = threshold >> kMarginShift;

  Tally dark;
  Tally light;
  int misfits = 0;
  const auto count = [&](std::span<const int32_t> line, bool inside, int32_t mid) {
    int lineMisfits = 0;
    for (const int32_t v : line) {
      const bool fits = inside ? v <= mid - margin : v >= mid + margin;
      if (fits) {
        Tally& t = inside ? dark : light;
        t.sum += v;
        ++t.count;
      } else {
        ++lineMisfits;
        ++misfits;
      }
      if (lineMisfits >= kMostLineMisfits || misfits > kMostMisfits) return false;
    }
    return true;
  };
  if (!count(armA, true, midA) || !count(armB, true, midB) || !count(quietA, false, midA) ||
      !count(quietB, false, midB)) {
    return 0;
  }
  return light.Mean() - dark.Mean();
}

int IntgRefineDmCorner(IntgDecodeContext& ctx, IntgPointF& p, IntgPointF& a, IntgPointF& b, int mask, float reach) {
  const IntgSettings& settings = IntgEngineSettings();
  const Point at = Truncated(p);
  const int32_t threshold = IntgThresholdAt(ctx.threshold, at.x, at.y);
  if (!FitCornerToArms(ctx, p, a, b, mask, settings.Bit(IntgSetting::DataMatrixLowContrast, 0))) return 0;
  const float armReach = settings.Bit(IntgSetting::DataMatrixCallerReach, 0) ? reach : kDefaultReach;
  return ArmContrast(ctx, p, a, b, mask, armReach, threshold);
}

bool IntgRememberCorner(IntgGridScanState& scan, IntgPointF p) {
  const Point at = Truncated(p);
  if (scan.corners.Full()) return true;
  for (const Point& tried : scan.corners) {
    const int64_t dx = at.x - tried.x;
    const int64_t dy = at.y - tried.y;
    if (dx * dx < 2 && dx * dx + dy * dy < 2) return true;
  }
  scan.corners.Push(at);
  return false;
}

}  // namespace kestro
