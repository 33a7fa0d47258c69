/*
 * Follows the first and last bar of a linear symbol in the grey image and turns the bar ends into
 * the symbol's outline, or into the direction of its long sides. QvoLinearSymbolBounds has
 * QvoTraceBarEdge run one BarPass each way along a bar, and a successful pass leaves its course
 * and irregular steps as a record in the shared tracer. QvoRepairLinearQuad judges the corners by
 * those records, so the traces have to come first, and rebuilds doubtful ones with
 * QvoFollowOutlineEdge. QvoTraceBarExtent puts the same trace and edge walk to work on a single
 * end.
 */
#include "decoders/qvo/geometry/outline.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"

namespace kestro {
namespace {

// A quarter turn that keeps the length: for u = (d.y, -d.x) it gives d back.
constexpr QvoPoint Across(QvoPoint u) { return {-u.y, u.x}; }  // the run direction of a walk along u

// A threshold moves only by more than a thirtieth of itself.
int Hysteresis(int current, int fresh) { return std::abs(current - fresh) < current / 30 ? current : fresh; }

// Measured once by QvoTraceBarEdge and shared by both passes. A run shorter than its minimum makes
// a step irregular; limit is the bar width assumed until the first course check has measured one.
struct PassStart {
  int threshold;
  int forwardThreshold;
  int backThreshold;
  int minForward;  // half the runs measured at the start
  int minBack;
  int limit;
};

// With ok false the other fields keep their defaults, so callers test ok before they use the end,
// the direction or the record.
struct Pass {
  bool ok = false;
  QvoPoint end;
  QvoPoint direction;
  QvoTraceRecord record;
  int steps = 0;
};

// One direction of a bar trace: probes step along u and are re-centred between the bar's two edges, with gaps for
// probes off the bar and a check of the course every fourth step.
class BarPass {
 public:
  // Expected width and allowance both start at limit, so before the first check a bar width from 0
  // to twice the limit is accepted: with limit 12, up to 24.
  BarPass(const QvoGreyView& grey, QvoPoint start, QvoPoint u, const PassStart& at)
      : grey_(grey),
        at_(at),
        start_(start),
        u_(u),
        passThreshold_(at.threshold),
        current_(at.threshold),
        forward_(at.forwardThreshold),
        back_(at.backThreshold),
        expected_(at.limit),
        allowed_(at.limit),
        centre_(start) {}

  // Probes lie k_ steps along u_ from the last centre. An accepted probe moves the centre and
  // restarts k_; a gap or a skipped probe lengthens k_ and leaves the centre where it was.
  Pass Run(int gapLimit) {
    constexpr int kMostIrregular = 12;
    for (;;) {
      const QvoPoint probe = centre_ + QvoStepRounded(u_, k_);
      if (QvoOutsideWorkingImage(grey_.frames, probe.x, probe.y)) {
        // A bar still at its expected width when the probe leaves the image has no visible end, so
        // the whole pass fails. If the last run was more than 2 off, the last good centre still
        // stands as the end.
        failed_ = std::abs(lastRun_ - expected_) <= 2;  // the bar runs on out of the image
        break;
      }
      // The threshold holds still against small changes: at 120 a fresh 123 is ignored, as 3 is
      // below 120 / 30 = 4, while 124 is taken.
      current_ = Hysteresis(current_, passThreshold_);
      // While the bar's edges are irregular the probes take longer steps.
      const int increment = consecutive_ != 0 ? 2 : 1;
      if (grey_.Class(probe, current_) != kQvoDark) {
        OffTheBar(probe, increment);
      } else {
        OnTheBar(probe, increment);
      }
      // With a gap limit of 0 the first gap ends the pass. An expected width of 0 means the last
      // check found no bar to measure, and the step count is capped by the image width.
      if (gaps_ > gapLimit || steps_ >= grey_.frames.workWidth || expected_ == 0 || consecutive_ >= kMostIrregular)
        break;
    }
    return Result();
  }

 private:
  static constexpr int kCheckEvery = 4;
  static constexpr int kWideLightGaps = 3;  // a probe in light wider than two bar runs counts as this many gaps

