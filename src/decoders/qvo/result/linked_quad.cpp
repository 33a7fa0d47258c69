// Locating the 2D component of a composite symbol from the two points where a line last met its sides: the
// corners beside them, then each edge followed to its far corner, and a test that the four make a plausible
// quadrilateral.
#include "decoders/qvo/result/linked_quad.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"

namespace kestro::qvo {

namespace {

// The working image the location reads, with its thresholded classes and runs.
struct QuadSearch {
  const QvoImageFrames& frames;
  const uint8_t* pixels;
  int length;  // L: the longer axis of A to B

  int ClassAt(QvoPoint p, int threshold) const { return QvoThresholdPixel(frames, pixels, p.x, p.y, threshold); }
  QvoRun Run(QvoPoint from, int threshold, QvoPoint d) const {
    return QvoRunEnd(frames, pixels, from.x, from.y, threshold, d);
  }
  bool StrictlyInside(QvoPoint p) const {
    return p.x > 0 && p.x < frames.workWidth && p.y > 0 && p.y < frames.workHeight;
  }
  int Reach() const { return std::max<int>(frames.workWidth, frames.workHeight); }
};

// Moves a point along or against d to the end of its run: light runs go along `lightAlong`, dark ones against it.
// None when the point lies outside.
std::optional<QvoRun> SnapRun(const QuadSearch& q, QvoPoint p, int threshold, QvoPoint lightAlong) {
  const int cls = q.ClassAt(p, threshold);
  if (cls == kQvoOutside) return std::nullopt;
  return q.Run(p, threshold, cls == kQvoLight ? lightAlong : -lightAlong);
}

// How far a run's end lies off the line along `reference`, given as its offset `off` from a point of that line,
// measured across the reference: dividing by its smaller component would magnify a pixel of jitter.
int DeviationAcross(QvoPoint reference, QvoPoint off) {
  if (reference.x == 0) return off.x;
  if (reference.y == 0) return off.y;
  if (std::abs(reference.x) >= std::abs(reference.y)) return off.y - int(int64_t(off.x) * reference.y / reference.x);
  return off.x - int(int64_t(off.y) * reference.x / reference.y);
}

// The corner of the 2D part beside an outline point P: lines start at `base` + k N, N square to d on one side and then
// the other, and run along `along`; the corner is the last run end that keeps to the direction from the first run's
// end to P.
std::optional<QvoPoint> FindCorner(const QuadSearch& q, QvoPoint p, QvoPoint base, QvoPoint d, QvoPoint along,
                                   int threshold) {
  constexpr int kFirstLine = 10;
  constexpr int kShortestRun = 5, kLongestRun = 20;
  constexpr int kEnoughGood = 2;
  constexpr int kMostDeviation = 1;  // pixels
  for (const QvoPoint normal : {QvoPoint{-d.y, d.x}, QvoPoint{d.y, -d.x}}) {
    int good = 0;
    std::optional<QvoPoint> lastGood;
    QvoPoint reference{};
    int line = kFirstLine;
    bool missed = false;
    while (!missed) {
      const QvoRun run = q.Run(base + QvoStep(normal, line), threshold, along);
      bool nextLine = false;
      if (good > kEnoughGood && run.steps > kLongestRun) return lastGood;
      if (run.steps < kShortestRun || run.steps > kLongestRun) {
        missed = true;
      } else if (line == kFirstLine) {
        reference = p - run.end;
        nextLine = true;
      } else if (std::abs(DeviationAcross(reference, p - run.end)) <= kMostDeviation) {
        lastGood = run.end;
        ++good;
        nextLine = true;
      } else if (good > 0) {
        return lastGood;
      } else {
        missed = true;
      }
      if (nextLine) {
        ++line;
        if (line - kFirstLine > q.Reach()) return std::nullopt;
        // The start of the next line must lie in the image.
        if (!q.StrictlyInside(base + QvoStep(normal, line)) || line > good + kFirstLine + 1) missed = true;
      }
    }
    if (line == kFirstLine + 2 && lastGood) return lastGood;
  }
  return std::nullopt;
}

// Follows one edge of the 2D part from P along `sense` times `along`, measuring runs across it along `across`, until
// the run across is a long one (an eighth of L): P then is the edge's corner. False when the walk leaves the image
// first.
bool TrackEdge(const QuadSearch& q, QvoPoint& p, QvoPoint along, int sense, QvoPoint across, int& threshold,
               int startOffset) {
  constexpr int kExpectedRun = 3;
  constexpr int kRunSlack = 2;                // a run this much off the expected one still follows the edge
  constexpr int kLongestStep = 4;             // a longer run across restarts the walk from its end
  const QvoPoint back = QvoStep(-across, 3);  // 3 pixels back across the edge
  QvoPoint walkStart = p + QvoStep(-across, startOffset);
  int stepsAlong = 0, expected = kExpectedRun, walked = 0;
  const int longRun = q.length / 8;
  for (;;) {
    QvoPoint at = walkStart + QvoStep(along, stepsAlong) * sense;
    const int cls = q.ClassAt(at, threshold);
    if (cls == kQvoOutside) return false;
    if (cls == kQvoDark) {
      walkStart = at + back;
      at = walkStart;
      stepsAlong = 0;
      expected = kExpectedRun;
    }
    const QvoRun run = q.Run(at, threshold, across);
    int steps = run.steps;
    if (std::abs(steps - expected) <= kRunSlack) {
      if (steps == expected) threshold = QvoLineMidThreshold(q.frames, q.pixels, p.x, p.y, q.length / 4, across);
      expected = steps;
      p = run.end;
      if (steps > kLongestStep) {
        expected = kExpectedRun;
        stepsAlong = 1;
        walkStart = run.end + back;
      }
    }
    ++stepsAlong;
    if (++walked > q.Reach()) steps = longRun;
    if (!q.StrictlyInside(at) || steps >= longRun) return steps >= longRun;
  }
}

int FoldedAngle(int a, int b) {
  int difference = std::abs(a - b) % 360;
  return difference > 180 ? 360 - difference : difference;
}
int DirectionDeg(QvoPoint from, QvoPoint to) {
  const int angle = ImgAtan2Deg(to.y - from.y, to.x - from.x);
  return angle < 0 ? angle + 360 : angle;
}

// Right-ish corners and opposite sides of about one length.
bool PlausibleQuad(QvoPoint a, QvoPoint b, QvoPoint cb, QvoPoint ca) {
  constexpr int kLeastAngle = 45, kLargestAngle = 135;
  const std::array<QvoPoint, 4> round{a, b, cb, ca};
  for (int i = 0; i < 4; ++i) {
    const QvoPoint corner = round[i], previous = round[(i + 3) % 4], next = round[(i + 1) % 4];
    const int angle = FoldedAngle(DirectionDeg(corner, previous), DirectionDeg(corner, next));
    if (angle < kLeastAngle || angle > kLargestAngle) return false;
  }
  const auto balanced = [](int first, int second) { return std::abs(first - second) < std::max(first, second) / 5; };
  return balanced(QvoChebyshev(a, b), QvoChebyshev(ca, cb)) && balanced(QvoChebyshev(a, ca), QvoChebyshev(b, cb));
}

}  // namespace

bool QvoLocateLinkedQuad(QvoEngine& engine, const uint8_t* pixels, QvoPoint a, QvoPoint b, QvoSymbolResult& result) {
  const QvoImageFrames& frames = engine.image;
  if (!pixels) return false;
  const QuadSearch q{frames, pixels, QvoChebyshev(a, b)};
  const QvoPoint d = QvoStepVector(a, b);
  const QvoPoint ten = QvoStep(d, 10);
  int ta = QvoLineMidThreshold(frames, pixels, (a - ten).x, (a - ten).y, q.length / 8, d);
  int tb = QvoLineMidThreshold(frames, pixels, (b + ten).x, (b + ten).y, q.length / 8, -d);

  const auto snapA = SnapRun(q, a, ta, d);
  if (!snapA) return false;
  if (snapA->steps <= 4) a = snapA->end;
  auto ca = FindCorner(q, a, a - ten, d, d, ta);
  if (!ca) return false;
  const auto snapCa = SnapRun(q, *ca, ta, d);
  if (!snapCa) return false;
  ca = snapCa->end;

  const auto snapB = SnapRun(q, b, tb, -d);
  if (!snapB) return false;
  if (snapB->steps <= 4) b = snapB->end;
  auto cb = FindCorner(q, b, b + ten, d, -d, tb);
  if (!cb) return false;
  if (const auto snapCb = SnapRun(q, *cb, tb, -d)) cb = snapCb->end;

  const QvoPoint e = QvoStepVector(*ca, *cb);
  QvoPoint v = QvoStepVector(*ca, a);
  if (int64_t(d.y) * v.x - int64_t(d.x) * v.y < 0) v = -v;
  const QvoPoint w{-v.y, v.x};
  QvoPoint v2 = QvoStepVector(*cb, b);
  if (int64_t(e.y) * v2.x - int64_t(e.x) * v2.y < 0) v2 = -v2;
  const QvoPoint w2{v2.y, -v2.x};

  const bool nested = engine.linkedRegion.nestedSearch != 0;
  if (!TrackEdge(q, a, v, 1, w, ta, 3)) return false;
  if (!nested && !TrackEdge(q, *ca, v, -1, w, ta, 3)) return false;
  if (!TrackEdge(q, b, v2, 1, w2, tb, 3)) return false;
  if (!nested && !TrackEdge(q, *cb, v2, -1, w2, tb, 5)) return false;

  a = QvoToFullCoords(frames, a);
  b = QvoToFullCoords(frames, b);
  ca = QvoToFullCoords(frames, *ca);
  cb = QvoToFullCoords(frames, *cb);
  if (!engine.linkedRegion.skipTests && !PlausibleQuad(a, b, *cb, *ca)) return false;
  const auto insideFull = [&frames](QvoPoint p) {
    return p.x > 0 && p.x < frames.fullWidth && p.y > 0 && p.y < frames.fullHeight;
  };
  if (!insideFull(a) || !insideFull(b) || !insideFull(*ca) || !insideFull(*cb)) return false;

  const std::array<QvoPoint, 4> corners{a, b, *ca, *cb};
  for (int i = 0; i < 4; ++i) {
    result.geometry.corners[i] = {uint16_t(corners[i].x), uint16_t(corners[i].y)};
    engine.linkedRegion.corners[i] = corners[i];
  }
  engine.linkedRegion.found = 1;
  return true;
}

}  // namespace kestro::qvo
