// What the decoders take from a tracker once a character has been read: the line moved onto the character, module
// sizes and widths, and the quiet-zone probe.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_hooks.h"

namespace kestro {
namespace {

constexpr int kEdgeShift = 6;  // edges are in 1/64 sample
constexpr int kOneModule16 = 1 << 16;
constexpr float kDegenerate = 1e-7f;

IntgPointF Step(const IntgScanTracker& t) { return {t.stepX, t.stepY}; }

// The image point of profile position p (samples).
IntgPointF ProfilePoint(const IntgScanTracker& t, IntgPointF origin, float p) {
  return TrackPointSum(origin, TrackPointScaled(Step(t), p));
}

// Where profile position 0 lies: the profile starts samplesPerModule samples into the sampled run.
IntgPointF ProfileOrigin(const IntgScanTracker& t) {
  // The line's start lies at profile position leadSamples - samplesPerModule, so going back that
  // far gives position 0. This holds only while t.line is still the line that was sampled.
  return TrackPointDifference(t.line.start,
                              TrackPointScaled(Step(t), static_cast<float>(t.leadSamples - t.samplesPerModule)));
}

// Needs at least one edge, since std::clamp is undefined when its upper bound is below the lower.
int ClampEdgeIndex(const IntgScanTracker& t, int i) { return std::clamp(i, 0, t.edgeCount - 1); }

// The rounded bar-space pair widths of the current character in modules, written from widthsOut[offset]; false when
// a pair lies more than tolerance (16.16) from a whole number.
int32_t PairWidths(IntgScanTracker& t, int32_t tolerance, int offset) {
  if (t.firstEdge < 0 || t.lastEdge >= t.edgeCount || t.lastEdge <= t.firstEdge) return -1;
  const int32_t span = t.edges[t.lastEdge] - t.edges[t.firstEdge];
  if (span < 1) return -1;
  // Modules per edge unit in 16.16, which is also the result on success; failure answers -1. Seven
  // modules over 3584 units give 128, and a pair 1536 units wide then gives 196608, exactly 3
  // modules.
  const int64_t k = (static_cast<int64_t>(t.modulesPerChar) << 16) / span;
  for (int i = t.firstEdge; i <= t.lastEdge - 2; ++i) {
    const int64_t v = k * (t.edges[i + 2] - t.edges[i]);
    const int64_t whole = (v + kOneModule16 / 2) >> 16;
    // A tolerance of 0 turns the check off. Widths written before a pair fails stay in widthsOut.
    if (tolerance > 0 && std::abs(v - (whole << 16)) > tolerance) return -1;
    const size_t slot = static_cast<size_t>(i - t.firstEdge + offset);
    if (slot < t.widthsOut.size()) t.widthsOut[slot] = static_cast<int32_t>(whole);
  }
  return static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX));
}

}  // namespace

void IntgTrackerUpdateEnds(IntgScanTracker& t) {
  if (t.edgeCount <= 0) return;
  // Taken before t.line is replaced at the end. A second call without new sampling would measure
  // from the moved line.
  const IntgPointF origin = ProfileOrigin(t);
  const auto at = [&](int index) {
    const int32_t p = t.edges[ClampEdgeIndex(t, index)];
    // Coarse modules drop the fraction of a sample and fine ones keep it: edge 1050 becomes 16 or
    // about 16.41.
    const float samples = t.moduleMilli >= 1000 ? static_cast<float>(p >> kEdgeShift) : static_cast<float>(p) / 64.0f;
    return ProfilePoint(t, origin, samples);
  };
  if (t.lattice.keepEdgePoints) {
    // These points lie one edge outside the character on either side; at the end of the edge list
    // the clamp makes them fall on the outermost edge.
    t.edgePoints.start = ProfilePoint(t, origin, static_cast<float>(t.edges[ClampEdgeIndex(t, t.firstEdge - 1)] >> 6));
    t.edgePoints.end =
        ProfilePoint(t, origin, static_cast<float>(t.edges[ClampEdgeIndex(t, t.firstEdge + t.edgesPerChar)] >> 6));
  }
  t.line = {at(t.firstEdge), at(t.firstEdge + t.edgesPerChar - 1)};
}

// Fits the character's edges against their nominal module positions and slides both line ends
// along the step to match. When it answers false the line is unchanged.
bool IntgTrackerRealign(IntgScanTracker& t) {
  const int n = t.lastEdge - t.firstEdge + 1;
  if (t.firstEdge < 0 || n < 1 || t.lastEdge >= t.edgeCount || static_cast<size_t>(n) > t.modulePositions.size()) {
    return false;
  }
  const auto fit = IntgLeastSquaresLine(t.modulePositions.data(), t.edges.data() + t.firstEdge, n);
  if (!fit) return false;
  // With leadSamples 24 and samplesPerModule 8, an intercept of 1088 is sample 17 against an
  // expected 16, so the start moves by 1. A slope of 520 is 8.125 samples per module, so over 7
  // modules the end moves by 0.875 + 1 = 1.875.
  const float shift = fit->intercept / 64.0f - static_cast<float>(t.leadSamples - t.samplesPerModule);
  const float endShift =
      static_cast<float>(t.modulesPerChar) * (fit->slope / 64.0f - static_cast<float>(t.samplesPerModule)) + shift;
  t.line.start = TrackPointSum(t.line.start, TrackPointScaled(Step(t), shift));
  t.line.end = TrackPointSum(t.line.end, TrackPointScaled(Step(t), endShift));
  return true;
}