  // The runs across the bar on both sides of a point, each under its own threshold.
  std::pair<QvoRun, QvoRun> Runs(QvoPoint p, int forward, int back) const {
    // The two sides have separate thresholds because the light beside a bar may differ from one
    // side to the other.
    return {grey_.End(p, Across(u_), forward), grey_.End(p, -Across(u_), back)};
  }

  void OffTheBar(QvoPoint probe, int increment) {
    const auto [f, b] = Runs(probe, current_, current_);
    // With limit 12, light runs adding up to 25 or more set the count to 3 at once, which ends a
    // pass whose gap limit is 2 or less.
    gaps_ = f.steps + b.steps > 2 * at_.limit ? kWideLightGaps : gaps_ + 1;
    k_ += increment;
  }

  void OnTheBar(QvoPoint probe, int increment) {
    // The fresh thresholds stay in locals until the width has been accepted, so a probe that is
    // skipped cannot spoil the ones in use.
    const int freshForward = Hysteresis(forward_, grey_.Mid(probe, Across(u_), at_.limit));
    const int freshBack = Hysteresis(back_, grey_.Mid(probe, -Across(u_), at_.limit));
    const auto [f, b] = Runs(probe, freshForward, freshBack);
    // Kept for skipped probes as well, since Run compares the latest run with the expected width
    // at the image border.
    lastRun_ = f.steps + b.steps;
    if (std::abs(lastRun_ - expected_) > allowed_) {
      k_ += increment;  // skipped: nothing changes
      return;
    }
    forward_ = freshForward;
    back_ = freshBack;
    const QvoPoint next = QvoMidpoint(f.end, b.end);
    // Has to be compared before centre_ is overwritten below; k_ depends on the answer.
    const bool moved = next != centre_;
    // A short run on one side hints at a ragged edge. The step still counts and the centre still
    // moves, but the gap count is cleared by a regular step alone, and twelve irregular steps in a
    // row end the pass.
    if (f.steps < at_.minForward || b.steps < at_.minBack) {
      ++consecutive_;
      ++irregular_;
      drift_ += QvoPoint{2, 2};
    } else {
      consecutive_ = 0;
      gaps_ = 0;
    }
    centre_ = next;
    good_ = centre_;
    ++steps_;
    // A centre equal to the start would give a zero direction, and the probes would then stand
    // still. With an allowance of 12 the checks at 4 and 8 steps are passed over and the first one
    // comes at 12, when the course rests on a longer distance.
    if (steps_ % kCheckEvery == 0 && centre_ != start_ && steps_ >= allowed_ && expected_ > allowed_ / 4) CheckCourse();
    // If re-centring led back to the same point, the next probe goes one step further out;
    // otherwise a regular step at distance 1 would be followed by the identical probe.
    k_ = (moved ? 0 : 1) + (consecutive_ != 0 ? 2 : 1);
  }

  // The first check sets the course from the start to the centre and the drift expected between checks. Later ones
  // steer again while the centre keeps that drift and the bar its width, and count a change of drift as irregular.
  void CheckCourse() {
    const QvoPoint shift = centre_ - start_;
    if (!coursing_) {
      u_ = QvoStepVector(start_, centre_);
      // The mean shift per four steps, rounded by adding half the divisor. After 12 steps with a
      // shift of (13, 3) it is (58 / 12, 18 / 12) = (4, 1).
      expectedDrift_ = {(kCheckEvery * shift.x + steps_ / 2) / steps_, (kCheckEvery * shift.y + steps_ / 2) / steps_};
      coursing_ = true;
    } else {
      // Continuing that example, a shift of (17, 4) at step 16 leaves a change of (0, 0), which is
      // steady. One pixel of change on either axis is still tolerated.
      const QvoPoint change = shift - previousShift_ - expectedDrift_;
      const bool steady = std::abs(change.x) <= 1 && std::abs(change.y) <= 1;
      // Steering needs both a steady centre and a width within 2 of the allowance, and narrows the
      // allowance to the measured width. When just one of the two holds, neither branch runs and
      // only the measurements below are renewed.
      if (steady && std::abs(expected_ - allowed_) <= 2) {
        u_ = QvoStepVector(start_, centre_);
        passThreshold_ = (forward_ + back_) / 2;
        allowed_ = expected_;
      } else if (!steady && std::abs(expected_ - allowed_) > 2) {
        ++irregular_;
        drift_ += change;
      }
    }
    const auto [f, b] = Runs(centre_, forward_, back_);
    // Measured after any steering, because the runs go across the current u_. Run stops if this
    // comes out as 0.
    expected_ = f.steps + b.steps;
    previousShift_ = shift;
  }

