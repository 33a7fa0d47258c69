// Putting the corners of a Data Matrix candidate on its module lattice: half a module inward, a pattern match for
// each corner module, and, for the alternative corners, the finder sides fitted again, the timing corner walked to
// and the timing sides fitted to the outer boundary of their dark modules.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

enum Corner { kP0 = 0, kP1 = 1, kP2 = 2, kP3 = 3 };

int Pixel(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x); }
int Chebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
QvoPoint Mid(QvoPoint a, QvoPoint b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }
QvoPoint Scaled(QvoPoint d, int k) { return {(k * d.x) / 2, (k * d.y) / 2}; }  // k x d halved, fixed point
QvoPoint Whole(QvoPoint fixed) { return {fixed.x >> kQvoDirectionBits, fixed.y >> kQvoDirectionBits}; }

// The points of a line along its major axis from its lower end to its higher end, both included.
template <typename Visit>
void ForEachPointOf(QvoPoint a, QvoPoint b, Visit visit) {
  const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  if ((xMajor ? a.x > b.x : a.y > b.y)) std::swap(a, b);
  const int major = xMajor ? b.x - a.x : b.y - a.y;
  const int minor = xMajor ? b.y - a.y : b.x - a.x;
  const int step = major == 0 ? 0 : minor * kQvoOnePixel / major;
  for (int i = 0; i <= major; ++i) {
    const int other = ((xMajor ? a.y : a.x) * kQvoOnePixel + i * step) >> kQvoDirectionBits;
    if (!visit(xMajor ? QvoPoint{a.x + i, other} : QvoPoint{other, a.y + i})) return;
  }
}

// One corner's pattern: the point's colour and the two neighbours one pitch away that must be light.
struct CornerPattern {
  Corner corner;
  Corner uTowards, wTowards;  // u's pitch is a, w's is b
  bool pointLight;
  int wSign, uSign;  // where the light (for P3: dark) neighbours lie, in pitches
};
constexpr std::array<CornerPattern, 4> kPatterns = {{
    {kP3, kP1, kP2, true, +1, +1},
    {kP0, kP2, kP1, false, -1, -1},
    {kP1, kP3, kP0, false, -1, +1},
    {kP2, kP0, kP3, false, +1, -1},
}};

// The first light pixel of a small window whose neighbour one step across the edge is dark.
std::optional<QvoPoint> EdgePointNear(const QvoImageFrames& frames, QvoPoint at, QvoPoint across, int lo, int hi) {
  const QvoPoint shift = Whole(across);
  for (int dy = lo; dy < hi; ++dy)
    for (int dx = lo; dx < hi; ++dx) {
      const QvoPoint p = at + QvoPoint{dx, dy};
      if (Pixel(frames, p) == kQvoLight && Pixel(frames, p + shift) == kQvoDark) return p;
    }
  return std::nullopt;
}

// The edge point at an eighth of the way, averaged with the one at three eighths when that is found too.
QvoPoint EdgePointPair(const QvoImageFrames& frames, QvoPoint origin, QvoPoint along, QvoPoint across, int first,
                       int second, QvoPoint fallback, int lo, int hi) {
  QvoPoint point = EdgePointNear(frames, origin + QvoStep(along, first), across, lo, hi).value_or(fallback);
  if (const auto more = EdgePointNear(frames, origin + QvoStep(along, second), across, lo, hi))
    point = Mid(point, *more);
  return point;
}

// From an arm end: past the quiet zone beside it, then along the timing side while it is dark.
QvoPoint WalkAlongTiming(const QvoImageFrames& frames, QvoPoint armEnd, QvoPoint along, QvoPoint across) {
  constexpr int kLooks = 8, kMoves = 8, kLongestWalk = 200;
  QvoPoint start = armEnd, looked = armEnd;
  for (int move = 0; move <= kMoves; ++move) {
    start = armEnd - QvoStep(along, move);
    bool allLight = true;
    for (int k = 1; k <= kLooks && allLight; ++k) {
      looked = start + Whole(QvoPoint{k * across.x, k * across.y});
      allLight = Pixel(frames, looked) == kQvoLight;
    }
    if (!allLight) break;
  }
  QvoPoint p = looked + Whole(across);
  for (int k = 0; k < kLongestWalk && Pixel(frames, p) == kQvoDark; ++k) p += Whole(along);
  return p + Whole(along);
}

bool InBand(const QvoImageFrames& frames, QvoPoint p) {
  return p.y >= 1 && p.y <= frames.binaryHeight - 2 && p.x >= 1 && p.x <= frames.binaryWidth - 2;
}

// Probes along one timing side for the outer boundary of its dark modules; the fitted line's two points.
struct TimingFit {
  QvoPoint first, second;
  bool fitted = false;
  bool failed = false;
};

