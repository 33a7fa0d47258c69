// Follows the straight outer edge of a dark region (a finder and the symbol's border beyond it) in both directions
// from a start point, probing across the edge every four pixels.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

constexpr int kHalfBuffer = 250;
constexpr int kAnchorInset = 5;    // steps beyond the edge that the probes start from
constexpr int kProbeSpacing = 4;   // steps along the edge between probes
constexpr int kEdgeTolerance = 3;  // steps by which an edge point may stray from the last one
constexpr int kTrimmedPoints = 2;  // dropped at each end, against corners rounded by blur
constexpr int kShortestTrimmedSide = 5;

// The edge points of one direction of the trace, nearest the start first.
std::vector<QvoPoint> TraceSide(const QvoImageFrames& frames, QvoPoint u, QvoPoint along, QvoPoint start,
                                int maxLength) {
  std::vector<QvoPoint> points;
  const int limit = frames.maxRunLength;
  const int maxIterations = std::max(frames.binaryWidth, frames.binaryHeight);
  QvoPoint anchor = start + QvoStep(u, kAnchorInset);
  int k = 0, expected = kAnchorInset;
  for (int iteration = 0; iteration <= maxIterations; ++iteration, k += kProbeSpacing) {
    const QvoPoint probe = anchor + QvoStep(along, k);
    if (QvoBinaryPixel(frames, probe.y, probe.x) == kQvoDark) {
      // The dark region widened: re-anchor beyond its new edge.
      const QvoWalk out = QvoWalkUntilSet(frames, probe, u, limit);
      if (out.steps > 0 && out.steps <= maxLength / 2) {
        anchor = out.end + QvoStep(u, kAnchorInset);
        k = 1;
        expected = kAnchorInset;
      }
    }
    const QvoWalk back = QvoWalkUntilClear(frames, probe, -u, limit);
    const int m = back.steps;
    if (m != 0 && std::abs(m - expected) <= kEdgeTolerance) {
      if (int(points.size()) <= kHalfBuffer) points.push_back(back.end);
      if (m > kAnchorInset) {
        anchor = back.end + QvoStep(u, kAnchorInset);
        k = 1;
        expected = kAnchorInset;
      } else {
        expected = m;
      }
    }
    if (m >= maxLength || !QvoPointInImage(frames, probe)) break;
  }
  return points;
}

}  // namespace

QvoQrTracedEdge QvoQrTraceEdge(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint d, QvoPoint start,
                               int maxLength, bool fit) {
  const QvoPoint along{-d.y, d.x};
  if (qr.traceMode == 0) {
    const int limit = frames.maxRunLength;
    const QvoWalk core = QvoWalkUntilSet(frames, start, d, limit);
    const QvoWalk light = QvoWalkUntilClear(frames, core.end, d, limit);
    const QvoWalk ring = QvoWalkUntilSet(frames, light.end, d, limit);
    // Started at a finder centre, whose rings lie within its width: the trace begins at the outer edge the walks
    // reached, which is this finder's own, however much nearer or farther than the top-left one it is.
    if (core.steps + light.steps + ring.steps <= qr.tlAxes.width) start = ring.end;
  }
  std::vector<QvoPoint> forward = TraceSide(frames, d, along, start, maxLength);
  std::vector<QvoPoint> backward = TraceSide(frames, d, -along, start, maxLength);
  const auto keep = [&](std::vector<QvoPoint>& side, int traced) {
    if (qr.traceMode == 0 && traced > kShortestTrimmedSide) side.resize(side.size() - kTrimmedPoints);
  };
  // The first backward point stands for both starts.
  const int forwardTraced = int(forward.size());
  if (!forward.empty() && !backward.empty()) forward.erase(forward.begin());
  keep(forward, forwardTraced);
  keep(backward, int(backward.size()));
  std::vector<QvoPoint> edge(forward.rbegin(), forward.rend());
  edge.insert(edge.end(), backward.begin(), backward.end());
  QvoQrTracedEdge result{{10, 10}, start, start};
  if (edge.empty()) return result;
  if (fit) result.direction = QvoFitSegment(edge, int(edge.size()) - 1);
  result.end1 = edge.front();
  result.end2 = edge.back();
  return result;
}

QvoQrTimingWalk QvoQrWalkTiming(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint start, QvoPoint d) {
  const int limit = frames.maxRunLength;
  const QvoWalk out = QvoWalkUntilSet(frames, start, d, limit);
  const QvoWalk light = QvoWalkUntilClear(frames, out.end, d, limit);
  const QvoWalk dark = QvoWalkUntilSet(frames, light.end, d, limit);
  QvoPoint first{(light.end.x + dark.end.x + 1) >> 1, (light.end.y + dark.end.y + 1) >> 1};
  const auto darkAt = [&](QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x) == kQvoDark; };
  if (const auto run = QvoRunCentreAlong(frames, first, d, qr.moduleRight >> 10); run && darkAt(run->centre))
    first = run->centre;
  QvoQrTimingWalk walk;
  walk.first = first;
  const int twoModules = qr.moduleRight >> 9;
  int travelled = twoModules, spacing = twoModules;
  QvoPoint previous = first, next = first;
  int t = 1;
  for (;; t += 2) {
    next = first + QvoPoint{int((int64_t{travelled} * d.x + 1024) >> 11), int((int64_t{travelled} * d.y + 1024) >> 11)};
    const QvoPoint middle{(previous.x + next.x) >> 1, (previous.y + next.y) >> 1};
    if (const auto run = QvoRunCentreAlong(frames, next, d, spacing / 2); run && darkAt(run->centre)) {
      next = run->centre;
      spacing = int(ImgIntSqrt(QvoDistanceSquared(previous.x, previous.y, next.x, next.y)));
    }
    spacing = std::max(spacing, 1);
    walk.last = next;
    travelled += spacing;
    previous = next;
    if (!darkAt(next) || QvoBinaryPixel(frames, middle.y, middle.x) != kQvoLight || !QvoPointInImage(frames, next))
      break;
  }
  walk.direction = QvoStepVector(first, next);
  walk.spacing = ((t + 3) / 2 + 2 * travelled) / (t + 3);
  walk.count = t - 2;
  return walk;
}

}  // namespace kestro::qvo
