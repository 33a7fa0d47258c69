#include "decoders/qvo/geometry/bar_corners.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"

namespace kestro {
namespace {

// Moves the base to a fresh bar edge: the point 5 pixels before the end of a run.
constexpr int kBaseBack = 5;
constexpr int kMostProbes = 40;

// A walk along a bar: probes k steps along u from a base a little outside the bar, each measuring the run across it.
struct BarWalk {
  QvoPoint base;
  int k = 0;
  int expected = 5;  // the run that marks the bar's edge
  QvoPoint corner{};
  int run = 0;
  QvoPoint runEnd;
  QvoPoint probe;
};

// One probe. A dark pair at the probe means the base drifted into the bar: it moves back outside. False when the probe
// left the image; else the run is measured and, when it matches the expected one, its end is the corner so far.
bool Probe(const QvoGreyView& grey, BarWalk& walk, QvoPoint d, QvoPoint u, int t, bool& matched) {
  walk.probe = walk.base + QvoStep(u, walk.k);
  if (grey.Class(walk.probe, t) == kQvoOutside) return false;
  if (grey.Dark(walk.probe, t) && grey.Dark(walk.probe + QvoStep(d, 1), t)) {
    walk.base = grey.End(walk.probe, -d, t).end - QvoStep(d, kBaseBack);
    walk.probe = walk.base;
    walk.k = 0;
    walk.expected = 5;
  }
  const QvoRun r = grey.End(walk.probe, d, t);
  walk.run = r.steps;
  walk.runEnd = r.end;
  matched = std::abs(walk.run - walk.expected) <= 2;
  if (matched) {
    walk.corner = r.end;
    if (walk.run > 6) {
      walk.base = r.end - QvoStep(d, kBaseBack);
      walk.k = 1;
      walk.expected = 5;
    } else {
      walk.expected = walk.run;
    }
  }
  return true;
}

std::optional<QvoPoint> Finished(const BarWalk& walk, int stop) {
  if (walk.run < stop || walk.corner.x == 0 || walk.corner.y == 0) return std::nullopt;
  return walk.corner;
}

}  // namespace

std::optional<QvoPoint> QvoFollowBarToEnd(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, QvoPoint u,
                                          int length) {
  if (d == QvoPoint{}) return std::nullopt;
  const QvoGreyView grey{frames};
  const int t = grey.Mid(p - QvoStep(d, 15) + QvoStep(u, 10), d, length / 8);
  BarWalk walk{.base = p - QvoStep(d, kBaseBack), .k = 10};
  int previous = 0;
  int stable = 0;  // probes in a row whose runs agree without matching: the base sits beside the bar
  for (int probes = 0;;) {
    bool matched = false;
    if (!Probe(grey, walk, d, u, t, matched)) return std::nullopt;
    if (matched) {
      stable = 0;
    } else {
      if (std::abs(walk.run - previous) <= 2 && ++stable > 4) {
        walk.base = walk.runEnd - QvoStep(d, kBaseBack);
        stable = 0;
      }
      previous = walk.run;
    }
    --walk.k;
    if (!(++probes < kMostProbes && walk.run < length / 8 && grey.StrictlyInside(walk.probe))) break;
  }
  return Finished(walk, length / 8);
}

std::optional<QvoPoint> QvoFollowBarToEndFar(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, QvoPoint u,
                                             int length) {
  if (d == QvoPoint{}) return std::nullopt;
  const QvoGreyView grey{frames};
  int stop = length / 4;
  const int t1 = grey.Mid(p - QvoStep(d, 15) + QvoStep(u, 5), d, length / 4);
  // The bar's width across M.
  const QvoPoint m = p + QvoStep(u, 5);
  QvoPoint a = m;
  for (int k = 1; grey.Dark(a, t1) && k <= frames.workWidth + frames.workHeight; ++k) a = m - QvoStep(d, k);
  QvoPoint b = m + QvoStep(d, 1);
  for (int k = 2; grey.Dark(b, t1) && k <= frames.workWidth + frames.workHeight; ++k) b = m + QvoStep(d, k);
  const int width = QvoChebyshev(a, b);
  if (width == 0) return std::nullopt;
  const int n = 18 * width / 7 + 5;
  const QvoPoint z = b - QvoStep(d, n);
  const int t = grey.Mid(z, d, n - width);
  BarWalk walk{.base = z, .k = 5};
  for (int probes = 0;;) {
    bool matched = false;
    if (!Probe(grey, walk, d, u, t, matched)) return std::nullopt;
    // A short run at the first probe: the base is moved to the bar and the walk then needs only a shorter stop.
    constexpr int kShortFirstRun = 14;
    if (!matched && walk.k == 5 && walk.run <= kShortFirstRun) {
      walk.base = walk.runEnd - QvoStep(d, kBaseBack);
      stop = length / 8;
      walk.k = 1;
    }
    --walk.k;
    if (!(++probes < kMostProbes && walk.run < stop && grey.StrictlyInside(walk.probe))) break;
  }
  return Finished(walk, stop);
}

QvoOutlineRefinement QvoRefineOutlineCorners(QvoImageFrames& frames, QvoQuad& q) {
  QvoFullImageGuard guard(frames);
  guard.UseFullBinaryFrame();
  const int length = QvoChebyshev(q[0], q[1]);
  const QvoPoint d1 = QvoStepVector(q[0], q[1]);
  QvoPoint e = QvoStepVector(q[2], q[0]);
  if (int64_t{d1.y} * e.x - int64_t{d1.x} * e.y > 0) e = -e;
  const QvoPoint g = QvoStepVector(q[3], q[2]);
  QvoPoint f = QvoStepVector(q[3], q[1]);
  if (int64_t{g.x} * f.y - int64_t{g.y} * f.x > 0) f = -f;
  QvoQuad corners;
  const auto c0 = QvoFollowBarToEnd(frames, q[0], d1, e, length);
  if (!c0) return {};
  const auto c2 = QvoFollowBarToEnd(frames, q[2], d1, -e, length);
  if (!c2) return {};
  const auto c1 = QvoFollowBarToEndFar(frames, q[1], g, f, length);
  if (!c1) return {};
  const auto c3 = QvoFollowBarToEndFar(frames, q[3], g, -f, length);
  if (!c3) return {};
  corners = {*c0, *c1, *c2, *c3};
  QvoOutlineRefinement refinement{.found = true};
  if (std::all_of(corners.begin(), corners.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); })) {
    q = corners;
    refinement.replaced = true;
  }
  return refinement;
}