TimingFit FitTimingSide(const QvoImageFrames& frames, QvoPoint p0, QvoPoint start, QvoPoint alongEnd) {
  constexpr int kPullBacks = 99;
  enum class Direction { Outward, Inward, Undecided };
  QvoPoint u = QvoStepVector(p0, alongEnd);
  const QvoPoint v = QvoStepVector(p0, start);
  const int q = Chebyshev(p0, alongEnd) / 4;
  TimingFit fit;
  const auto probe = [&](QvoPoint from, bool pullBack) -> std::optional<QvoColourFind> {
    QvoPoint end = from + QvoStep(u, q);
    for (int k = 0; pullBack && k < kPullBacks && QvoOutsideWorkingImage(frames, end.x / 2, end.y / 2); ++k)
      end = from + QvoStep(u, q - k - 1);
    if (QvoOutsideWorkingImage(frames, end.x / 2, end.y / 2)) return std::nullopt;
    return QvoSegmentFindColour(frames, from, end, true);
  };
  std::array<std::optional<QvoPoint>, 4> slots;
  Direction direction = Direction::Outward;
  for (int slot = 0; slot < 4 && !fit.failed; ++slot) {
    QvoPoint base = start + QvoStep(u, slot * q);
    const auto hit = probe(base, slot == 3);
    if (!hit) {
      fit.failed = true;
      break;
    }
    if (slot == 0) slots[0] = start;
    if (hit->found) slots[size_t(slot)] = hit->point;
    // A probe that leaves the image while the base point moves ends the fit as the first one does.
    const auto moved = [&](int sign) {
      base += QvoPoint{sign * Whole(v).x, sign * Whole(v).y};
      const auto next = probe(base, slot == 3);
      if (!next) fit.failed = true;
      return next;
    };
    if (hit->found && (slot == 0 || direction == Direction::Outward)) {
      for (int k = 0; k < q; ++k) {  // outward while the probes still meet a dark module
        const auto next = moved(+1);
        if (!next || !next->found) break;
        slots[size_t(slot)] = next->point;
      }
    } else if (!hit->found) {
      // Outside the timing modules, whichever way the last slot went: inward until a probe meets one.
      direction = Direction::Inward;
      for (int k = 0; k < q; ++k) {
        const auto next = moved(-1);
        if (!next) break;
        if (next->found) {
          slots[size_t(slot)] = next->point;
          break;
        }
      }
    } else if (direction == Direction::Inward) {
      slots[size_t(slot)].reset();
      direction = Direction::Undecided;
    }
    if (slot == 1 && slots[0] && slots[1]) {
      u = QvoStepVector(*slots[0], *slots[1]);
      direction = Direction::Outward;
    }
  }
  if (fit.failed) return fit;
  int mask = 0;
  for (int k = 0; k < 4; ++k)
    if (slots[size_t(k)]) mask |= 1 << k;
  const auto s = [&](int k) { return *slots[size_t(k)]; };
  fit.fitted = true;
  switch (mask) {
    case 3:
      fit.first = s(0), fit.second = s(1);
      break;
    case 5:
      fit.first = s(0), fit.second = s(2);
      break;
    case 6:
      fit.first = s(1), fit.second = s(2);
      break;
    case 7:
      fit.first = Mid(s(0), s(1)), fit.second = s(2);
      break;
    case 9:
      fit.first = s(0), fit.second = s(3);
      break;
    case 10:
      fit.first = s(1), fit.second = s(3);
      break;
    case 11:
      fit.first = Mid(s(0), s(1)), fit.second = s(3);
      break;
    case 12:
      fit.first = s(2), fit.second = s(3);
      break;
    case 13:
      fit.first = s(0), fit.second = Mid(s(2), s(3));
      break;
    case 14:
      fit.first = s(1), fit.second = Mid(s(2), s(3));
      break;
    case 15:
      fit.first = Mid(s(0), s(1)), fit.second = Mid(s(2), s(3));
      break;
    default:
      fit.fitted = false;
      break;
  }
  return fit;
}

QvoPoint RoundedStep(QvoPoint difference, int length) {
  if (length == 0) return {};
  return {(difference.x * kQvoOnePixel + length / 2) / length, (difference.y * kQvoOnePixel + length / 2) / length};
}

}  // namespace

int QvoDmCountTransitions(const QvoImageFrames& frames, QvoPoint a, QvoPoint b) {
  if (a == b) return -1;
  int transitions = 0, previous = -1;
  ForEachPointOf(a, b, [&](QvoPoint p) {
    const int sample = Pixel(frames, p);
    if (previous >= 0 && sample != previous) ++transitions;
    previous = sample;
    return true;
  });
  return transitions;
}

