// The timing corner and the plausibility of a quad: constructed from the two leg ends by following both timing
// sides, or fitted on the outer edges of the timing patterns; then the quad is checked for being simple and for
// looking like a symbol.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/math/segment_stepper.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/matrix/datamatrix/fitting.h"
#include "decoders/integrated/matrix/datamatrix/geometry.h"

namespace kestro {
namespace {

inline constexpr int kSearchSteps = 32;
inline constexpr int kMinSideSteps = 16;
inline constexpr double kSideNear = 1.5;  // modules from the timing corner
inline constexpr double kSideFar = 4.5;
inline constexpr int32_t kSearchReach = 16 * kIntgFixedOne;  // the weighted searches' segment, pixels

// Highest at the two middle steps, so that the edge nearest the estimate wins.
constexpr std::array<int32_t, kSearchSteps> kEdgeWeights = [] {
  std::array<int32_t, kSearchSteps> w{};
  for (int i = 0; i < kSearchSteps; ++i) w[static_cast<size_t>(i)] = 4 + std::min(i, kSearchSteps - 1 - i);
  return w;
}();

inline constexpr int kPlausibleMinShares = 245;
inline constexpr int kPlausibleMaxShares = 560;
inline constexpr int kPlausibleMinEdges = 42;
inline constexpr int kMaxSegmentSamples = 2048;

int32_t Polarised(const IntgDmContext& ctx, int32_t v) { return ctx.inverted != 0 ? 255 - v : v; }

// The step at which the grey sum along the line between two steppers rises most (towards light), when the rises
// over one, two and three steps agree; the steppers are left there.
std::optional<int> EdgeBetween(const IntgDmContext& ctx, IntgSegmentStepper& a, IntgSegmentStepper& b,
                               const int32_t* weights) {
  const int steps = a.Steps();
  std::array<int64_t, 4 * kSearchSteps + 1> sums{};
  if (steps + 1 > static_cast<int>(sums.size()) || steps < 4) return std::nullopt;
  const Point d = {std::abs(b.At().x - a.At().x), std::abs(b.At().y - a.At().y)};
  const int bits = static_cast<int>(std::bit_width(static_cast<uint32_t>(std::max(d.x, d.y) >> kIntgFixedBits)));
  const int samples = 1 << std::min(bits, 8);
  std::array<int32_t, 256> line{};
  for (int k = 0; k <= steps; ++k) {
    const Point p = a.At();
    const Point q = b.At();
    const IntgPoint step = {(q.x - p.x) / samples, (q.y - p.y) / samples};
    IntgSampleLine(ctx.decodeContext->image, {p.x, p.y}, step, std::span(line).first(static_cast<size_t>(samples)));
    int64_t sum = 0;
    for (int i = 0; i < samples; ++i) sum += Polarised(ctx, line[static_cast<size_t>(i)]);
    sums[static_cast<size_t>(k)] = sum;
    a.Advance(1);
    b.Advance(1);
  }
  const auto strongest = [&](int gap) {
    int best = -1;
    int64_t rise = 0;
    for (int k = 0; k + gap <= steps; ++k) {
      int64_t r = sums[static_cast<size_t>(k + gap)] - sums[static_cast<size_t>(k)];
      if (weights != nullptr) r *= weights[std::min((k + gap / 2) * kSearchSteps / steps, kSearchSteps - 1)];
      if (r > rise) {
        rise = r;
        best = k;
      }
    }
    return best;
  };
  const int k1 = strongest(1);
  const int k2 = strongest(2);
  const int k3 = strongest(3);
  if (k1 < 0 || k2 < 0 || k3 < 0 || std::abs(k2 - k1) > 1 || std::abs(k3 - k1) > 2 || std::abs(k3 - k2) > 1) {
    return std::nullopt;
  }
  a.Rewind();
  b.Rewind();
  a.Advance(k2 + 1);
  b.Advance(k2 + 1);
  return k2 + 1;
}

struct Segment {
  IntgPoint from;
  IntgPoint to;
};

// Moves corner along dir onto the outer edge, judged on the line towards neighbour.
bool MoveOntoEdge(const IntgDmContext& ctx, IntgPoint& corner, IntgPoint dir, IntgPoint neighbour) {
  const IntgPoint reach = ScaledTo(dir, kSearchReach / 2);
  const IntgPoint quarter = {(neighbour.x - corner.x) / 4, (neighbour.y - corner.y) / 4};
  IntgPoint from = IntgPointSub(corner, reach);
  IntgPoint to = IntgPointAdd(corner, reach);
  IntgSegmentStepper a({from.x, from.y}, {to.x, to.y}, kSearchSteps);
  IntgSegmentStepper b({from.x + quarter.x, from.y + quarter.y}, {to.x + quarter.x, to.y + quarter.y}, kSearchSteps);
  if (!EdgeBetween(ctx, a, b, kEdgeWeights.data())) return false;
  corner = {a.At().x, a.At().y};
  return true;
}

// The outer edge of a timing side near the timing corner: the line between two steppers laid across the side, one
// and a half and four and a half modules from the corner, where its grey sum rises most.
std::optional<IntgLine> SideEdge(const IntgDmContext& ctx, IntgPoint corner, IntgPoint along, IntgPoint outward,
                                 IntgPoint module) {
  const int32_t moduleLength = std::max(LengthOf(module), kIntgFixedOne);
  const IntgPoint out = ScaledTo(outward, 1.5 * moduleLength);
  const auto across = [&](double modules) {
    const IntgPoint at = IntgPointSub(corner, ScaledTo(along, moduleLength * modules));
    return Segment{IntgPointSub(at, out), IntgPointAdd(at, out)};
  };
  const Segment near = across(kSideNear);
  const Segment far = across(kSideFar);
  const int steps =
      std::min(std::max(kMinSideSteps, LengthOf(IntgPointSub(near.to, near.from)) >> kIntgFixedBits), 4 * kSearchSteps);
  IntgSegmentStepper a({near.from.x, near.from.y}, {near.to.x, near.to.y}, steps);
  IntgSegmentStepper b({far.from.x, far.from.y}, {far.to.x, far.to.y}, steps);
  if (!EdgeBetween(ctx, a, b, nullptr)) return std::nullopt;
  return IntgLine{{a.At().x, a.At().y}, {b.At().x, b.At().y}};
}

// A timing side followed from its leg end: where it starts and how many times its box was nudged along it.
struct FollowedSide {
  IntgPoint start;
  int nudges;
};

inline constexpr int kEdgeBefore = 5;  // steps beyond the corner, outside the symbol
inline constexpr int kEdgePositions = 12;
inline constexpr int kMostEdgeSteps = 576;
inline constexpr int kMostEdgeSamples = 8;
inline constexpr int64_t kFlatSums = 512;  // the largest sum over the smallest that a real edge cannot exceed
inline constexpr int kStepsPerNudge = 4;

// The step that cuts the corner's distance to a side's start into four a nudge.
IntgPoint EdgeStep(IntgPoint corner, const FollowedSide& side) {
  const int parts = std::min(kStepsPerNudge * side.nudges, kMostEdgeSteps);
  return {(side.start.x - corner.x) / parts, (side.start.y - corner.y) / parts};
}

// How far the corner moves along the second side to lie on the first side's outer edge: at twelve places along the
// second side about the corner, grey sums parallel to the first side, ending there, change from the quiet zone to
// the timing pattern; the first crossing of 9/16 of their range, between two places, is the edge.
std::optional<IntgPoint> EdgeAlongSide(const IntgDmContext& ctx, IntgPoint corner, const FollowedSide& first,
                                       const FollowedSide& second) {
  const IntgPoint step = EdgeStep(corner, second);
  // One nudge of the first side apart, so that the samples take dark and light modules of its timing pattern alike.
  const int32_t spacing = kStepsPerNudge * LengthOf(EdgeStep(corner, first));
  const int samples = std::min(kStepsPerNudge * first.nudges, kMostEdgeSamples);
  if (spacing == 0 || (step.x == 0 && step.y == 0)) return std::nullopt;
  std::array<int64_t, kEdgePositions> sums{};
  std::array<int32_t, kMostEdgeSamples> line{};
  for (int j = 0; j < kEdgePositions; ++j) {
    const IntgPoint at = IntgPointAxpy(j - kEdgeBefore, step, corner);
    const IntgPoint towards = ScaledTo(IntgPointSub(at, first.start), spacing);
    const IntgPoint from = IntgPointAxpy(1 - samples, towards, at);
    const auto values = std::span(line).first(static_cast<size_t>(samples));
    IntgSampleLine(ctx.decodeContext->image, from, towards, values);
    for (const int32_t v : values) sums[static_cast<size_t>(j)] += Polarised(ctx, v);
  }
  const auto [low, high] = std::minmax_element(sums.begin() + 1, sums.end());
  if (*low * kFlatSums < *high) return std::nullopt;
  const int64_t threshold = *low + (*high - *low) * 9 / 16;
  for (int j = 1; j < kEdgePositions; ++j) {
    const int64_t before = sums[static_cast<size_t>(j - 1)];
    const int64_t after = sums[static_cast<size_t>(j)];
    if (before < threshold || after >= threshold) continue;
    const int64_t fraction = (before - threshold) * kIntgFixedOne / (before - after);  // of a step, in 1/4096
    const int64_t moved = int64_t{j - kEdgeBefore - 1} * kIntgFixedOne + fraction;
    return IntgPoint{static_cast<int32_t>(step.x * moved / kIntgFixedOne),
                     static_cast<int32_t>(step.y * moved / kIntgFixedOne)};
  }
  return std::nullopt;
}

}  // namespace

bool IntgDmAlignCorners(IntgDmContext& ctx) {
  IntgDmQuad& quad = *ctx.quad;
  auto& p = quad.corners;
  const IntgPoint top = IntgPointSub(p[kP2], p[kP1]);
  const IntgPoint right = IntgPointSub(p[kP2], p[kP3]);
  const IntgPoint moduleTop = quad.moduleStepTop == IntgPoint{} ? ScaledTo(top, kIntgFixedOne * 4) : quad.moduleStepTop;
  const IntgPoint moduleRight =
      quad.moduleStepRight == IntgPoint{} ? ScaledTo(right, kIntgFixedOne * 4) : quad.moduleStepRight;
  const auto topEdge = SideEdge(ctx, p[kP2], top, right, moduleRight);
  const auto rightEdge = SideEdge(ctx, p[kP2], right, top, moduleTop);
  if (!topEdge || !rightEdge) return false;
  const auto corner = IntgIntersectFixLines(*topEdge, *rightEdge);
  if (!corner) return false;
  IntgPoint p2 = *corner;
  if (!MoveOntoEdge(ctx, p2, top, p[kP3]) || !MoveOntoEdge(ctx, p2, right, p[kP1])) return false;
  IntgPoint p1 = p[kP1];
  IntgPoint p3 = p[kP3];
  if (!MoveOntoEdge(ctx, p1, IntgPointSub(p[kP1], p[kP0]), p2) ||
      !MoveOntoEdge(ctx, p3, IntgPointSub(p[kP3], p[kP0]), p2)) {
    return false;
  }
  p[kP1] = p1;
  p[kP2] = p2;
  p[kP3] = p3;
  quad.lines[2] = ToLineF(p1, p2);
  quad.lines[3] = ToLineF(p3, p2);
  return true;
}

bool IntgDmCornerFromLegEnds(IntgDmContext& ctx, const IntgDmLegEnd& e1, const IntgDmLegEnd& e3) {
  IntgDmQuad& quad = *ctx.quad;
  struct Box {
    IntgPoint end;
    IntgPoint v;
    IntgPoint q;
    std::array<IntgPoint, 4> probes;
    IntgLine base;
    int nudges = 0;
  };
  const auto makeBox = [](const IntgDmLegEnd& e, int turn) {
    Box box{.end = e.end, .v = e.offset};
    const IntgPoint perp = Perpendicular(e.offset);
    box.q = {turn * perp.x / 4, turn * perp.y / 4};
    const IntgPoint centre = IntgPointAdd(e.end, {e.offset.x / 2, e.offset.y / 2});
    box.probes = {IntgPointAxpy(2, box.q, centre), IntgPointAdd(centre, box.q), IntgPointSub(centre, box.q),
                  IntgPointAxpy(-2, box.q, centre)};
    box.base = {e.end, IntgPointAdd(e.end, e.offset)};
    return box;
  };
  std::array<Box, 2> boxes = {makeBox(e1, 1), makeBox(e3, -1)};
  const auto reach = [](const Box& box, IntgPoint x) {
    const double d = std::hypot(static_cast<double>(x.x - box.end.x), static_cast<double>(x.y - box.end.y));
    return d > 2.5 * std::max(LengthOf(box.v), 1) * (box.nudges + 1);
  };
  const auto probeSum = [&](IntgPoint at, IntgPoint v) {
    std::array<int32_t, 4> s{};
    IntgSampleLine(ctx.decodeContext->image, at, {v.x / 4, v.y / 4}, s);
    int32_t sum = 0;
    for (const int32_t x : s) sum += Polarised(ctx, x);
    return sum;
  };
  const ImageDescriptor& image = ctx.decodeContext->image;
  const int limit = std::max(image.width, image.height);
  auto x = IntgIntersectFixLines(boxes[0].base, boxes[1].base);
  if (!x) return false;
  for (int round = 0; round < limit; ++round) {
    bool changed = false;
    for (Box& box : boxes) {
      if (!reach(box, *x)) continue;
      std::array<int32_t, 4> s{};
      for (int k = 0; k < 4; ++k) {
        box.probes[static_cast<size_t>(k)] = IntgPointAxpy(2, box.v, box.probes[static_cast<size_t>(k)]);
        s[static_cast<size_t>(k)] = probeSum(box.probes[static_cast<size_t>(k)], box.v);
      }
      const int64_t d01 = int64_t{s[0] - s[1]} * (s[0] - s[1]);
      const int64_t d12 = int64_t{s[1] - s[2]} * (s[1] - s[2]);
      const int64_t d23 = int64_t{s[2] - s[3]} * (s[2] - s[3]);
      IntgPoint shift{};
      if (d12 < d23) shift = IntgPointSub(shift, box.q);
      if (d12 < d01) shift = IntgPointAdd(shift, box.q);
      for (IntgPoint& probe : box.probes) probe = IntgPointAdd(probe, shift);
      ++box.nudges;
      const IntgPoint centre = {(box.probes[1].x + box.probes[2].x) / 2, (box.probes[1].y + box.probes[2].y) / 2};
      box.base = {box.end, centre};
      changed = true;
    }
    if (!changed) break;
    x = IntgIntersectFixLines(boxes[0].base, boxes[1].base);
    if (!x) return false;
    if (round + 1 == limit) return false;
  }
  if (boxes[0].nudges < 2 || boxes[1].nudges < 2) return false;
  // Each side's outer edge, found from the other side, moves the corner along that other side.
  const auto alongSecond = EdgeAlongSide(ctx, *x, {boxes[0].end, boxes[0].nudges}, {boxes[1].end, boxes[1].nudges});
  const auto alongFirst = EdgeAlongSide(ctx, *x, {boxes[1].end, boxes[1].nudges}, {boxes[0].end, boxes[0].nudges});
  if (alongSecond && alongFirst) x = IntgPointAdd(*x, IntgPointAdd(*alongSecond, *alongFirst));
  quad.corners[kP2] = *x;
  quad.lines[2] = ToLineF(e1.end, *x);
  quad.lines[3] = ToLineF(e3.end, *x);
  return true;
}

int IntgDmQuadPlausible(const IntgDmContext& ctx, const std::array<IntgPoint, 4>& c) {
  const auto mid = [](IntgPoint a, IntgPoint b) { return IntgPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const std::array<std::pair<IntgPoint, IntgPoint>, 7> segments = {{
      {c[kP1], c[kP3]},
      {c[kP1], mid(c[kP2], c[kP3])},
      {c[kP1], mid(c[kP3], c[kP0])},
      {c[kP0], mid(c[kP1], c[kP2])},
      {c[kP0], mid(c[kP2], c[kP3])},
      {c[kP3], mid(c[kP0], c[kP1])},
      {c[kP3], mid(c[kP1], c[kP2])},
  }};
  const ImageDescriptor& image = ctx.decodeContext->image;
  int shares = 0;
  int edgesTotal = 0;
  std::array<int32_t, kMaxSegmentSamples> s{};
  std::array<int32_t, kMaxSegmentSamples> lower{};
  std::array<int32_t, kMaxSegmentSamples> upper{};
  std::array<int32_t, kMaxSegmentSamples + 1> edges{};
  for (auto [a, b] : segments) {
    IntgPoint from = {a.x >> kIntgFixedBits, a.y >> kIntgFixedBits};
    IntgPoint to = {b.x >> kIntgFixedBits, b.y >> kIntgFixedBits};
    IntgClipLineToImage(image, from, to);
    IntgClipLineToImage(image, to, from);
    const int n = IntgSampleSegment(image, from, to, s);
    if (n < 8) {
      shares += 50;
      continue;
    }
    IntgProfileEnvelopes(s.data(), n, lower.data(), upper.data(), 8, 10);
    const int count = IntgProfileToEdges(edges.data(), s.data(), n, lower.data(), upper.data(), 2, 0);
    edgesTotal += std::max(count - 3, 0);
    // Dark runs lie between a falling and the next rising edge.
    int dark = 0;
    for (int k = 1; k + 1 < count; k += 2) {
      dark += std::abs(edges[static_cast<size_t>(k + 1)]) - std::abs(edges[static_cast<size_t>(k)]);
    }
    const int lastEdge = std::max(std::abs(edges[static_cast<size_t>(std::max(count - 2, 1))]), 1);
    shares += std::clamp(dark * 100 / lastEdge, 0, 100);
  }
  if (ctx.inverted != 0) shares = 700 - shares;
  if (shares < kPlausibleMinShares || shares > kPlausibleMaxShares || edgesTotal < kPlausibleMinEdges) return 1;
  return 0;
}

bool IntgDmQuadValid(IntgDmQuad& quad) {
  const auto& l = quad.lines;
  const auto p0 = IntgIntersectLinesF(l[0], l[1]);
  const auto p1 = IntgIntersectLinesF(l[0], l[2]);
  const auto p2 = IntgIntersectLinesF(l[2], l[3]);
  const auto p3 = IntgIntersectLinesF(l[3], l[1]);
  if (!p0 || !p1 || !p2 || !p3) return false;
  const auto fixed = [](IntgPointF p) { return IntgPointFromFloatChecked(p); };
  const auto c0 = fixed(*p0);
  const auto c1 = fixed(*p1);
  const auto c2 = fixed(*p2);
  const auto c3 = fixed(*p3);
  if (!c0 || !c1 || !c2 || !c3) return false;
  if (IntgSegmentsIntersectFix(*c0, *c1, *c2, *c3) || IntgSegmentsIntersectFix(*c1, *c2, *c3, *c0)) return false;
  quad.corners = {*c0, *c1, *c2, *c3};
  return true;
}

}  // namespace kestro