namespace {

// The two bar-end corners of one end of the scan. d points from outside the symbol into it.
struct EndCorners {
  QvoPoint first;   // walked along -v
  QvoPoint second;  // walked along +v
};
std::optional<EndCorners> CornersAtEnd(const QvoGreyView& grey, QvoPoint p, QvoPoint d, int window) {
  constexpr int kProbeAcross = 6;
  constexpr int kWalkOut = 4;
  const int t = grey.Mid(p - QvoStep(d, 8), d, window);
  if (!grey.Dark(p, t)) p = grey.Boundary(p, d, t).end;
  if (!grey.Dark(p, t)) return std::nullopt;
  const QvoPoint edge = grey.Boundary(p, -d, t).end;  // the first pixel outside the first bar
  const QvoPoint f = edge - QvoStep(d, 8);
  // Two probes beside the edge point find the bar's outer edge, and from it the bar's direction.
  const auto edgePoint = [&](QvoPoint probe) -> std::optional<QvoPoint> {
    if (!grey.Dark(probe, t)) probe = grey.Boundary(probe, d, t).end;
    if (!grey.Dark(probe, t)) return std::nullopt;
    const QvoRun back = grey.Boundary(probe, -d, t);
    QvoPoint point = back.end;
    if (back.steps > 2) {
      const QvoPoint once = grey.Boundary(probe, d, t).end;
      const QvoPoint twice = grey.Boundary(once, d, t).end;
      point = grey.Boundary(twice, -d, t).end;
    }
    if (point == edge) return std::nullopt;
    return point;
  };
  const auto a = edgePoint(f + QvoPoint{(kProbeAcross * d.y) >> 11, -((kProbeAcross * d.x) >> 11)});
  const auto b = edgePoint(f + QvoPoint{-((kProbeAcross * d.y) >> 11), (kProbeAcross * d.x) >> 11});
  QvoPoint v;
  if (a && b) {
    const QvoPoint e1 = QvoStepVector(*a, edge);
    const QvoPoint e2 = QvoStepVector(edge, *b);
    const auto across = [&](QvoPoint e) {
      const uint32_t len = std::max<uint32_t>(ImgIntSqrt(int64_t{e.x} * e.x + int64_t{e.y} * e.y), 1);
      return std::llabs(int64_t{d.x} * e.x + int64_t{d.y} * e.y) / len;
    };
    v = across(e2) < across(e1) ? e2 : e1;
  } else if (a) {
    v = QvoStepVector(*a, edge);
  } else if (b) {
    v = QvoStepVector(edge, *b);
  } else {
    return std::nullopt;
  }
  const int longest = std::max(grey.frames.workWidth, grey.frames.workHeight);
  const QvoPoint outward{(-kWalkOut * v.y) >> 11, (kWalkOut * v.x) >> 11};
  const QvoPoint towardsBar{v.y, -v.x};
  const auto walk = [&](int sense) {
    QvoPoint base = edge + outward;
    QvoPoint q = base;
    for (int k = 1;; ++k) {
      const QvoPoint next = base + QvoStep(v, 2 * k * sense);
      if (grey.Dark(next, t)) break;
      q = next;
      const QvoRun r = grey.Boundary(q, towardsBar, t);
      if (r.steps >= 2 && r.steps <= 6) base += QvoPoint{((r.steps - 4) * v.y) >> 11, ((r.steps - 4) * -v.x) >> 11};
      if (r.steps > 10 || 2 + 2 * k >= longest || grey.Class(r.end, t) == kQvoOutside) break;
    }
    return q + QvoPoint{(kWalkOut * v.y) >> 11, (-kWalkOut * v.x) >> 11};
  };
  return EndCorners{walk(-1), walk(1)};
}

}  // namespace