void QvoDmMoveCornersInward(QvoDataMatrixState& s, int a, int b) {
  auto& c = s.corners;
  const QvoPoint d01 = QvoStepVector(c[kP0], c[kP1]), d02 = QvoStepVector(c[kP0], c[kP2]);
  const QvoPoint d31 = QvoStepVector(c[kP3], c[kP1]), d32 = QvoStepVector(c[kP3], c[kP2]);
  c[kP0] += Whole(Scaled(d01, b) - d01 + Scaled(d02, a) - d02);
  c[kP3] += Whole(Scaled(d31, a) - d31 + Scaled(d32, b) - d32);
  c[kP1] += Whole(d01 - Scaled(d01, b) - Scaled(d31, a) + d31);
  c[kP2] += Whole(d02 - Scaled(d02, a) - Scaled(d32, b) + d32);
}

void QvoDmRefineCorners(const QvoImageFrames& frames, QvoDataMatrixState& s, int a, int b) {
  auto& c = s.corners;
  for (const CornerPattern& pattern : kPatterns) {
    const QvoPoint k = c[pattern.corner];
    const QvoPoint u = QvoStepVector(k, c[pattern.uTowards]), w = QvoStepVector(k, c[pattern.wTowards]);
    const int neighbour = pattern.pointLight ? kQvoDark : kQvoLight;
    const QvoPoint wPitch = Whole(QvoPoint{pattern.wSign * b * w.x, pattern.wSign * b * w.y});
    const QvoPoint uPitch = Whole(QvoPoint{pattern.uSign * a * u.x, pattern.uSign * a * u.y});
    int64_t sumX = 0, sumY = 0;
    int count = 0;
    for (int i = -a; i <= a; ++i)
      for (int j = -b; j <= b; ++j) {
        const QvoPoint p = k + Whole(QvoPoint{i * u.x + j * w.x, i * u.y + j * w.y});
        if (Pixel(frames, p) != (pattern.pointLight ? kQvoLight : kQvoDark)) continue;
        if (Pixel(frames, p + wPitch) != neighbour || Pixel(frames, p + uPitch) != neighbour) continue;
        sumX += p.x;
        sumY += p.y;
        ++count;
      }
    if (count > 0) c[pattern.corner] = {int32_t((sumX + count / 2) / count), int32_t((sumY + count / 2) / count)};
  }
}

void QvoDmSetModuleCentres(QvoDataMatrixState& s) {
  auto& c = s.corners;
  // rows and cols hold the data area after decoding; the outer corners lie half a module beyond the centres.
  QvoModuleCentresToCorners(c[kP3], c[kP1], c[kP2], c[kP0], QvoDmSymbolSizeOf(s.cols), QvoDmSymbolSizeOf(s.rows));
}

bool QvoDmLineMostlyLight(const QvoImageFrames& frames, QvoPoint a, QvoPoint b, int percent) {
  const int64_t limit = int64_t(percent) * (percent * int64_t(QvoDistanceSquared(a.x, a.y, b.x, b.y))) / 10000;
  int64_t dark = 0;
  bool first = true;
  const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  const int major = xMajor ? b.x - a.x : b.y - a.y;
  const int minor = xMajor ? b.y - a.y : b.x - a.x;
  const int length = std::abs(major), sign = major < 0 ? -1 : 1;
  const int step = length == 0 ? 0 : minor * kQvoOnePixel / length;
  for (int i = 1; i <= length; ++i) {
    const int other = ((xMajor ? a.y : a.x) * kQvoOnePixel + i * step) >> kQvoDirectionBits;
    const QvoPoint p = xMajor ? QvoPoint{a.x + sign * i, other} : QvoPoint{other, a.y + sign * i};
    const int sample = Pixel(frames, p);
    first = false;
    if (sample == kQvoOutside) break;
    if (sample == kQvoDark) ++dark;
    if (dark * dark >= limit) break;
  }
  (void)first;
  return dark * dark < limit;
}

