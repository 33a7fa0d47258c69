#include "decoders/qvo/geometry/outline.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"

namespace kestro {
namespace {

constexpr QvoPoint Across(QvoPoint u) { return {-u.y, u.x}; }  // the run direction of a walk along u

// A threshold moves only by more than a thirtieth of itself.
int Hysteresis(int current, int fresh) { return std::abs(current - fresh) < current / 30 ? current : fresh; }

struct PassStart {
  int threshold;
  int forwardThreshold;
  int backThreshold;
  int minForward;  // half the runs measured at the start
  int minBack;
  int limit;
};

struct Pass {
  bool ok = false;
  QvoPoint end;
  QvoPoint direction;
  QvoTraceRecord record;
  int steps = 0;
};

// One direction of a bar trace: probes step along u and are re-centred between the bar's two edges, with gaps for
// probes off the bar and a check of the course every fourth step.
Pass TracePass(const QvoGreyView& grey, QvoPoint start, QvoPoint u, int gapLimit, const PassStart& at) {
  constexpr int kCheckEvery = 4;
  constexpr int kMostIrregular = 12;
  int passThreshold = at.threshold;
  int current = passThreshold;
  int tF = at.forwardThreshold, tB = at.backThreshold;
  int expected = at.limit;
  int allowed = at.limit;
  QvoPoint centre = start;
  std::optional<QvoPoint> good;
  int gaps = 0, consecutive = 0, irregular = 0, steps = 0, k = 1, lastRun = 0;
  QvoPoint drift{}, expectedDrift{}, previousShift{};
  bool coursing = false;
  bool failed = false;
  const auto runs = [&](QvoPoint p, int f, int b) {
    return std::pair{grey.End(p, Across(u), f), grey.End(p, -Across(u), b)};
  };
  for (;;) {
    const QvoPoint probe = centre + QvoStepRounded(u, k);
    if (QvoOutsideWorkingImage(grey.frames, probe.x, probe.y)) {
      failed = std::abs(lastRun - expected) <= 2;  // the bar runs on out of the image
      break;
    }
    current = Hysteresis(current, passThreshold);
    const int increment = consecutive != 0 ? 2 : 1;
    if (grey.Class(probe, current) != kQvoDark) {
      const auto [f, b] = runs(probe, current, current);
      gaps = f.steps + b.steps > 2 * at.limit ? 3 : gaps + 1;
      k += increment;
    } else {
      const int freshF = Hysteresis(tF, grey.Mid(probe, Across(u), at.limit));
      const int freshB = Hysteresis(tB, grey.Mid(probe, -Across(u), at.limit));
      const auto [f, b] = runs(probe, freshF, freshB);
      lastRun = f.steps + b.steps;
      if (std::abs(lastRun - expected) > allowed) {
        k += increment;  // skipped: nothing changes
      } else {
        tF = freshF;
        tB = freshB;
        const QvoPoint next = QvoMidpoint(f.end, b.end);
        const bool moved = next != centre;
        if (f.steps < at.minForward || b.steps < at.minBack) {
          ++consecutive;
          ++irregular;
          drift += QvoPoint{2, 2};
        } else {
          consecutive = 0;
          gaps = 0;
        }
        centre = next;
        good = centre;
        ++steps;
        if (steps % kCheckEvery == 0 && centre != start && steps >= allowed && expected > allowed / 4) {
          const QvoPoint shift = centre - start;
          if (!coursing) {
            u = QvoStepVector(start, centre);
            expectedDrift = {(4 * shift.x + steps / 2) / steps, (4 * shift.y + steps / 2) / steps};
            coursing = true;
          } else {
            const QvoPoint change = shift - previousShift - expectedDrift;
            const bool steady = std::abs(change.x) <= 1 && std::abs(change.y) <= 1;
            if (steady && std::abs(expected - allowed) <= 2) {
              u = QvoStepVector(start, centre);
              passThreshold = (tF + tB) / 2;
              allowed = expected;
            } else if (!steady && std::abs(expected - allowed) > 2) {
              ++irregular;
              drift += change;
            }
          }
          const auto [cf, cb] = runs(centre, tF, tB);
          expected = cf.steps + cb.steps;
          previousShift = shift;
        }
        k = (moved ? 0 : 1) + (consecutive != 0 ? 2 : 1);
      }
    }
    if (gaps > gapLimit || steps >= grey.frames.workWidth || expected == 0 || consecutive >= kMostIrregular) break;
  }
  Pass pass;
  if (failed || !good) return pass;
  pass.ok = true;
  pass.end = *good;
  pass.direction = u;
  pass.steps = steps;
  const int irregularSteps = irregular + consecutive;
  if (irregular > 0 && irregularSteps > 0) {
    pass.record.stepsPerIrregular = steps / irregularSteps;
    pass.record.drift = drift;
  }
  pass.record.direction = u;
  pass.record.threshold = current;
  return pass;
}

}  // namespace

std::optional<QvoBarTrace> QvoTraceBarEdge(QvoOutlineTracer& tracer, QvoPoint start, QvoPoint d, int limit,
                                           int gapLimit, int slot) {
  QvoImageFrames& frames = tracer.frames;
  const QvoImageFrames working = frames;
  // Bars are followed in full resolution.
  if (!working.WorkingIsFull()) {
    const int factor = std::max<int>(working.scaleFactor, 1);
    if (working.scaleMode == QvoScaleMode::Enlarged) {
      start = {start.x * 2 / factor, start.y * 2 / factor};
      limit = (limit + 1) * 2 / factor;
    } else if (working.scaleMode == QvoScaleMode::Reduced) {
      start = {start.x * factor / 2, start.y * factor / 2};
    }
    start += working.cropOffset;
  }
  QvoFullImageGuard guard(frames);
  const QvoGreyView grey{frames};
  const int tF = grey.Mid(start, d, limit);
  const int tB = grey.Mid(start, -d, limit);
  const int wF = grey.End(start, d, tF).steps;
  const int wB = grey.End(start, -d, tB).steps;
  const PassStart at{(tF + tB) / 2, tF, tB, wF / 2, wB / 2, limit};
  const int first = slot == 1 ? 0 : 2;
  const Pass out = TracePass(grey, start, {d.y, -d.x}, gapLimit, at);
  const Pass back = TracePass(grey, start, out.ok ? -out.direction : QvoPoint{-d.y, d.x}, gapLimit, at);
  if (out.ok) tracer.trace.records[first] = out.record;
  if (back.ok) tracer.trace.records[first + 1] = back.record;
  const bool ok = tracer.cache.bothDirectionsRequired == 0 ? out.ok : out.ok && back.ok;
  if (!ok) return std::nullopt;
  QvoBarTrace bar{out.end, back.ok ? back.end : start, out.steps + back.steps};
  const auto toWorking = [&](QvoPoint p) { return QvoToWorkingCoords(working, p); };
  bar.end1 = toWorking(bar.end1);
  bar.end2 = toWorking(bar.end2);
  return bar;
}

void QvoCountOutlineCrossings(QvoOutlineTracer& tracer, const QvoQuad& quad, int limit1, int limit2) {
  QvoFullImageGuard guard(tracer.frames);
  const QvoGreyView grey{tracer.frames};
  constexpr std::array<int, 4> kAlongSide{2, 3, 0, 1};
  for (int k = 0; k < 4; ++k) {
    QvoTraceRecord& record = tracer.trace.records[k];
    const int limit = k < 2 ? limit1 : limit2;
    const QvoPoint d = QvoStepVector(quad[k], quad[kAlongSide[k]]);
    const QvoPoint w = record.direction;
    const QvoPoint back = quad[k] - QvoStep(w, limit);
    const int t = (grey.Mid(back, d, 2 * limit) + grey.Mid(back, -d, 2 * limit)) / 2;
    // Just beyond the corner, from limit before it along the side.
    const QvoPoint from = quad[k] + QvoStep(w, 3) - QvoStep(d, limit);
    int previous = grey.Class(from, t);
    int count = 0;
    for (int i = 1; i < limit1 + limit2; ++i) {
      const int cls = grey.Class(from + QvoStep(d, i), t);
      if (cls == kQvoDark) ++count;
      if (cls != previous) ++count;
      previous = cls;
    }
    record.crossings = count >= (limit1 + limit2) / 3 ? count : 0;
  }
}

std::optional<QvoEdgeFollow> QvoFollowOutlineEdge(QvoOutlineTracer& tracer, QvoPoint u, QvoPoint v, QvoPoint start,
                                                  int limit, const QvoQuad& quad) {
  constexpr size_t kMostPoints = 200;
  constexpr int kOutside = 5;
  QvoFullImageGuard guard(tracer.frames);
  const QvoGreyView grey{tracer.frames};
  auto& points = tracer.trace.edgePoints;
  points.clear();
  QvoEdgeFollow follow{start, start};
  QvoPoint base = start + QvoStep(u, kOutside);
  int offset = 2 * limit;
  int expected = kOutside;
  int smallest = 10000;
  int lastLight = 0;
  int lastDark = 0;
  int sinceCentring = 0;
  const int iterations = QvoChebyshev(quad[0], quad[2]) / 3;
  const int window = QvoChebyshev(quad[0], quad[1]) / 2;
  for (int i = 1; i <= iterations; ++i, ++offset, ++sinceCentring) {
    const QvoPoint q = base + QvoStep(v, offset);
    if (!QvoInsideView(q.x, q.y, grey.frames.Working())) break;
    const int t = grey.Mid(q + QvoStep(u, limit), -u, window);
    bool end = false;
    if (grey.Class(q, t) == kQvoDark) {
      // Dark just outside the symbol: a bar that sticks out, or the end of the symbol's side.
      if (i - lastDark < 6) {
        end = true;
      } else {
        const QvoRun dark = grey.End(q, u, t);
        if (lastLight < 2 && dark.steps > 0 && dark.steps < 6) {
          base = dark.end + QvoStep(u, kOutside);
          offset = 1;
          expected = kOutside;
          sinceCentring = 0;
          end = grey.Class(base, t) == kQvoDark;
        } else {
          end = grey.Class(dark.end, t) == kQvoDark;
        }
      }
      lastDark = i;
    } else {
      const QvoRun light = grey.End(q, -u, t);
      const int r = light.steps;
      if (i % 2 == 1) lastLight = r;
      smallest = std::min(smallest, r);
      if (points.empty() && i > 2 * limit) expected = smallest;
      const int tolerance = sinceCentring < 5 ? 1 : (offset <= 2 * limit + 5 ? std::abs(r - expected) : 2);
      const bool nearExpected = r != 0 && std::abs(r - expected) <= 4;
      const bool besideBars =
          !(grey.End(light.end, v, t).steps <= limit / 2 && grey.End(light.end, -v, t).steps <= limit / 2);
      if (nearExpected && besideBars) {
        if (std::abs(r - expected) <= tolerance) {
          if (points.size() < kMostPoints) {
            points.push_back(light.end);
          } else {
            points.back() = light.end;
          }
        }
        if (r != expected && sinceCentring > 5) {
          base -= QvoStep(u, r - expected);
          sinceCentring = 0;
        }
      }
    }
    if (end) break;
  }
  if (points.size() < 3) return std::nullopt;
  follow.a = points[points.size() - 2];
  follow.b = points.size() > static_cast<size_t>(limit + 1) ? points[1] : start;
  return follow;
}

bool QvoRepairLinearQuad(QvoOutlineTracer& tracer, QvoQuad& quad, int limit1, int limit2) {
  auto& records = tracer.trace.records;
  QvoCountOutlineCrossings(tracer, quad, limit1, limit2);
  for (QvoTraceRecord& r : records) {
    const int spread = std::abs(r.drift.x) + std::abs(r.drift.y);
    r.meanDrift = r.stepsPerIrregular == 0 ? 0 : spread / r.stepsPerIrregular;
    r.meanDrift100 = r.stepsPerIrregular == 0 ? 0 : spread * 100 / r.stepsPerIrregular;
  }
  // Ends of unequal length: the end whose trace drifted much more is the wrong one.
  const int startEnd = QvoChebyshev(quad[0], quad[1]);
  const int farEnd = QvoChebyshev(quad[2], quad[3]);
  const auto decide = [&](int a, int b) {
    const auto mark = [&](int bad, int fine) {
      records[bad].meanDrift = 1;
      records[fine].meanDrift = 0;
      records[fine].crossings = 0;
    };
    if (records[a].meanDrift100 > 2 * records[b].meanDrift100) {
      mark(a, b);
      return true;
    }
    if (records[b].meanDrift100 > 2 * records[a].meanDrift100) {
      mark(b, a);
      return true;
    }
    return false;
  };
  if (4 * startEnd < 3 * farEnd) {
    decide(0, 2);
    decide(1, 3);
  } else if (4 * farEnd < 3 * startEnd) {
    if (!decide(0, 2)) decide(1, 3);
  }
  std::array<bool, 4> good{};
  int goodCount = 0;
  for (int k = 0; k < 4; ++k) {
    good[k] = records[k].meanDrift == 0 && records[k].crossings == 0;
    goodCount += good[k];
  }
  if (goodCount == 4) {
    tracer.trace.stored = QvoQuad{quad[0], quad[2], quad[1], quad[3]};
    return true;
  }
  const bool diagonal = goodCount == 2 && ((good[0] && good[3]) || (good[1] && good[2]));
  if (!diagonal && goodCount != 3) return false;
  constexpr int kReach = 20;
  for (int k = 0; k < 4; ++k) {
    if (good[k]) continue;
    // Along the long side from its good neighbour there, across to the line of the bar at this end.
    const int sideNeighbour = k ^ 2;
    const int endNeighbour = k ^ 1;
    if (!good[sideNeighbour] || !good[endNeighbour]) continue;
    const auto edge =
        QvoFollowOutlineEdge(tracer, records[sideNeighbour].direction, QvoStepVector(quad[sideNeighbour], quad[k]),
                             quad[sideNeighbour], k < 2 ? limit1 : limit2, quad);
    if (!edge) return false;
    const QvoPoint bar = quad[endNeighbour];
    quad[k] = QvoLineIntersect(edge->a, edge->b, bar, bar + QvoStep(records[endNeighbour].direction, kReach));
  }
  return true;
}

std::optional<QvoQuad> QvoLinearSymbolBounds(QvoOutlineTracer& tracer, QvoPoint p0, QvoPoint p1, int mode,
                                             int startLimit, int farLimit, bool eanUpc) {
  constexpr int kMostAttempts = 3;
  auto& cache = tracer.cache;
  tracer.trace.records = {};
  if (cache.attempts[0] >= kMostAttempts || cache.attempts[1] >= kMostAttempts) {
    cache.tracingStatus = 0;
    return std::nullopt;
  }
  const QvoPoint d = QvoStepVector(p0, p1);
  if (d == QvoPoint{}) return std::nullopt;
  const QvoImageFrames& frames = tracer.frames;
  const auto traceEnd = [&](int end, QvoPoint from, int limit, int slot) {
    if (cache.traced[end]) return true;
    ++cache.attempts[end];
    const auto bar = QvoTraceBarEdge(tracer, from, d, limit, mode, slot);
    if (!bar) return false;
    QvoPoint a = bar->end1, b = bar->end2;
    QvoBoxToFullCoords(frames, a, b, frames.cropOffset, frames.scaleMode, mode != 0);
    cache.traced[end] = true;
    cache.ends[end] = {a, b};
    return true;
  };
  if (!traceEnd(0, p0, startLimit, 1) || !traceEnd(1, p1, farLimit, 0)) return std::nullopt;
  QvoQuad quad{cache.ends[0][0], cache.ends[0][1], cache.ends[1][0], cache.ends[1][1]};
  const int startLength = QvoChebyshev(quad[0], quad[1]);
  const int farLength = QvoChebyshev(quad[2], quad[3]);
  if (mode != 0) {
    if (QvoRepairLinearQuad(tracer, quad, startLimit, farLimit) && 3 * startLength >= 2 * farLength &&
        3 * farLength >= 2 * startLength) {
      return quad;
    }
    cache.traced = {};
    return std::nullopt;
  }
  const auto& r = tracer.trace.records;
  if ((r[0].stepsPerIrregular < 4 && r[2].stepsPerIrregular < 4) || eanUpc) return quad;
  // An irregular trace of one direction is rebuilt from the other by the shorter end's length.
  const int shorter = std::min(startLength, farLength);
  if (r[0].stepsPerIrregular >= 4 && r[1].stepsPerIrregular == 0) {
    quad[0] = quad[1] + QvoStep(QvoStepVector(quad[1], quad[0]), shorter);
  }
  if (r[2].stepsPerIrregular >= 4 && r[3].stepsPerIrregular == 0) {
    quad[2] = quad[3] + QvoStep(QvoStepVector(quad[3], quad[2]), shorter);
  }
  return quad;
}

QvoPoint QvoTraceBarExtent(QvoOutlineTracer& tracer, QvoPoint start, QvoPoint far, int gapLimit, bool fromStart,
                           int limit) {
  const QvoPoint from = fromStart ? start : far;
  const QvoPoint to = fromStart ? far : start;
  const QvoPoint d = QvoStepVector(from, to);
  const int first = fromStart ? 0 : 2;
  const auto bar = QvoTraceBarEdge(tracer, from, d, limit, gapLimit, fromStart ? 1 : 0);
  if (!bar) return {};
  const QvoPoint reach = QvoStep(d, 16 * limit);
  const QvoQuad quad{bar->end1, bar->end2, bar->end1 + reach, bar->end2 + reach};
  const auto& records = tracer.trace.records;
  const auto side1 = QvoFollowOutlineEdge(tracer, records[first].direction, d, bar->end1, limit, quad);
  if (!side1) return {};
  const auto side2 = QvoFollowOutlineEdge(tracer, records[first + 1].direction, d, bar->end2, limit, quad);
  if (!side2) return {};
  const QvoPoint dir1 = QvoStepVector(side1->b, side1->a);
  const QvoPoint dir2 = QvoStepVector(side2->b, side2->a);
  const bool xMajor = std::abs(d.x) >= std::abs(d.y);
  const int w1 = std::abs(xMajor ? bar->end1.y - from.y : bar->end1.x - from.x);
  const int w2 = std::abs(xMajor ? bar->end2.y - from.y : bar->end2.x - from.x);
  if (w1 + w2 == 0) return {};
  return {(dir1.x * w2 + dir2.x * w1) / (w1 + w2), (dir1.y * w2 + dir2.y * w1) / (w1 + w2)};
}

}  // namespace kestro