std::optional<QvoQuad> QvoSegmentCornersGrey(QvoImageFrames& frames, const QvoSegment& scan) {
  QvoFullImageGuard guard(frames);
  const QvoGreyView grey{frames};
  const int window = QvoChebyshev(scan.Start(), scan.End()) / 8 + 8;
  const QvoPoint d = QvoStepVector(scan.Start(), scan.End());
  const auto start = CornersAtEnd(grey, scan.Start(), d, window);
  if (!start) return std::nullopt;
  const auto far = CornersAtEnd(grey, scan.End(), -d, window);
  if (!far) return std::nullopt;
  const auto clamp = [&](QvoPoint p) {
    return QvoPoint{std::clamp(p.x, 0, frames.workWidth - 1), std::clamp(p.y, 0, frames.workHeight - 1)};
  };
  return QvoQuad{clamp(start->first), clamp(far->second), clamp(start->second), clamp(far->first)};
}

namespace {

// The run-end class of a scan end: a dark end is measured outwards, a light one inwards; a short run moves the end.
QvoPoint SnapScanEnd(const QvoGreyView& grey, QvoPoint s, QvoPoint inwards, int t) {
  constexpr int kShortRun = 5;
  const QvoRun run = grey.End(s, grey.Dark(s, t) ? -inwards : inwards, t);
  return run.steps < kShortRun ? run.end : s;
}

// The bar end beside a scan end: probes stepping out along the normal from a base just outside the bar, each
// accepted when the bar edge it meets lies at the probe's distance from the scan end.
constexpr int kFirstOffset = 5;
std::optional<QvoPoint> SideCorner(const QvoGreyView& grey, QvoPoint s, QvoPoint base, QvoPoint inwards, QvoPoint n,
                                   int t, int tolerance, int largest) {
  constexpr int kLongestRun = 20;
  for (const int side : {1, -1}) {
    std::optional<QvoPoint> corner;
    int accepted = 0;
    for (int k = 0;; ++k) {
      const int offset = kFirstOffset + k;
      const QvoRun r = grey.End(base + QvoStep(n, side * offset), inwards, t);
      if (accepted > 2 && r.steps > kLongestRun) break;
      if (r.steps < 2 || r.steps > kLongestRun) {
        corner.reset();
        break;
      }
      const int64_t distance = ImgPointDistSq(s, r.end);
      if (std::llabs(distance - int64_t{offset} * offset) <= tolerance) {
        corner = r.end;
        ++accepted;
      } else if (accepted > 0) {
        break;
      }
      if (k > largest || !grey.StrictlyInside(base)) {
        corner.reset();
        break;
      }
    }
    if (corner) return corner;
  }
  return std::nullopt;
}

// One walk along the outer edge of an end bar, moving its corner; see QvoLinearSymbolQuad.
struct EdgeWalk {
  QvoPoint base;
  QvoPoint travel;    // the direction along the bar
  int sense = 1;      // forwards or backwards along it
  QvoPoint across;    // the run direction, into the bar
  QvoPoint outward;   // from a dark probe back outside the bar
  QvoPoint darkStep;  // the neighbour that confirms a dark probe
  int reference = 0;
  bool reestimateAtThree = false;  // re-estimate on runs of 3, else whenever the run matches
  bool reestimateFromEnd = false;  // from the run's end, else from the probe
  int window = 0;
};
bool WalkEdge(const QvoGreyView& grey, const EdgeWalk& walk, int& threshold, QvoPoint& corner, int length,
              int largest) {
  QvoPoint base = walk.base;
  int k = 0, expected = 3, run = 0, steps = 0;
  bool found = false;
  QvoPoint q;
  do {
    // Backwards the offset is taken forwards and subtracted, so that it rounds towards the base as forwards.
    q = walk.sense > 0 ? base + QvoStep(walk.travel, k) : base - QvoStep(walk.travel, k);
    if (grey.Class(q, threshold) == kQvoOutside) return false;
    if (grey.Dark(q, threshold) && grey.Dark(q + walk.darkStep, threshold)) {
      base = q + walk.outward;
      q = base;
      k = 0;
      expected = 3;
    }
    const QvoRun r = grey.End(q, walk.across, threshold);
    run = r.steps;
    if (std::abs(run - expected) <= 2) {
      if (walk.reestimateAtThree ? run == 3 : run == expected) {
        const int fresh = grey.Mid(walk.reestimateFromEnd ? r.end : q, walk.across, walk.window);
        if (walk.reference == 0 || 100 * std::abs(fresh - walk.reference) / walk.reference < 5) threshold = fresh;
      }
      corner = r.end;
      found = true;
      if (run > 4) {
        base = r.end + walk.outward;
        k = 1;
        expected = 3;
      } else {
        expected = run;
      }
    }
    ++k;
    if (++steps > largest) run = length / 8;
  } while (grey.StrictlyInside(q) && run < length / 8);
  return found && run >= length / 8;
}

// The scan's ends moved onto the symbol's end bars, each with its threshold and the bar end found beside it: corners
// 0 and 1 before their walks, and corners 2 and 3.
struct ScanEnds {
  QvoPoint direction;  // of the scan as given, 11-bit
  int length = 0;      // the scan's length as given, the reference of every walk
  QvoPoint start, end;
  int startThreshold = 0, endThreshold = 0;
  std::optional<QvoPoint> startSide, endSide;
};

ScanEnds FindScanEnds(const QvoGreyView& grey, const QvoSegment& scan) {
  // The thresholds come from just outside each end, where the quiet zone meets the end bar.
  constexpr int kThresholdLead = 10;
  // The squared distances that a side corner may be off, at the start and at the far end.
  constexpr int kStartTolerance = 8, kFarTolerance = 9;
  ScanEnds ends{.start = scan.Start(), .end = scan.End()};
  const QvoPoint d = ends.direction = QvoStepVector(ends.start, ends.end);
  const QvoPoint n{-d.y, d.x};
  const int length = ends.length = QvoChebyshev(ends.start, ends.end);
  const int largest = std::max(grey.frames.workWidth, grey.frames.workHeight);
  ends.startThreshold = grey.Mid(ends.start - QvoStep(d, kThresholdLead), d, length / 8);
  ends.endThreshold = grey.Mid(ends.end + QvoStep(d, kThresholdLead), -d, length / 8);
  if (grey.Class(ends.start, ends.startThreshold) == kQvoOutside) return ends;
  ends.start = SnapScanEnd(grey, ends.start, d, ends.startThreshold);
  ends.startSide = SideCorner(grey, ends.start, ends.start - QvoStep(d, kFirstOffset), d, n, ends.startThreshold,
                              kStartTolerance, largest);
  if (!ends.startSide) return ends;
  ends.end = SnapScanEnd(grey, ends.end, -d, ends.endThreshold);
  ends.endSide =
      SideCorner(grey, ends.end, ends.end + QvoStep(d, kFirstOffset), -d, n, ends.endThreshold, kFarTolerance, largest);
  return ends;
}

// The traced sides crossed with the lines of the end bars give the corners roughly; each is then followed along its
// bar to the bar's end. The sides are in full-image coordinates.
std::optional<QvoQuad> CornersFromOutline(const QvoImageFrames& frames, const ScanEnds& ends,
                                          const QvoOutlineSides& sides) {
  const QvoPoint startSide = *ends.startSide, endSide = *ends.endSide;
  const QvoQuad crossings{QvoLineIntersect(sides.u0, sides.u1, startSide, ends.start),
                          QvoLineIntersect(sides.u0, sides.u1, ends.end, endSide),
                          QvoLineIntersect(sides.v0, sides.v1, startSide, ends.start),
                          QvoLineIntersect(sides.v0, sides.v1, ends.end, endSide)};
  // Each bar's direction, turned to the side of the scan direction that the walks expect.
  QvoPoint firstBar = QvoStepVector(crossings[2], crossings[0]);
  if (Cross(firstBar, ends.direction) > 0) firstBar = -firstBar;
  QvoPoint lastBar = QvoStepVector(crossings[3], crossings[1]);
  if (Cross(lastBar, QvoStepVector(crossings[2], crossings[3])) > 0) lastBar = -lastBar;
  const QvoPoint along{-sides.normal.y, sides.normal.x};  // the scan direction that the traced sides give
  const auto c0 = QvoFollowBarToEnd(frames, crossings[0], along, firstBar, ends.length);
  const auto c2 = QvoFollowBarToEnd(frames, crossings[2], along, -firstBar, ends.length);
  const auto c1 = QvoFollowBarToEnd(frames, crossings[1], -along, lastBar, ends.length);
  const auto c3 = QvoFollowBarToEnd(frames, crossings[3], -along, -lastBar, ends.length);
  if (!c0 || !c1 || !c2 || !c3) return std::nullopt;
  return QvoQuad{*c0, *c1, *c2, *c3};
}

// Four walks along the outer edges of the first and the last bar, each moving one corner to its bar's end. While a
// linked part is sought, a bar's second walk runs only when its first ended close to the side corner.
std::optional<QvoQuad> CornersAlongEndBars(const QvoGreyView& grey, ScanEnds ends, bool linkedPart) {
  constexpr int kClose = 9;  // squared pixels
  QvoPoint& start = ends.start;
  QvoPoint& end = ends.end;
  QvoPoint& startSide = *ends.startSide;
  QvoPoint& endSide = *ends.endSide;
  const int length = ends.length;
  const int largest = std::max(grey.frames.workWidth, grey.frames.workHeight);
  QvoPoint e = QvoStepVector(startSide, start);
  if (Cross(e, ends.direction) < 0) e = -e;
  QvoPoint f = QvoStepVector(endSide, end);
  if (Cross(f, QvoStepVector(startSide, endSide)) < 0) f = -f;
  // The first bar's walks run across it along (-ey, ex), the last bar's along (fy, -fx).
  const QvoPoint firstOut{(3 * e.y) >> 11, (-3 * e.x) >> 11};
  const QvoPoint firstDark{e.y >> 11, (-e.x) >> 11};
  const QvoPoint lastOut{(-3 * f.y) >> 11, (3 * f.x) >> 11};
  const QvoPoint lastDark{-((-f.y) >> 11), -(f.x >> 11)};
  const EdgeWalk firstBar{.base = start + firstOut,
                          .travel = e,
                          .across = {-e.y, e.x},
                          .outward = firstOut,
                          .darkStep = firstDark,
                          .reference = ends.startThreshold,
                          .reestimateAtThree = true,
                          .window = length / 8};
  EdgeWalk firstBarBack = firstBar;
  firstBarBack.base = startSide + firstOut;
  firstBarBack.sense = -1;
  firstBarBack.reestimateAtThree = false;
  firstBarBack.window = length / 4;
  const EdgeWalk lastBar{.base = end + lastOut,
                         .travel = f,
                         .across = {f.y, -f.x},
                         .outward = lastOut,
                         .darkStep = lastDark,
                         .reference = ends.endThreshold,
                         .window = length / 4};
  EdgeWalk lastBarBack = lastBar;
  lastBarBack.base = endSide + QvoPoint{(-5 * f.y) >> 11, (5 * f.x) >> 11};
  lastBarBack.sense = -1;
  lastBarBack.reestimateFromEnd = true;

  // The threshold each walk settles on carries over to the bar's second walk.
  int threshold = ends.startThreshold;
  if (!WalkEdge(grey, firstBar, threshold, start, length, largest)) return std::nullopt;
  if ((!linkedPart || ImgPointDistSq(start, startSide) <= kClose) &&
      !WalkEdge(grey, firstBarBack, threshold, startSide, length, largest)) {
    return std::nullopt;
  }
  threshold = ends.endThreshold;
  if (!WalkEdge(grey, lastBar, threshold, end, length, largest)) return std::nullopt;
  if ((!linkedPart || ImgPointDistSq(end, endSide) <= kClose) &&
      !WalkEdge(grey, lastBarBack, threshold, endSide, length, largest)) {
    return std::nullopt;
  }
  return QvoQuad{start, end, startSide, endSide};
}

}  // namespace