bool QvoDmRefitFinderEdges(const QvoImageFrames& frames, QvoDataMatrixState& s, int lo, int hi) {
  auto& c = s.corners;
  const QvoPoint d01 = QvoStepVector(c[kP0], c[kP1]), d02 = QvoStepVector(c[kP0], c[kP2]);
  const int l1 = Chebyshev(c[kP0], c[kP1]), l2 = Chebyshev(c[kP0], c[kP2]);
  const auto at = [](int l) { return l; };
  const QvoPoint e1 = EdgePointPair(frames, c[kP0], d01, d02, at(l1 / 8), at(l1 / 8 + l1 / 4), c[kP0], lo, hi);
  const QvoPoint e2 =
      EdgePointPair(frames, c[kP0], d01, d02, at(l1 - l1 / 8), at(l1 - l1 / 8 - l1 / 4), c[kP1], lo, hi);
  const QvoPoint e3 = EdgePointPair(frames, c[kP0], d02, d01, at(l2 / 8), at(l2 / 8 + l2 / 4), c[kP0], lo, hi);
  const QvoPoint e4 =
      EdgePointPair(frames, c[kP0], d02, d01, at(l2 - l2 / 8), at(l2 - l2 / 8 - l2 / 4), c[kP2], lo, hi);
  c[kP0] = QvoLineIntersect(e1, e2, e3, e4);
  s.dir01 = QvoStepVector(e1, e2);
  s.dir02 = QvoStepVector(e3, e4);
  c[kP1] = c[kP0] + QvoStep(s.dir01, l1);
  c[kP2] = c[kP0] + QvoStep(s.dir02, l2);
  return QvoPointInImage(frames, c[kP0]) && QvoPointInImage(frames, c[kP1]) && QvoPointInImage(frames, c[kP2]);
}

bool QvoDmWalkToTimingCorner(const QvoImageFrames& frames, QvoDataMatrixState& s) {
  constexpr int kDiagonalSteps = 50;
  constexpr int kMostlyLightPercent = 15;
  auto& c = s.corners;
  const QvoPoint d01 = s.dir01, d02 = s.dir02;
  const QvoPoint e = WalkAlongTiming(frames, c[kP1], d01, d02);
  const QvoPoint f = WalkAlongTiming(frames, c[kP2], d02, d01);
  QvoPoint d = c[kP0] + (c[kP1] - c[kP0]) * 3 / 4 + (c[kP2] - c[kP0]) * 3 / 4;
  const QvoPoint diagonal = Whole(QvoPoint{2 * (d01.x + d02.x), 2 * (d01.y + d02.y)});
  bool eFirst = false;
  for (int k = 0; k < kDiagonalSteps; ++k) {
    d += diagonal;
    if (QvoDmLineMostlyLight(frames, e, d, kMostlyLightPercent)) {
      eFirst = true;
      break;
    }
    if (QvoDmLineMostlyLight(frames, f, d, kMostlyLightPercent) || !InBand(frames, d)) break;
  }
  // Along the side that is already clear until the other one clears too.
  const QvoPoint from = eFirst ? e : f, other = eFirst ? f : e;
  const QvoPoint along = QvoStepVector(from, d);
  for (int k = 0; k < kDiagonalSteps && InBand(frames, d); ++k) {
    if (QvoDmLineMostlyLight(frames, other, d, kMostlyLightPercent)) break;
    d += Whole(along);
  }
  c[kP3] = d;
  s.timingEnds[0] = e - QvoPoint{d02.x >> 10, d02.y >> 10};
  s.timingEnds[1] = f - QvoPoint{d01.x >> 10, d01.y >> 10};
  return QvoPointInImage(frames, c[kP3]) && QvoPointInImage(frames, s.timingEnds[0]) &&
         QvoPointInImage(frames, s.timingEnds[1]);
}

bool QvoDmRefitTimingEdges(const QvoImageFrames& frames, QvoDataMatrixState& s, QvoPoint& q3, QvoPoint& q1,
                           QvoPoint& q2) {
  const QvoPoint p0 = s.corners[kP0], t1 = s.timingEnds[0], t2 = s.timingEnds[1];
  const TimingFit fromT1 = FitTimingSide(frames, p0, t1, t2);
  if (fromT1.failed) return false;
  const TimingFit fromT2 = FitTimingSide(frames, p0, t2, t1);
  if (fromT2.failed || !fromT1.fitted || !fromT2.fitted) return false;
  q3 = QvoLineIntersect(fromT1.first, fromT1.second, fromT2.first, fromT2.second);
  q1 = QvoLineIntersect(p0, t1, fromT1.first, fromT1.second);
  q2 = QvoLineIntersect(p0, t2, fromT2.first, fromT2.second);
  return QvoPointInImage(frames, q3);
}

void QvoDmEdgeSteps(QvoDataMatrixState& s, QvoPoint p0, QvoPoint q1, QvoPoint q2, QvoPoint t3) {
  s.dir13 = RoundedStep(t3 - q1, Chebyshev(q1, t3));
  s.dir23 = RoundedStep(t3 - q2, Chebyshev(q2, t3));
  // Over the opposite, parallel side: k steps from P0 advance as far as k steps on that side.
  s.dir01 = RoundedStep(q1 - p0, Chebyshev(q2, t3));
  s.dir02 = RoundedStep(q2 - p0, Chebyshev(q1, t3));
}

}  // namespace kestro::qvo