// Widths go in from widthsOut[1], leaving slot 0 as it was; the answer is the 16.16 scale of
// PairWidths, or -1.
int32_t IntgTrackerModuleSize(IntgScanTracker& t, int32_t tolerance) { return PairWidths(t, tolerance, 1); }

// Here the widths start at slot 0 and no pair is refused for its rounding. The result is dropped,
// so unusable ends just leave widthsOut as it was.
void IntgTrackerPairModules(IntgScanTracker& t) { PairWidths(t, 0, 0); }

void IntgTrackerSetWidths(IntgScanTracker& t, std::span<const int32_t> widths) {
  if (t.valuesOut.empty()) return;
  // A list shorter than valuesOut leaves the remaining values as they were.
  std::copy_n(widths.begin(), std::min(widths.size(), t.valuesOut.size()), t.valuesOut.begin());
}

void IntgTrackerComputeWidths(IntgScanTracker& t) {
  const int n = t.lastEdge - t.firstEdge;
  for (int i = 0; i < n; ++i) {
    if (static_cast<size_t>(i + 1) >= t.modulePositions.size() || static_cast<size_t>(i) >= t.valuesOut.size()) break;
    t.valuesOut[i] = t.modulePositions[i + 1] - t.modulePositions[i];
  }
  // Must follow the loop, because the levels are taken from the elements whose fresh width in
  // valuesOut is 1.
  IntgTrackerContrastLevels(t);
}

// Edges, widths and samples are not carried over, so those of the target still belong to its own
// last reading.
void IntgTrackerCopyLine(IntgScanTracker& to, const IntgScanTracker& from) {
  to.line = from.line;
  to.thresholdA = from.thresholdA;
  to.thresholdB = from.thresholdB;
  to.levelReference = from.levelReference;
}

void IntgSetRegionBox(IntgScanTracker& t, const IntgLineF& line) { t.line = line; }

void IntgTrackerEdgesToPixels(IntgScanTracker& t) {
  // Works in place and must run once per reading: afterwards the edges are whole samples, while
  // IntgTrackerUpdateEnds and IntgTrackerRealign expect 1/64.
  for (int i = 0; i < t.edgeCount; ++i) t.edges[i] >>= kEdgeShift;
}

int32_t IntgScaledDiff14(int32_t k, int32_t a, int32_t b) {
  // k has 14 fraction bits: 8192 is one half, so a = 1000 and b = 400 give 300. Widening before
  // the subtraction keeps a - b from overflowing.
  return static_cast<int32_t>((static_cast<int64_t>(k) * (static_cast<int64_t>(a) - b)) >> 14);
}

IntgQuietZone IntgTrackerSetLine(IntgScanTracker& t, bool reverse, int nHigh, int nLow, const IntgLineF& line) {
  t.line = reverse ? TrackLineReversed(line) : line;
  IntgTrackerSampleProfile(t);
  // Only the sampling runs backwards; the tracker keeps the caller's direction, so the samples
  // then run against t.line.
  if (reverse) t.line = line;
  // The window reaches one module to either side of the line's start.
  const int from = t.leadSamples - t.samplesPerModule;
  const int count = 2 * t.samplesPerModule;
  const int sampled = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  if (from < 0 || count < 3 || from + count > sampled) return IntgQuietZone::Short;
  // The middle of the steepest fall near the line's start.
  const int fall = from + IntgNarrowestPair(t.samples.subspan(static_cast<size_t>(from)), count);
  int brighter = 0;
  // Counts the unbroken run of samples before the fall that are brighter than it, and stops at the
  // first that is not. Sample 0 is never counted.
  for (int i = fall - 1; i > 0 && t.samples[i] > t.samples[fall]; --i) ++brighter;
  if (brighter >= nHigh) return IntgQuietZone::Long;
  if (brighter >= nLow) return IntgQuietZone::Partial;
  return IntgQuietZone::Short;
}

std::optional<IntgBarDirection> IntgTrackerEdgeDirection(const IntgScanTracker& t, IntgPointF start, int length,
                                                         IntgPointF step) {
  if (step.x * step.x + step.y * step.y < kDegenerate || t.ctx == nullptr) return std::nullopt;
  const IntgPointF end = TrackPointSum(start, TrackPointScaled(step, static_cast<float>(length)));
  const IntgScanSegment segment{{SaturatingTrunc(start.x), SaturatingTrunc(start.y)},
                                {SaturatingTrunc(end.x), SaturatingTrunc(end.y)}};
  constexpr int kWindow = 12, kMinEnergy = 25, kMostSteps = 500;
  std::array<Point, 2> ends{};
  if (!IntgFindSymbolExtent(*t.ctx, segment, ends, kWindow, kMinEnergy, kMostSteps)) {
    // Without an extent the bars are taken as perpendicular to the step, so (1, 0) gives (0, -1);
    // the length 0 tells this guess from a measured direction.
    const float norm = TrackLength(step);
    return IntgBarDirection{{step.y / norm, -step.x / norm}, 0};
  }
  const IntgPointF bars{static_cast<float>(ends[1].x - ends[0].x), static_cast<float>(ends[1].y - ends[0].y)};
  const float distance = TrackLength(bars);
  if (distance < kDegenerate) return std::nullopt;
  return IntgBarDirection{{bars.x / distance, bars.y / distance}, SaturatingTrunc(distance)};
}

}  // namespace kestro