  Pass Result() const {
    Pass pass;
    if (failed_ || !good_) return pass;
    pass.ok = true;
    pass.end = *good_;
    pass.direction = u_;
    pass.steps = steps_;
    // Irregular steps at the very end of the pass weigh double: 30 steps with 5 irregular ones,
    // the last of them final, give 30 / (5 + 1) = 5.
    const int irregularSteps = irregular_ + consecutive_;
    if (irregular_ > 0 && irregularSteps > 0) {
      pass.record.stepsPerIrregular = steps_ / irregularSteps;
      pass.record.drift = drift_;
    }
    pass.record.direction = u_;
    pass.record.threshold = current_;
    return pass;
  }

  // Both references point at locals of QvoTraceBarEdge, which outlive the temporary passes built
  // there.
  const QvoGreyView& grey_;
  const PassStart& at_;
  const QvoPoint start_;
  QvoPoint u_;
  int passThreshold_, current_;  // the pass's threshold, and the one the probes use, which follows it with hysteresis
  int forward_, back_;           // the thresholds of the runs on either side
  int expected_, allowed_;       // the bar's width across, and how far a run may be off it
  QvoPoint centre_;
  // Empty until a probe has been accepted, in which case Result reports failure.
  std::optional<QvoPoint> good_;  // the last centre on the bar
  // k_ is the distance of the next probe from the centre, in steps along u_.
  int gaps_ = 0, consecutive_ = 0, irregular_ = 0, steps_ = 0, k_ = 1, lastRun_ = 0;
  QvoPoint drift_{}, expectedDrift_{}, previousShift_{};
  bool coursing_ = false;
  bool failed_ = false;
};

}  // namespace

// Both passes start from the same point. For d = (2048, 0) the first goes towards smaller y and
// the second the opposite way. Start and result are in working-image coordinates, whatever the
// scale.
std::optional<QvoBarTrace> QvoTraceBarEdge(QvoOutlineTracer& tracer, QvoPoint start, QvoPoint d, int limit,
                                           int gapLimit, int slot) {
  QvoImageFrames& frames = tracer.frames;
  // A copy, taken before the guard below changes the frames: the conversion of the result needs
  // the scale and crop of the working image.
  const QvoImageFrames working = frames;
  // Bars are followed in full resolution.
  if (!working.WorkingIsFull()) {
    // At least 1, as it is used as a divisor.
    const int factor = std::max<int>(working.scaleFactor, 1);
    if (working.scaleMode == QvoScaleMode::Enlarged) {
      // The factor counts halves, so 4 means twice the size: x = 100 becomes 50, and a limit of 12
      // becomes 13 * 2 / 4 = 6.
      start = {start.x * 2 / factor, start.y * 2 / factor};
      limit = (limit + 1) * 2 / factor;
    } else if (working.scaleMode == QvoScaleMode::Reduced) {
      start = {start.x * factor / 2, start.y * factor / 2};
    }
    // The crop offset is in full-image pixels and so is added after the scaling.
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
  const Pass out = BarPass(grey, start, {d.y, -d.x}, at).Run(gapLimit);
  // Runs against the course the first pass ended on, which follows a tilted bar better than the
  // plain perpendicular used when that pass failed.
  const Pass back = BarPass(grey, start, out.ok ? -out.direction : QvoPoint{-d.y, d.x}, at).Run(gapLimit);
  if (out.ok) tracer.trace.records[first] = out.record;
  if (back.ok) tracer.trace.records[first + 1] = back.record;
  // Unless both directions are required the first pass alone decides, and a failed second pass
  // leaves the start point as end2.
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
  // Corners 0 and 2 share one long side, 1 and 3 the other.
  constexpr std::array<int, 4> kAlongSide{2, 3, 0, 1};
  for (int k = 0; k < 4; ++k) {
    QvoTraceRecord& record = tracer.trace.records[k];
    const int limit = k < 2 ? limit1 : limit2;
    const QvoPoint d = QvoStepVector(quad[k], quad[kAlongSide[k]]);
    const QvoPoint w = record.direction;
    const QvoPoint back = quad[k] - QvoStep(w, limit);
    // The threshold is taken limit steps back inside the symbol, where there are bars to measure
    // against; the line scanned below may be light throughout.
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
    // A dark pixel and a change of class count one each. With both limits 10 the mark is 20 / 3 =
    // 6: a bar 4 pixels wide gives 4 + 2 = 6 and is recorded, one of 3 pixels gives 5 and is
    // dropped.
    record.crossings = count >= (limit1 + limit2) / 3 ? count : 0;
  }
}

// Walks five steps outside the bar ends and looks inwards at every probe; where the light stops is
// a point of the edge. The base is shifted in or out to hold that distance. At most a third of the
// side between corners 0 and 2 is walked.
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
    // Measured from further outside towards the bars, so that the window takes in both light and
    // dark.
    const int t = grey.Mid(q + QvoStep(u, limit), -u, window);
    bool end = false;
    if (grey.Class(q, t) == kQvoDark) {
      // Dark just outside the symbol: a bar that sticks out, or the end of the symbol's side.
      if (i - lastDark < 6) {
        end = true;
      } else {
        const QvoRun dark = grey.End(q, u, t);
        // The light had already shrunk to almost nothing, so the walk has slipped into the bars.
        // It restarts five steps beyond the dark run; that base already includes the way covered
        // along v, hence offset 1.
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
      // When no point has been found after 2 * limit probes, the smallest distance seen replaces
      // the assumed five steps.
      if (points.empty() && i > 2 * limit) expected = smallest;
      // Strict for the first probes after a shift of the base, when the distance should match.
      // Early along the base whatever nearExpected admits is taken; later the margin is 2, so with
      // 5 expected, runs of 3 to 7 become points.
      const int tolerance = sinceCentring < 5 ? 1 : (offset <= 2 * limit + 5 ? std::abs(r - expected) : 2);
      const bool nearExpected = r != 0 && std::abs(r - expected) <= 4;
      // From where the light ends, at least one run along the side has to be longer than limit /
      // 2.
      const bool besideBars =
          !(grey.End(light.end, v, t).steps <= limit / 2 && grey.End(light.end, -v, t).steps <= limit / 2);
      if (nearExpected && besideBars) {
        if (std::abs(r - expected) <= tolerance) {
          if (points.size() < kMostPoints) {
            points.push_back(light.end);
          } else {
            // Once the list is full the last entry is replaced, so the back remains the newest
            // point.
            points.back() = light.end;
          }
        }
        if (r != expected && sinceCentring > 5) {
          // A run of 7 where 5 is expected moves the base 2 steps in towards the bars; a shorter
          // run moves it out.
          base -= QvoStep(u, r - expected);
          sinceCentring = 0;
        }
      }
    }
    if (end) break;
  }
  if (points.size() < 3) return std::nullopt;
  // The line runs from b near the start to a near the end of the walk, an order QvoTraceBarExtent
  // relies on. With limit 12 at least 14 points are needed before b is a found point instead of
  // the start.
  follow.a = points[points.size() - 2];
  follow.b = points.size() > static_cast<size_t>(limit + 1) ? points[1] : start;
  return follow;
}

// On false the quad may already hold one rebuilt corner, so the caller has to discard it.
bool QvoRepairLinearQuad(QvoOutlineTracer& tracer, QvoQuad& quad, int limit1, int limit2) {
  auto& records = tracer.trace.records;
  QvoCountOutlineCrossings(tracer, quad, limit1, limit2);
  for (QvoTraceRecord& r : records) {
    const int spread = std::abs(r.drift.x) + std::abs(r.drift.y);
    // Integer division sets a corner's tolerance: a spread of 3 over 4 steps gives 0 and passes as
    // good, while the hundredfold value 75 still tells it from a corner without drift.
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
    // The verdict overrides the measurements: the worse corner becomes bad whatever its mean, and
    // the other becomes good even if crossings were counted for it.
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
  // The ends count as unequal when one is under three quarters of the other: 70 against 100 gives
  // 280 < 300, but 75 against 100 does not.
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
  // A bad corner needs a good neighbour on its side and on its end. Two good corners provide that
  // only when diagonal: with 0 and 3 good, corner 1 leans on 3 and 0, and corner 2 on 0 and 3.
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
    // The new corner is where the followed edge meets the bar through the good corner of the same
    // end. Twenty steps between the two bar points keep its slope from being lost in whole pixels.
    quad[k] = QvoLineIntersect(edge->a, edge->b, bar, bar + QvoStep(records[endNeighbour].direction, kReach));
  }
  return true;
}

std::optional<QvoQuad> QvoLinearSymbolBounds(QvoOutlineTracer& tracer, QvoPoint p0, QvoPoint p1, int mode,
                                             int startLimit, int farLimit, bool eanUpc) {
  constexpr int kMostAttempts = 3;
  auto& cache = tracer.cache;
  tracer.trace.records = {};
  // Three attempts at either end block the outline until the cache is reset, even if the other end
  // has been traced.
  if (cache.attempts[0] >= kMostAttempts || cache.attempts[1] >= kMostAttempts) {
    cache.tracingStatus = 0;
    return std::nullopt;
  }
  const QvoPoint d = QvoStepVector(p0, p1);
  if (d == QvoPoint{}) return std::nullopt;
  const QvoImageFrames& frames = tracer.frames;
  const auto traceEnd = [&](int end, QvoPoint from, int limit, int slot) {
    if (cache.traced[end]) return true;
    // Counted before the trace so that failures use up attempts too; an end reused from the cache
    // costs none.
    ++cache.attempts[end];
    const auto bar = QvoTraceBarEdge(tracer, from, d, limit, mode, slot);
    if (!bar) return false;
    QvoPoint a = bar->end1, b = bar->end2;
    QvoBoxToFullCoords(frames, a, b, frames.cropOffset, frames.scaleMode, mode != 0);
    cache.traced[end] = true;
    cache.ends[end] = {a, b};
    return true;
  };
  // The far end is not tried, and its attempt not spent, when the start end fails.
  if (!traceEnd(0, p0, startLimit, 1) || !traceEnd(1, p1, farLimit, 0)) return std::nullopt;
  QvoQuad quad{cache.ends[0][0], cache.ends[0][1], cache.ends[1][0], cache.ends[1][1]};
  const int startLength = QvoChebyshev(quad[0], quad[1]);
  const int farLength = QvoChebyshev(quad[2], quad[3]);
  if (mode != 0) {
    // Neither end may be shorter than two thirds of the other: 70 against 100 passes with 210 >=
    // 200, 60 fails with 180.
    if (QvoRepairLinearQuad(tracer, quad, startLimit, farLimit) && 3 * startLength >= 2 * farLength &&
        3 * farLength >= 2 * startLength) {
      return quad;
    }
    // Forgetting the ends makes the next call trace both afresh; the attempt counts remain, so
    // this cannot go on without end.
    cache.traced = {};
    return std::nullopt;
  }
  const auto& r = tracer.trace.records;
  if ((r[0].stepsPerIrregular < 4 && r[2].stepsPerIrregular < 4) || eanUpc) return quad;
  // An irregular trace of one direction is rebuilt from the other by the shorter end's length.
  const int shorter = std::min(startLength, farLength);
  // Needs a fully regular opposite trace to build from. With ends of 80 and 60, corner 0 is put 60
  // steps from corner 1, in the direction it had before.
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
  // No far end is traced here, so the quad is stretched along d merely to bound the edge walks:
  // with limit 12 it is 192 steps long and allows 64 probes.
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
  // Both bar ends level with the start leave no weights to divide by.
  if (w1 + w2 == 0) return {};
  // The side nearer to the start counts more: with distances 10 and 30 the first direction is
  // weighted 30 / 40 and the second 10 / 40.
  return {(dir1.x * w2 + dir2.x * w1) / (w1 + w2), (dir1.y * w2 + dir2.y * w1) / (w1 + w2)};
}

}  // namespace kestro