std::optional<QvoSymbolQuad> QvoLinearSymbolQuad(QvoImageFrames& frames, const QvoSegment& scan, bool linkedPart,
                                                 const QvoOutlineStep& traceOutline) {
  std::optional<QvoFullImageGuard> guard(std::in_place, frames);
  guard->UseFullBinaryFrame();
  const QvoGreyView grey{frames};
  const ScanEnds ends = FindScanEnds(grey, scan);
  // The outline step runs in the working image even when the ends were not found.
  const QvoImageFrames working = guard->Saved();
  guard.reset();
  std::optional<QvoOutlineSides> sides = traceOutline ? traceOutline() : std::nullopt;
  guard.emplace(frames);
  guard->UseFullBinaryFrame();
  if (!ends.startSide || !ends.endSide) return std::nullopt;

  QvoSymbolQuad quad;
  if (sides && !linkedPart) {
    for (QvoPoint* p : {&sides->u0, &sides->u1, &sides->v0, &sides->v1}) *p = QvoToFullCoords(working, *p);
    const auto corners = CornersFromOutline(frames, ends, *sides);
    if (!corners) return std::nullopt;
    quad.corners = *corners;
    quad.outline = *sides;
    quad.fromOutline = true;
  } else {
    const auto corners = CornersAlongEndBars(grey, ends, linkedPart);
    if (!corners) return std::nullopt;
    quad.corners = *corners;
  }
  if (!std::all_of(quad.corners.begin(), quad.corners.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); })) {
    return std::nullopt;
  }
  return quad;
}

}  // namespace kestro
