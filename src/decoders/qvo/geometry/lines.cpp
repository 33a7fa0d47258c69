/*
 * Computes intersections, line fits, shape tests and grey-level thresholds, mostly in integers
 * widened to 64 bits. A fit collects coordinate sums, picks the axis with the larger spread as the
 * independent one, and scales the quotients to 11 fraction bits, which the fitted line's own
 * methods shift away again. The angle tests compare whole-degree line angles, so their differences
 * are folded or measured from 90 where the wrap at 180 matters. Nothing is remembered between
 * calls. The chain fit, the corner mover and the angled line write into their arguments; the other
 * functions return their result by value.
 */
#include "decoders/qvo/geometry/lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/maths.h"

namespace kestro {
namespace {

// Cramer's rule on b x + a y = c for both lines, rounded by adding half the determinant. Products of coordinates of
// large frames pass 32 bits, so everything is 64-bit.
QvoPoint Intersection(QvoPoint p1, QvoPoint p2, QvoPoint p3, QvoPoint p4) {
  const int64_t a1 = p1.x - p2.x, b1 = p2.y - p1.y;
  const int64_t a2 = p3.x - p4.x, b2 = p4.y - p3.y;
  const int64_t det = a2 * b1 - b2 * a1;
  // A line given by two equal points has both coefficients 0, so it ends here as well.
  if (det == 0) return {};
  const int64_t c1 = a1 * p1.y + b1 * p1.x;
  const int64_t c2 = a2 * p3.y + b2 * p3.x;
  // Half of det carries det's own sign, so the quotient rises by about one half whether det is
  // positive or negative: 19 / 4 becomes (2 + 19) / 4 = 5, and -19 / -4 becomes -21 / -4 = 5.
  return {static_cast<int32_t>(((det >> 1) + c1 * a2 - c2 * a1) / det),
          static_cast<int32_t>(((det >> 1) + c2 * b1 - c1 * b2) / det)};
}

// True for v between the two ends in either order, ends included. When both ends are equal, as for
// one axis of an upright segment, only that exact value passes.
bool InRange(int64_t v, int64_t end1, int64_t end2) { return (v - end2) * (end1 - v) >= 0; }

struct Sums {
  int64_t n = 0, x = 0, y = 0, xy = 0, xx = 0, yy = 0;
};
Sums SumPoints(std::span<const QvoPoint> points) {
  Sums s;
  s.n = static_cast<int64_t>(points.size());
  for (const QvoPoint p : points) {
    s.x += p.x;
    s.y += p.y;
    s.xy += int64_t{p.x} * p.y;
    s.xx += int64_t{p.x} * p.x;
    s.yy += int64_t{p.y} * p.y;
  }
  return s;
}

// The slope and intercept numerators over their common denominator, with the axis chosen by the larger spread.
struct LeastSquares {
  int64_t slope = 0;
  int64_t intercept = 0;
  int64_t denominator = 0;
  bool xOverY = false;
};
// The slope numerator is the same for both axes; only the denominator and the intercept depend on
// the choice. Dividing by the larger spread keeps the slope's magnitude at 1 or less. The
// denominator is 0 only if both spreads are 0, that is for no points, one point or coinciding
// points.
LeastSquares Solve(std::span<const QvoPoint> points) {
  const Sums s = SumPoints(points);
  const int64_t dx = s.n * s.xx - s.x * s.x;
  const int64_t dy = s.n * s.yy - s.y * s.y;
  LeastSquares fit;
  fit.slope = s.n * s.xy - s.x * s.y;
  if (std::llabs(dx) <= std::llabs(dy)) {
    fit.xOverY = true;
    fit.denominator = dy;
    fit.intercept = s.x * s.yy - s.xy * s.y;
  } else {
    fit.denominator = dx;
    fit.intercept = s.y * s.xx - s.xy * s.x;
  }
  return fit;
}

// Folds a difference of undirected angles to 0..90, since 179 and 0 degrees are neighbours: angles
// 178 and 3 differ by 175, which folds to 5.
int Fold(int d) {
  d = std::abs(d);
  return d > 90 ? 180 - d : d;
}
int AngleOf(QvoPoint from, QvoPoint to) { return ImgLineAngleDeg(to.y - from.y, to.x - from.x); }

}  // namespace

QvoPoint QvoLineIntersect(QvoPoint p1, QvoPoint p2, QvoPoint p3, QvoPoint p4) { return Intersection(p1, p2, p3, p4); }

// The point already lies on both lines up to rounding, so checking each coordinate against the
// segments' ranges is enough. The point is filled in even when within stays false.
QvoSegmentCrossing QvoSegmentIntersect(QvoPoint a1, QvoPoint a2, QvoPoint b1, QvoPoint b2, int32_t minDistanceSquared) {
  QvoSegmentCrossing crossing;
  crossing.point = Intersection(a1, a2, b1, b2);
  const QvoPoint p = crossing.point;
  if (!(InRange(p.x, a1.x, a2.x) && InRange(p.y, a1.y, a2.y) && InRange(p.x, b1.x, b2.x) && InRange(p.y, b1.y, b2.y))) {
    return crossing;
  }
  int64_t nearest = ImgPointDistSq(p, a1);
  for (const QvoPoint end : {a2, b1, b2}) nearest = std::min(nearest, ImgPointDistSq(p, end));
  // Strictly greater: with a minimum of 0, a crossing that falls exactly on an end does not count
  // as within.
  crossing.within = nearest > minDistanceSquared;
  return crossing;
}

// Both a and b carry 11 fraction bits. With a = 1024 and b = 2048, the coordinate 10 gives (2048 +
// 10240) >> 11 = 6, which is 10 / 2 + 1.
int32_t QvoFittedLine::Along(QvoPoint p) const {
  return static_cast<int32_t>((b + int64_t{xOverY ? p.y : p.x} * a) >> kQvoDirectionBits);
}
QvoPoint QvoFittedLine::Project(QvoPoint p) const { return xOverY ? QvoPoint{Along(p), p.y} : QvoPoint{p.x, Along(p)}; }
// Measured along the dependent axis, not at right angles to the line. For slopes of at most 1 this
// exceeds the perpendicular distance by a factor of at most the square root of 2, apart from
// rounding.
int32_t QvoFittedLine::Residual(QvoPoint p) const { return std::abs((xOverY ? p.x : p.y) - Along(p)); }

QvoFittedLine QvoFitLine32(std::span<const QvoPoint> points) {
  const LeastSquares fit = Solve(points);
  if (fit.denominator == 0) return {.xOverY = fit.xOverY};
  const auto fixed = [&](int64_t numerator) {
    // The cast drops the fraction, so a slope of 1/3 becomes 682 here, while the rounded integer
    // fit gives 683.
    return static_cast<int32_t>(static_cast<double>(numerator) / static_cast<double>(fit.denominator) * 2048.0);
  };
  return {fixed(fit.slope), fixed(fit.intercept), fit.xOverY};
}

QvoFittedLine QvoFitLine64(std::span<const QvoPoint> points) {
  const LeastSquares fit = Solve(points);
  if (fit.denominator == 0) return {.xOverY = fit.xOverY};
  const auto fixed = [&](int64_t numerator) {
    return static_cast<int32_t>(((numerator << kQvoDirectionBits) + (fit.denominator >> 1)) / fit.denominator);
  };
  return {fixed(fit.slope), fixed(fit.intercept), fit.xOverY};
}

QvoFittedLine QvoFitLineRobust(std::span<const QvoPoint> points, int tolerance) {
  constexpr size_t kFewestToReject = 5;
  if (points.size() < kFewestToReject) return QvoFitLine64(points);
  // Points are dropped from a copy, so the caller's span keeps its contents and order.
  std::vector<QvoPoint> kept(points.begin(), points.end());
  // Bounds the fits as well as the removals: 12 points get at most three fits.
  const size_t maxRounds = points.size() / 4;
  QvoFittedLine line;
  for (size_t round = 0;;) {
    line = QvoFitLine64(kept);
    auto worst = kept.begin();
    for (auto p = kept.begin(); p != kept.end(); ++p) {
      if (line.Residual(*p) > line.Residual(*worst)) worst = p;
    }
    if (line.Residual(*worst) <= tolerance) break;
    kept.erase(worst);
    if (++round >= maxRounds) break;
  }
  return line;
}

// The chain is used as scratch space, so after thinning its inner points are no longer the
// original chain. An index outside the span, or a last below 2, returns before any point has
// changed.
QvoPoint QvoFitSegment(std::span<QvoPoint> points, int last) {
  constexpr int kLongestUnthinned = 30;
  if (last < 0 || static_cast<size_t>(last) >= points.size()) return {};
  const int step = last <= kLongestUnthinned ? 1 : (last + 15) / 30;
  int picked = 0;
  // The write index never passes the read index, so no point is overwritten before it is read. For
  // last = 100 the step is 3 and the 34 points 0, 3, .. 99 are packed to the front.
  for (int i = 0; i <= last; i += step) points[picked++] = points[i];
  if (picked < 3) return {};
  const QvoFittedLine line = QvoFitLine32(points.first(picked));
  points[0] = line.Project(points[0]);
  // The chain's end still sits at its own index, even when thinning stepped over it and it took no
  // part in the fit.
  points[last] = line.Project(points[last]);
  return QvoStepVector(points[0], points[last]);
}

// Needs no fold, because 90 is the middle of the range: a difference of 93 and its mirror 87 are
// both 3 away from it.
bool QvoLinesPerpendicular(const QvoSegment& a, const QvoSegment& b, int tolerance) {
  const int d = AngleOf(a.Start(), a.End()) - AngleOf(b.Start(), b.End());
  return std::abs(std::abs(d) - 90) < tolerance;
}

bool QvoSameDirectionFrom(QvoPoint origin, QvoPoint b, QvoPoint c, int tolerance) {
  return Fold(AngleOf(origin, b) - AngleOf(origin, c)) < tolerance;
}

bool QvoLongLinesParallel(QvoPoint a, QvoPoint b, QvoPoint c, QvoPoint d, int length) {
  constexpr int kShortest = 13;
  constexpr int kToleranceDegrees = 6;
  return length >= kShortest && Fold(AngleOf(a, b) - AngleOf(c, d)) < kToleranceDegrees;
}

bool QvoDiagonalsCross(QvoPoint a, QvoPoint b, QvoPoint c, QvoPoint d) {
  constexpr int kSteepestMiss = 75;  // degrees from perpendicular: the diagonals meet at 15 degrees or more
  const int angle = AngleOf(a, c) - AngleOf(b, d);
  const int fromPerpendicular = angle < 0 ? angle + 90 : 90 - angle;
  if (std::abs(fromPerpendicular) > kSteepestMiss) return false;
  // Cross product of the two diagonals. Divided by it, t1 is the crossing's position along a-c and
  // t2 its position along b-d, each as a fraction of that diagonal.
  const int64_t cross = int64_t{c.x - a.x} * (d.y - b.y) - int64_t{c.y - a.y} * (d.x - b.x);
  if (cross == 0) return false;
  int64_t t1 = int64_t{b.x - a.x} * (d.y - b.y) - int64_t{b.y - a.y} * (d.x - b.x);
  int64_t t2 = int64_t{b.x - a.x} * (c.y - a.y) - int64_t{b.y - a.y} * (c.x - a.x);
  // Making the common denominator positive lets the limits be compared by multiplication. In a
  // square of side 16, cross is 512 and t1 is 256, so 16 * t1 = 4096 lies between 2560 and 5632.
  if (cross < 0) {
    t1 = -t1;
    t2 = -t2;
  }
  // In sixteenths of each diagonal.
  const int64_t span = std::llabs(cross);
  const auto inner = [span](int64_t t) { return 5 * span <= 16 * t && 16 * t <= 11 * span; };
  return inner(t1) && inner(t2);
}

// The limits apply to squared distances and are about half as wide in length: 95 against 100
// compares 9025 with 10000 and gives 4, while 90 gives 8100 and so 3. Two zero distances give 4.
int QvoDistanceRatioClass(QvoPoint p, QvoPoint q1, QvoPoint q2) {
  const int64_t d1 = QvoDistanceSquared(p.x, p.y, q1.x, q1.y);
  const int64_t d2 = QvoDistanceSquared(p.x, p.y, q2.x, q2.y);
  const int64_t small = std::min(d1, d2);
  const int64_t large = std::max(d1, d2);
  if (small >= large - large / 10) return 4;
  if (small >= large - large / 5) return 3;
  if (small >= large - 3 * large / 10) return 2;
  if (small >= large - 4 * large / 10) return 1;
  return 0;
}

QvoSideBalance QvoQuadSidesBalanced(const QvoQuad& quad, int limitPercent) {
  QvoSideBalance balance;
  const auto percent = [](int side1, int side2) {
    const int longer = std::max(side1, side2);
    return longer == 0 ? -1 : (longer - std::min(side1, side2)) * 100 / longer;
  };
  const int p1 = percent(QvoChebyshev(quad[0], quad[1]), QvoChebyshev(quad[2], quad[3]));
  const int p2 = percent(QvoChebyshev(quad[1], quad[2]), QvoChebyshev(quad[3], quad[0]));
  // A pair of opposite sides that both have length 0 has no ratio; the result then stays
  // unbalanced with both percentages at 255.
  if (p1 < 0 || p2 < 0) return balance;
  balance.percent1 = p1;
  balance.percent2 = p2;
  balance.balanced = p1 <= limitPercent && p2 <= limitPercent;
  return balance;
}

std::array<int, 4> QvoQuadCornerAngles(const QvoQuad& quad) {
  std::array<int, 4> angles{};
  for (int k = 0; k < 4; ++k) {
    const auto direction = [&](int to) {
      const QvoPoint v = quad[to] - quad[k];
      const int a = ImgAtan2Deg(v.y, v.x);
      return a < 0 ? a + 360 : a;
    };
    int angle = std::abs(direction((k + 3) % 4) - direction((k + 1) % 4));
    // Directions of 350 and 80 degrees differ by 270, but the angle between them is 90. The result
    // never exceeds 180, so a reflex corner reports the smaller angle.
    angles[k] = angle > 180 ? 360 - angle : angle;
  }
  return angles;
}

bool QvoQuadIsRectangular(const QvoQuad& quad) {
  constexpr int kToleranceDegrees = 15;
  const auto angles = QvoQuadCornerAngles(quad);
  return std::all_of(angles.begin(), angles.end(), [](int a) { return std::abs(a - 90) <= kToleranceDegrees; });
}

void QvoModuleCentresToCorners(QvoPoint& a, QvoPoint& b, QvoPoint& c, QvoPoint& d, int n, int m) {
  constexpr int kParallelogramTolerance = 2;
  // Half-module lattice: the corner modules' centres sit at odd positions, the outer corners at 0 and 2m, 2n.
  const std::array<int32_t, 8> quad{b.x, b.y, a.x, a.y, c.x, c.y, d.x, d.y};
  ImgProjective map;
  // The centres were copied into quad and the map is complete before a corner is written, so the
  // corners can be overwritten in turn. With m = 21 the centres lie at 1 and 41 and the outer
  // corners at 0 and 42.
  if (ImgRectToQuad(1, 1, 2 * m - 1, 2 * n - 1, quad, map, kParallelogramTolerance) != 1) return;
  const auto image = [&map](QvoPoint& corner, int64_t u, int64_t v) {
    const int64_t w = map.W(u, v);
    if (w == 0) return;
    corner = {static_cast<int32_t>(ImgDiv64(map.X(u, v) + (w >> 1), w)),
              static_cast<int32_t>(ImgDiv64(map.Y(u, v) + (w >> 1), w))};
  };
  image(b, 0, 0);
  image(a, 2 * m, 0);
  image(c, 2 * m, 2 * n);
  image(d, 0, 2 * n);
}

bool QvoLineAtAngleAcrossImage(const QvoImageFrames& frames, int x, int y, QvoAngledLine& line) {
  const int width = frames.binaryWidth;
  const int height = frames.binaryHeight;
  if (line.vertical || line.angle == 90 || line.angle == 270) {
    line.slope = 1.0;
    line.intercept = -line.end0.x;
    line.vertical = true;
    line.end0 = {x, 0};
    line.end1 = {x, height - 1};
    return true;
  }
  double m = line.slope;
  double c = line.intercept;
  // With a given angle the line is laid through (x, y). Otherwise slope and intercept are taken as
  // they stand and x and y are not used.
  if (line.angle != -1) {
    m = ImgTanDeg(line.angle);
    if (m == 0) return false;
    c = y - std::trunc(m * x);
  }
  // A crossing far beyond the frame, from a tiny slope, is no crossing at all.
  constexpr double kFarthest = 1 << 24;
  bool ok = true;
  const auto truncated = [&ok](double v) {
    // Written as a negated comparison so that NaN is refused too; the cast to int is undefined for
    // values that do not fit.
    if (!(std::abs(v) < kFarthest)) {
      ok = false;
      return 0;
    }
    return static_cast<int>(std::trunc(v));
  };
  const auto onBottom = [&] { return QvoPoint{truncated((height - 1 - c) / m), height - 1}; };
  const auto onTop = [&] { return QvoPoint{truncated(-c / m), 0}; };
  enum class Entry { Left, Top, Bottom } entry;
  QvoPoint end0;
  // The intercept, the line's height at column 0, picks the first border. With a 200 x 100 frame,
  // slope 1 and intercept -30, the line starts on the top row at x = 30; at the right column it
  // would be at 169, so it ends on the bottom row at x = 129.
  if (c >= height) {
    if (m == 0) return false;
    entry = Entry::Bottom;
    end0 = onBottom();
  } else if (c > 0) {
    entry = Entry::Left;
    end0 = {0, truncated(c)};
  } else {
    if (m == 0) return false;
    entry = Entry::Top;
    end0 = onTop();
  }
  const int rightY = truncated(c + m * (width - 1));
  QvoPoint end1;
  if (rightY >= 0 && rightY < height) {
    end1 = {width - 1, rightY};
  } else {
    if (m == 0) return false;
    if (entry == Entry::Bottom) {
      end1 = onTop();
    } else if (entry == Entry::Left) {
      end1 = rightY < 0 ? onTop() : onBottom();
    } else {
      end1 = onBottom();
    }
  }
  // Checked after both ends are computed and before the first write, so a refused line keeps its
  // fields.
  if (!ok) return false;
  line.slope = m;
  line.intercept = c;
  line.vertical = false;
  line.end0 = end0;
  line.end1 = end1;
  return true;
}

// Moves the threshold to the midpoint of the two class means until it stands still. With equal
// counts in bins 2 and 10 and start 4, the means are 32 and 160 sixteenths, the midpoint 96, and
// the next round confirms bin 6. An empty histogram returns start.
int QvoIsodataThreshold(std::span<const uint32_t> histogram, int start) {
  const int n = static_cast<int>(histogram.size());
  int64_t threshold = int64_t{start} * 16;  // in sixteenths of a bin
  int64_t change = n;
  int t = start;
  // Integer means can swing between two values for ever; as many rounds as sixteenths of bins is more than enough.
  for (int round = 0; change >= 1 && round <= 16 * n + 16; ++round) {
    t = static_cast<int>(threshold / 16);
    int64_t lowSum = 0, lowCount = 0, highSum = 0, highCount = 0;
    for (int i = 0; i < n; ++i) {
      (i < t ? lowSum : highSum) += int64_t{i} * histogram[i];
      (i < t ? lowCount : highCount) += histogram[i];
    }
    const int64_t lowMean = lowCount < 1 ? 0 : 16 * lowSum / lowCount;
    const int64_t highMean = highCount == 0 ? n - 1 : 16 * highSum / highCount;
    const int64_t next = (lowMean + highMean) / 2;
    change = std::llabs(threshold - next);
    threshold = next;
  }
  return t;
}

QvoThresholdPair QvoThreeClassThresholds(std::span<const uint32_t> histogram, int low, int high) {
  const int n = static_cast<int>(histogram.size());
  int64_t t1 = int64_t{low} * 16;
  int64_t t2 = int64_t{high} * 16;
  int64_t change1 = n, change2 = n;
  QvoThresholdPair pair{low, high};
  // As above, a histogram whose means keep swinging stops after a bounded number of rounds.
  for (int round = 0; round <= 16 * n + 16; ++round) {
    pair = {static_cast<int>(t1 / 16), static_cast<int>(t2 / 16)};
    // Both thresholds must have stopped, because moving either one changes the middle class, whose
    // mean feeds both. Testing after pair is set makes the answer match the final values.
    if (change1 == 0 && change2 == 0) break;
    std::array<int64_t, 3> sum{}, count{};
    for (int i = 0; i < n; ++i) {
      // Each threshold is the first bin of the class above it. Equal counts in bins 2, 8 and 14
      // with thresholds 4 and 10 give means 32, 128 and 224, so the thresholds settle at 80 and
      // 176 sixteenths, bins 5 and 11.
      const int cls = i < pair.low ? 0 : (i < pair.high ? 1 : 2);
      sum[cls] += int64_t{i} * histogram[i];
      count[cls] += histogram[i];
    }
    const int64_t m1 = count[0] == 0 ? 0 : 16 * sum[0] / count[0];
    const int64_t m2 = count[1] == 0 ? n / 2 : 16 * sum[1] / count[1];
    const int64_t m3 = count[2] == 0 ? n - 1 : 16 * sum[2] / count[2];
    const int64_t next1 = (m1 + m2) / 2;
    const int64_t next2 = (m2 + m3) / 2;
    change1 = std::llabs(t1 - next1);
    change2 = std::llabs(t2 - next2);
    t1 = next1;
    t2 = next2;
  }
  return pair;
}

}  // namespace kestro
