// The L-finder search for Data Matrix: long segments of the line locator that meet at about a right angle, with
// the symbol's colour in the corner and a quiet zone around it, are ranked; the best are traced edge point by edge
// point along both solid arms and both timing sides in the grey image, with a threshold that follows the local grey
// levels, and the four fitted lines give the corners that the sample-and-decode driver reads.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

// Turns the locator's segments into decoded symbols in three stages that share one LCandidate
// record. MakeCandidates pairs segments into ranked corners, TraceCandidate replaces the corners
// and grey thresholds of a record with traced ones, and BinarizeCandidate uses both to rewrite the
// engine's packed binary frame. The order matters: sampling follows the binarization of the same
// candidate, and the threshold surface needs all four corners and levels that tracing leaves
// behind. The search stops at the first candidate after which matrixStatus is no longer zero.
constexpr uint32_t kLeastSegmentLength = 8;  // pixels, rounded
constexpr int kMostCandidates = 20;
constexpr int kCandidatesTraced = 10;
// The square of 256 pixels, so squared distances can be compared without taking a root.
constexpr int64_t kNearCornerSquared = 65536;
// Multiplied by h * h, while a box holds 4 * h * h pixels, so the mean grey levels of two boxes
// must differ by more than 10.
constexpr int kCornerContrast = 40;  // grey levels per pixel of a box
constexpr int kMostArmPoints = 200;
constexpr int kMostSidePoints = 100;
// Bounds the steps of an arm walk, since steps that store no point do not count toward
// kMostArmPoints.
constexpr int kMostArmSteps = 4 * kMostArmPoints;
constexpr int kLongestGap = 6;  // steps
constexpr int kMissesOnSymbol = 6;
constexpr int kBoxMargin = 16;
constexpr int kBinarizeInset = 4;
constexpr int kSmoothingPasses = 3;
constexpr uint8_t kAllHalfPixels = 0x0F;

struct Grey {
  const uint8_t* pixels;
  int width, height;
  uint8_t polarity;  // 0: the symbol is dark; 255: light

  bool Inside(QvoPoint p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
  // Does no bounds check: the point must be inside the image, or be clamped to it as in BoxSum.
  int At(QvoPoint p) const { return pixels[size_t(p.y) * size_t(width) + size_t(p.x)]; }
  // A value equal to the threshold counts as dark, so it belongs to a dark symbol and not to a
  // light one.
  bool IsSymbol(int value, int threshold) const { return polarity == 255 ? value > threshold : value <= threshold; }
};

struct LCandidate {
  // The corner, the two arm ends and the fourth corner. Cross2(p1 - c, p2 - c) is positive from
  // MakeCandidates on, and d stays at its default until TraceCandidate succeeds.
  QvoPoint c, p1, p2, d;
  // Grey thresholds at c, p1, p2 and d, in that order; CornerTest supplies the first and tracing
  // the other three.
  std::array<uint8_t, 4> thresholds{};
  uint8_t score = 0;
  int32_t rank = 0;
};

int64_t Dot(QvoPoint a, QvoPoint b) { return int64_t(a.x) * b.x + int64_t(a.y) * b.y; }
int64_t Cross2(QvoPoint a, QvoPoint b) { return int64_t(a.x) * b.y - int64_t(a.y) * b.x; }
int Length(QvoPoint d) { return int(ImgIntSqrt(Dot(d, d))); }
// Multiplies in 64 bits before dividing, so short vectors keep their direction; the quotient is
// cut toward zero. A zero denominator, from a vector of no length, gives the zero vector.
QvoPoint Scale(QvoPoint d, int numerator, int denominator) {
  if (denominator == 0) return {};
  return {int32_t(int64_t(d.x) * numerator / denominator), int32_t(int64_t(d.y) * numerator / denominator)};
}

// Sums a square of 2h by 2h pixels, from centre - h up to but not including centre + h.
// Coordinates past the border repeat the border pixel, so the pixel count stays the same.
int BoxSum(const Grey& g, QvoPoint centre, int h) {
  int sum = 0;
  for (int y = centre.y - h; y < centre.y + h; ++y)
    for (int x = centre.x - h; x < centre.x + h; ++x)
      sum += g.At({std::clamp(x, 0, g.width - 1), std::clamp(y, 0, g.height - 1)});
  return sum;
}

// The corner module has the symbol colour and the three boxes of the quiet zone around it have not.
std::optional<uint8_t> CornerTest(const Grey& g, QvoPoint c, QvoPoint a, QvoPoint b, int moduleSize) {
  // The box size shrinks near the border, to half the distance from the corner to the nearest
  // edge. A corner at x = 10 allows 5 pixels even if the module size is 8.
  const int s = std::min({moduleSize, c.x / 2, c.y / 2, (g.width - 1 - c.x) / 2, (g.height - 1 - c.y) / 2});
  if (s <= 1) return std::nullopt;
  const int h = s / 2;
  const QvoPoint va = Scale(a - c, s, Length(a - c)), vb = Scale(b - c, s, Length(b - c));
  // The four boxes lie on the diagonals between the arm directions: s0 between the arms, s1
  // opposite it, s2 and s3 beyond one arm each.
  const int s0 = BoxSum(g, c + (va + vb) / 2, h), s1 = BoxSum(g, c - (va + vb) / 2, h);
  const int s2 = BoxSum(g, c + (va - vb) / 2, h), s3 = BoxSum(g, c - (va - vb) / 2, h);
  const int margin = kCornerContrast * h * h;
  const bool pass = g.polarity == 255 ? (s0 - margin > s1 && s0 - margin > s2 && s0 - margin > s3)
                                      : (s0 + margin < s1 && s0 + margin < s2 && s0 + margin < s3);
  if (!pass) return std::nullopt;
  // Halfway between the mean of the symbol box and the mean of the three quiet boxes. With h = 2,
  // means of 40 and 200 give sums of 640 and 3200, and (1920 + 9600) / 96 = 120.
  return uint8_t(std::clamp((3 * s0 + s1 + s2 + s3) / (24 * h * h), 0, 255));
}

std::vector<LCandidate> MakeCandidates(const Grey& g, std::span<const QvoEdgeSegment> input, int moduleSize) {
  std::vector<QvoSegment> list;
  size_t given = 0;  // the segments of the list, short ones too: they bound the number of candidates
  for (const QvoEdgeSegment& e : input) {
    // An all-zero segment ends the list, so nothing after it is read.
    if (e == QvoEdgeSegment{}) break;
    ++given;
    QvoSegment s{e.x0, e.y0, e.x1, e.y1};
    const uint32_t length = ImgPointDistance({e.x0, e.y0}, {e.x1, e.y1});
    if (length < kLeastSegmentLength) continue;
    s.length = uint16_t(std::min<uint32_t>(length, 0xFFFF));
    list.push_back(s);
  }
  // Longest first, because the pairing below stops once it has enough candidates; the stable sort
  // keeps the input order among equal lengths.
  std::stable_sort(list.begin(), list.end(),
                   [](const QvoSegment& a, const QvoSegment& b) { return a.length > b.length; });
  std::vector<LCandidate> candidates;
  const size_t most = std::min<size_t>(given, kMostCandidates);
  for (size_t i = 0; i < list.size() && candidates.size() < most; ++i)
    for (size_t j = i + 1; j < list.size() && candidates.size() < most; ++j) {
      const QvoSegment &a = list[i], &b = list[j];
      const QvoPoint da = a.End() - a.Start(), db = b.End() - b.Start();
      const int64_t dot = Dot(da, db);
      // Compares squared cosines without a root: a pair passes when cos² is below 1/6, an angle of
      // about 66 to 114 degrees. Directions (100, 0) and (40, 100) pass with 96 million against
      // 116 million; (100, 0) and (50, 100) fail with 150 against 125.
      if (6 * dot * dot >= Dot(da, da) * Dot(db, db)) continue;
      QvoPoint c;
      if (!ImgLineIntersect(a.Start(), a.End(), b.Start(), b.End(), c, false) || !g.Inside(c)) continue;
      // Takes the end farther from the crossing as the arm's end and requires the nearer one to
      // lie within 256 pixels of the crossing.
      const auto far = [&](const QvoSegment& s, QvoPoint& arm) {
        const int64_t d0 = Dot(s.Start() - c, s.Start() - c), d1 = Dot(s.End() - c, s.End() - c);
        arm = d0 > d1 ? s.Start() : s.End();
        return std::min(d0, d1) <= kNearCornerSquared;
      };
      QvoPoint armA, armB;
      if (!far(a, armA) || !far(b, armB)) continue;
      const auto threshold = CornerTest(g, c, armA, armB, moduleSize);
      if (!threshold) continue;
      LCandidate candidate{c, armA, armB, {}, {*threshold, 0, 0, 0}};
      // Fixes the turning sense from p1 to p2, whichever segment was longer; zero or negative
      // products are swapped.
      if (Cross2(candidate.p1 - c, candidate.p2 - c) <= 0) std::swap(candidate.p1, candidate.p2);
      const int reach = Length(armA - c) + Length(armB - c);
      // Measures how much of both arms the segments cover, with 64 for full cover. Lengths of 60
      // and 50 on arms reaching 80 each give 110 * 64 / 160 = 44.
      candidate.rank = reach == 0 ? 0 : (a.length + b.length) * 64 / reach;
      candidate.score = uint8_t(std::min(candidate.rank, 255));
      candidates.push_back(candidate);
    }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const LCandidate& a, const LCandidate& b) { return a.rank > b.rank; });
  return candidates;
}

// The crossing of the threshold nearest the profile's centre, in the expected sense.
struct ProfileEdge {
  bool found = false;
  // Set when no crossing was found and the centre is not of symbol colour, which TraceArm treats
  // as a gap. With both flags false, the walk is taken to be on symbol colour.
  bool noEdge = false;
  int offset = 0;
};
// Searches outward from the centre for the pair of neighbours that crosses the threshold. On
// success the threshold becomes the midpoint of the mean levels on the two sides; otherwise it is
// left alone, so callers can pass a running value.
ProfileEdge FindProfileEdge(std::span<const int> profile, int half, const Grey& g, int sideSign, int& threshold) {
  // The sign tells on which side of the edge the symbol lies. For a dark symbol toward larger
  // coordinates the sign is positive, so the profile must run from light to dark.
  const bool darkToLight = (g.polarity == 0) == (sideSign < 0);
  const int centre = half;
  const auto crosses = [&](int i) {
    if (i < 0 || i + 1 >= int(profile.size())) return false;
    const bool first = profile[size_t(i)] > threshold, second = profile[size_t(i) + 1] > threshold;
    return darkToLight ? (!first && second) : (first && !second);
  };
  ProfileEdge edge;
  int at = -1;
  // At equal distance the forward crossing wins over the backward one.
  for (int k = 0; k < half && at < 0; ++k) {
    if (crosses(centre + k))
      at = centre + k;
    else if (crosses(centre - k))
      at = centre - k;
  }
  if (at < 0) {
    edge.noEdge = !g.IsSymbol(profile[size_t(centre)], threshold);
    return edge;
  }
  int64_t sum1 = 0, sum2 = 0;
  int n1 = 0, n2 = 0;
  // Only pixels of the expected colour on each side enter the means, so a stray dark pixel on the
  // light side does not pull the new threshold down.
  for (int i = 0; i <= at; ++i)
    if ((profile[size_t(i)] > threshold) != darkToLight) sum1 += profile[size_t(i)], ++n1;
  for (int i = at + 1; i < int(profile.size()); ++i)
    if ((profile[size_t(i)] > threshold) == darkToLight) sum2 += profile[size_t(i)], ++n2;
  if (n1 == 0 || n2 == 0) return edge;
  threshold = (int((sum1 + n1 / 2) / n1) + int((sum2 + n2 / 2) / n2) + 1) / 2;
  edge.found = true;
  edge.offset = at - centre;
  return edge;
}

// Moves the point across the edge of a side: vertically (a column profile) or horizontally (a row profile).
ProfileEdge EdgeAcross(const Grey& g, QvoPoint& p, bool column, int requestedHalf, int& threshold, int sideSign) {
  const int position = column ? p.y : p.x, extent = column ? g.height : g.width;
  // Near a border the profile shrinks evenly on both sides, which keeps the point at its centre:
  // with 3 pixels before it, a requested 8 becomes 3.
  const int half = std::min({requestedHalf, position, extent - 1 - position});
  ProfileEdge none;
  if (half < 1 || !g.Inside(p)) return none;
  std::vector<int> a(size_t(2 * half + 1)), b(a.size());
  for (int i = -half; i <= half; ++i)
    a[size_t(i + half)] = g.At(column ? QvoPoint{p.x, p.y + i} : QvoPoint{p.x + i, p.y});
  const size_t n = a.size();
  // Each pass weighs neighbours 1-2-1, and 3-1 at the two ends, so noise is less likely to produce
  // false crossings.
  for (int pass = 0; pass < kSmoothingPasses && n >= 2; ++pass) {
    b[0] = (3 * a[0] + a[1] + 2) / 4;
    for (size_t i = 1; i + 1 < n; ++i) b[i] = (a[i - 1] + 2 * a[i] + a[i + 1] + 2) / 4;
    b[n - 1] = (a[n - 2] + 3 * a[n - 1] + 2) / 4;
    std::swap(a, b);
  }
  const ProfileEdge edge = FindProfileEdge(a, half, g, sideSign, threshold);
  if (edge.found) (column ? p.y : p.x) += edge.offset;
  return edge;
}

// A side that runs mostly horizontally is crossed by a vertical profile; an exact diagonal takes
// the horizontal one.
bool ColumnProfile(QvoPoint unit) { return std::abs(unit.x) > std::abs(unit.y); }

// Symbol colour met walking from the point toward the other arm.
bool ProbeInterior(const Grey& g, QvoPoint p, QvoPoint c, QvoPoint other, int threshold, int from, int to) {
  // The distance grows by this value, so zero would never end the loop.
  if (from <= 0) return false;
  const QvoPoint unit = QvoStepVector(c, other);
  for (int distance = from; distance < to; distance += from) {
    const QvoPoint q = p + QvoStep(unit, distance);
    if (!g.Inside(q)) return false;
    if (g.IsSymbol(g.At(q), threshold)) return true;
  }
  return false;
}

// Every point within the tolerance of the least-squares line; the segment is written in any case.
bool FitTracedLine(std::span<const QvoPoint> points, QvoSegment& segment, int tolerance) {
  // Too few points for a line: the segment keeps its former value.
  if (points.size() < 2) return false;
  const QvoFittedLine line = QvoFitLine64(points);
  const auto along = [&](QvoPoint p) {
    // Evaluates the line in fixed point, rounded to the nearest pixel. The dependent coordinate is
    // x when xOverY is set, otherwise y, so steep lines stay representable.
    return int32_t((line.b + int64_t{line.xOverY ? p.y : p.x} * line.a + kQvoHalfPixel) >> kQvoDirectionBits);
  };
  const auto project = [&](QvoPoint p) { return line.xOverY ? QvoPoint{along(p), p.y} : QvoPoint{p.x, along(p)}; };
  const QvoPoint first = project(points.front()), last = project(points.back());
  segment = {first.x, first.y, last.x, last.y};
  // The deviation is measured along the dependent axis, not at right angles to the line.
  return std::all_of(points.begin(), points.end(),
                     [&](QvoPoint p) { return std::abs((line.xOverY ? p.x : p.y) - along(p)) <= tolerance; });
}

struct Trace {
  QvoSegment line;
  int threshold = 0;
};

// Walks from the corner along one arm and stores an edge point per module step. On success armEnd
// moves to the traced end, which the caller then uses for the other arm and the timing sides; on
// failure it is unchanged.
std::optional<Trace> TraceArm(const Grey& g, QvoPoint c, QvoPoint& armEnd, QvoPoint other, int threshold, int s) {
  if (s < 2) return std::nullopt;
  const QvoPoint d = armEnd - c;
  const int length = Length(d);
  if (length == 0) return std::nullopt;
  const QvoPoint step = Scale(d, s, length), unit = Scale(d, kQvoOnePixel, length);
  const bool column = ColumnProfile(unit);
  const int sideSign = column ? other.y - c.y : other.x - c.x;
  std::vector<QvoPoint> points;
  // Starts in the middle of the corner module rather than on its outer corner, where the profile
  // would meet both edges.
  QvoPoint p = c + step / 2, lastGood = p;
  int t = threshold, misses = 0, limit = 1, gap = 0;
  // A gap after a step on symbol colour starts again from the last stored point, so the walk could circle between
  // the two for ever: it is bounded.
  for (int walked = 0; walked < kMostArmSteps && int(points.size()) < kMostArmPoints && g.Inside(p) && misses < limit;
       ++walked) {
    QvoPoint q = p;
    int found = t;
    const ProfileEdge edge = EdgeAcross(g, q, column, s, found, sideSign);
    if (edge.found) {
      points.push_back(q);
      p = q + step;
      // Averaging lets the threshold follow a shading gradient while damping a single odd profile.
      t = (t + found) / 2;
      misses = 0;
      gap = 0;
    } else if (edge.noEdge) {
      if (gap == 0) lastGood = points.empty() ? p : points.back();
      ++gap;
      // Missing symbol colour on the edge is tolerated while symbol modules still show up within
      // ten module sizes toward the other arm.
      if (ProbeInterior(g, p, c, other, t, s / 2, 10 * s))
        misses = 0;
      else
        ++misses;
      if (gap > kLongestGap) misses = 1;
      // Advances half a module per gap step from the last good point, not from the drifting
      // position. With s = 8 the tries lie 4, 8, 12 pixels on, up to 24; the seventh gap step ends
      // the walk.
      p = lastGood + QvoStep(unit, gap * s / 2);
      limit = 1;
    } else {
      gap = 0;
      p += step;
      ++misses;
      limit = kMissesOnSymbol;
    }
  }
  // Requires five points or more and a last one at least as far out as the arm end that was given,
  // so a broken-off trace does not shorten the arm.
  if (points.size() <= 4 || Dot(points.back() - c, points.back() - c) < Dot(d, d)) return std::nullopt;
  Trace trace{{}, t};
  if (!FitTracedLine(points, trace.line, s)) return std::nullopt;
  // The last point lies about mid-module, so half a step more reaches the arm's outer end.
  const QvoPoint end = points.back() + step / 2;
  armEnd = g.Inside(end) ? end : points.back();
  return trace;
}

// Centres a point on a timing module of the side: its outer edge across, then its two ends along.
bool CentreOnModule(const Grey& g, QvoPoint& p, int s, int half, int& threshold, QvoPoint sideUnit,
                    QvoPoint inwardUnit) {
  const bool column = ColumnProfile(sideUnit);
  const int sideSign = column ? inwardUnit.y : inwardUnit.x;
  QvoPoint q = p;
  // On failure neither the point nor the threshold is changed.
  if (!EdgeAcross(g, q, column, half, threshold, sideSign).found) return false;
  // Goes about half a module inward before looking along the side, so that the scan runs through
  // the module and not along its blurred edge.
  const QvoPoint inside = q + QvoStep(inwardUnit, (s + 1) / 2);
  // Pixels to the first one off the symbol colour or outside the image, looking at most s + 2
  // pixels far; no value when the colour runs on.
  const auto boundary = [&](int sign) -> std::optional<int> {
    for (int k = 1; k <= s + 2; ++k) {
      const QvoPoint r = inside + QvoStep(sideUnit, sign * k);
      if (!g.Inside(r) || !g.IsSymbol(g.At(r), threshold)) return k;
    }
    return std::nullopt;
  };
  // The point stays on the outer edge, moved along the side to the module's middle.
  const auto ahead = boundary(1), behind = boundary(-1);
  // With 6 pixels ahead and 2 behind, the point moves forward by 2. If just one end is found, half
  // a module size stands in for the other: for s = 8, 6 - 4 also gives 2.
  if (ahead && behind)
    p = q + QvoStep(sideUnit, (*ahead - *behind) / 2);
  else if (ahead)
    p = q + QvoStep(sideUnit, *ahead - (s + 1) / 2);
  else if (behind)
    p = q + QvoStep(sideUnit, (s + 1) / 2 - *behind);
  else
    p = q;
  return true;
}

// Walks the alternating side from one corner toward the other and stores only the symbol-coloured
// modules. Returns their number, three or more, with the fitted segment and the moved far corner.
// Returns 0 with the straight segment between the given corners when the trace fails, leaving the
// far corner as it was.
int TraceTimingSide(const Grey& g, QvoPoint from, QvoPoint& fourth, QvoPoint c, int& threshold, int s,
                    QvoSegment& segment, bool fromArmEnd) {
  const QvoPoint d = fourth - from;
  const int length = Length(d);
  segment = {from.x, from.y, fourth.x, fourth.y};
  if (length == 0 || s < 1) return 0;
  const QvoPoint twoSteps = Scale(d, 2 * s, length), module = twoSteps / 2;
  const QvoPoint sideUnit = Scale(d, kQvoOnePixel, length);
  const QvoPoint inwardUnit = QvoStepVector(from, c);
  std::vector<QvoPoint> points;
  // From an arm end the first symbol module is centred half a module in; from the fourth corner
  // one and a half, past the corner module. For s = 8 on a horizontal side that is 4 or 12 pixels.
  QvoPoint q = from + (fromArmEnd ? twoSteps / 4 : twoSteps * 3 / 4);
  int t = threshold;
  {
    QvoPoint p = q;
    if (CentreOnModule(g, p, s, s, t, sideUnit, inwardUnit)) {
      points.push_back(p);
      q = p;
    }
    q += module;
  }
  bool expectSymbol = false;
  while (int(points.size()) < kMostSidePoints && g.Inside(q)) {
    QvoPoint p = q;
    int found = t;
    if (expectSymbol) {
      if (!CentreOnModule(g, p, s, s, found, sideUnit, inwardUnit)) break;
      points.push_back(p);
      t = (t + found) / 2;
      q = p + module;
    } else {
      // An edge here means symbol colour where the pattern needs a gap, so the alternation is lost
      // and the walk ends.
      if (CentreOnModule(g, p, s, s / 2, found, sideUnit, inwardUnit)) break;
      q += module;
    }
    expectSymbol = !expectSymbol;
  }
  threshold = t;
  if (points.size() <= 2 || !FitTracedLine(points, segment, s)) {
    // FitTracedLine may have written a rejected line, so the straight one is restored.
    segment = {from.x, from.y, fourth.x, fourth.y};
    return 0;
  }
  // Mirrors the start offsets: walking from an arm end, the last symbol module is followed by the
  // corner module, hence one and a half modules.
  const QvoPoint end = points.back() + (fromArmEnd ? twoSteps * 3 / 4 : twoSteps / 4);
  fourth = g.Inside(end) ? end : points.back();
  return int(points.size());
}

QvoPoint Meet(const QvoSegment& a, const QvoSegment& b) {
  QvoPoint p;
  ImgLineIntersect(a.Start(), a.End(), b.Start(), b.End(), p, false);
  return p;
}

// A threshold that follows the grey levels between the candidate's corners, then the local mean.
void BinarizeCandidate(QvoEngine& engine, const Grey& g, const LCandidate& k) {
  const size_t size = size_t(g.width) * size_t(g.height);
  // Without room for the threshold surface or without a binary frame, the frame is left as it was.
  if (engine.work.buffer.size() < size || !engine.work.binary) return;
  std::span<uint8_t> shade = engine.work.buffer.first(size);
  // Outside the quadrilateral the surface pulls the level toward the symbol's extreme, which
  // favours the background. For a local mean of 200 the level is 150 for a dark symbol and 213 for
  // a light one.
  std::fill(shade.begin(), shade.end(), g.polarity == 255 ? uint8_t{255} : uint8_t{0});
  const auto triangle = [&](QvoPoint a, QvoPoint b, QvoPoint c, int va, int vb, int vc) {
    const int64_t area = Cross2(b - a, c - a);
    if (area == 0) return;
    const int x0 = std::max(0, std::min({a.x, b.x, c.x})), x1 = std::min(g.width - 1, std::max({a.x, b.x, c.x}));
    const int y0 = std::max(0, std::min({a.y, b.y, c.y})), y1 = std::min(g.height - 1, std::max({a.y, b.y, c.y}));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const QvoPoint p{x, y};
        // Twice the areas of the sub-triangles opposite each vertex; they add up to the whole area
        // and so serve as interpolation weights. Midway between corners with levels 100 and 140
        // the surface is 120.
        const int64_t wa = Cross2(b - p, c - p), wb = Cross2(c - p, a - p), wc = Cross2(a - p, b - p);
        if ((area > 0 && (wa < 0 || wb < 0 || wc < 0)) || (area < 0 && (wa > 0 || wb > 0 || wc > 0))) continue;
        shade[size_t(y) * size_t(g.width) + size_t(x)] = uint8_t((wa * va + wb * vb + wc * vc) / area);
      }
  };
  // Both triangles share the diagonal from c to d, so the surface has no jump across it.
  triangle(k.c, k.p1, k.d, k.thresholds[0], k.thresholds[1], k.thresholds[3]);
  triangle(k.c, k.d, k.p2, k.thresholds[0], k.thresholds[3], k.thresholds[2]);

  const int bx0 = std::max(0, std::min({k.c.x, k.p1.x, k.p2.x, k.d.x}) - kBoxMargin);
  const int by0 = std::max(0, std::min({k.c.y, k.p1.y, k.p2.y, k.d.y}) - kBoxMargin);
  const int bx1 = std::min(g.width - 1, std::max({k.c.x, k.p1.x, k.p2.x, k.d.x}) + kBoxMargin);
  const int by1 = std::min(g.height - 1, std::max({k.c.y, k.p1.y, k.p2.y, k.d.y}) + kBoxMargin);
  const auto px = [&](int x, int y) {
    return int(
        g.pixels[size_t(std::clamp(y, 0, g.height - 1)) * size_t(g.width) + size_t(std::clamp(x, 0, g.width - 1))]);
  };
  constexpr std::array<int, 5> kTaps = {1, 4, 6, 4, 1};
  const int bw = bx1 - bx0 + 1, bh = by1 - by0 + 1;
  std::vector<int> rows(size_t(bw) * size_t(bh));
  for (int y = by0; y <= by1; ++y)
    for (int x = bx0; x <= bx1; ++x) {
      int sum = 0;
      // The taps add up to 16 and sit two pixels apart, so the local mean reaches 4 pixels each
      // way; the second pass below does the same vertically.
      for (int t = 0; t < 5; ++t) sum += kTaps[size_t(t)] * px(x + 2 * (t - 2), y);
      rows[size_t(y - by0) * size_t(bw) + size_t(x - bx0)] = (sum + 8) / 16;
    }
  // Pixels outside the candidate's box become background, which also wipes what an earlier
  // candidate left in the frame.
  const uint8_t outside = g.polarity < 255 ? 255 : 0;
  uint8_t* packed = engine.work.binary;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      uint8_t value = outside;
      if (x >= bx0 + kBinarizeInset && x <= bx1 - kBinarizeInset && y >= by0 + kBinarizeInset &&
          y <= by1 - kBinarizeInset) {
        int sum = 0;
        for (int t = 0; t < 5; ++t)
          sum += kTaps[size_t(t)] *
                 rows[size_t(std::clamp(y + 2 * (t - 2) - by0, 0, bh - 1)) * size_t(bw) + size_t(x - bx0)];
        const int mean = (sum + 8) / 16;
        // Three parts local mean to one part threshold surface; the surface steadies the level
        // inside large even areas.
        const int level = (3 * mean + shade[size_t(y) * size_t(g.width) + size_t(x)]) / 4;
        value = px(x, y) < level ? 0 : 255;
      }
      // The packed binary frame: the four half pixels of a working pixel alike.
      packed[size_t(y) * size_t(g.width) + size_t(x)] = value ? kAllHalfPixels : 0;
    }
}

// Traces both arms, then both timing sides, and replaces the corners only if all four fitted ones
// lie inside the image. The arms come first because their moved ends are the starting points of
// the sides. After a failure the record may hold partly updated ends and thresholds, so it must
// not be used.
bool TraceCandidate(const Grey& g, LCandidate& k, int s) {
  auto arm1 = TraceArm(g, k.c, k.p1, k.p2, k.thresholds[0], s);
  if (!arm1) return false;
  auto arm2 = TraceArm(g, k.c, k.p2, k.p1, k.thresholds[0], s);
  if (!arm2) return false;
  k.thresholds[1] = uint8_t(std::clamp(arm1->threshold, 0, 255));
  k.thresholds[2] = uint8_t(std::clamp(arm2->threshold, 0, 255));
  // First guess for the fourth corner, completing a parallelogram from the traced arm ends.
  QvoPoint d1 = k.p1 + k.p2 - k.c, d2 = d1;
  int t1 = arm1->threshold, t2 = arm2->threshold;
  QvoSegment side1, side2;
  int n1 = TraceTimingSide(g, k.p1, d1, k.c, t1, s, side1, true);
  int n2 = TraceTimingSide(g, k.p2, d2, k.c, t2, s, side2, true);
  if (n1 == 0 && n2 == 0) return false;
  // One side failed: it is retried backward from the fourth corner found by the other side. The
  // copy keeps the traced arm end, and if the retry fails too, a straight line between the two
  // corners stands in.
  if (n1 == 0) {
    QvoPoint back = k.p1;
    n1 = TraceTimingSide(g, d2, back, k.c, t1, s, side1, false);
    if (n1 == 0) side1 = {k.p1.x, k.p1.y, d2.x, d2.y};
  } else if (n2 == 0) {
    QvoPoint back = k.p2;
    n2 = TraceTimingSide(g, d1, back, k.c, t2, s, side2, false);
    if (n2 == 0) side2 = {k.p2.x, k.p2.y, d1.x, d1.y};
  }
  // The side with more stored modules supplies the level at the fourth corner; on a tie it is the
  // second.
  k.thresholds[3] = uint8_t(std::clamp(n1 > n2 ? t1 : t2, 0, 255));
  const QvoPoint c = Meet(arm1->line, arm2->line), p1 = Meet(arm1->line, side1), p2 = Meet(arm2->line, side2);
  QvoPoint d = Meet(side1, side2);
  const auto shortOf = [&](QvoPoint from, const QvoSegment& side) {
    const QvoPoint far = side.End();
    const QvoPoint mark = from + (far - from) * 3 / 4;
    // Short means under three quarters of the way in x and in y at once. For a side from (0, 0) to
    // (80, 40) the mark is (60, 30): a crossing at (50, 20) is replaced by the side's end, one at
    // (50, 35) is kept.
    return std::abs(d.x - from.x) < std::abs(mark.x - from.x) && std::abs(d.y - from.y) < std::abs(mark.y - from.y);
  };
  if (shortOf(p1, side1))
    d = side1.End();
  else if (shortOf(p2, side2))
    d = side2.End();
  if (!g.Inside(c) || !g.Inside(p1) || !g.Inside(p2) || !g.Inside(d)) return false;
  k.c = c;
  k.p1 = p1;
  k.p2 = p2;
  k.d = d;
  return true;
}

}  // namespace

// Runs the search for one polarity, 255 for a light symbol. A module size below 2 yields no
// candidates, since CornerTest rejects them. Returns 0 when there is no usable image or no
// candidate could be traced.
QvoSymbolDecoded QvoDataMatrixLocate(QvoEngine& engine, uint8_t polarity, uint8_t moduleSize) {
  QvoDataMatrixContext& context = QvoDmContext(engine);
  context.settings = QvoDataMatrixReadSettings(engine.protocol);
  const QvoImageFrames& frames = engine.image;
  const Grey g{frames.workPixels, frames.workWidth, frames.workHeight, polarity};
  if (!g.pixels || g.width < 2 || g.height < 2) return 0;
  // Cleared before the loop, because a value other than zero after sampling is what ends the
  // search.
  engine.matrixStatus = 0;
  std::vector<LCandidate> candidates = MakeCandidates(g, engine.work.segments.segments, moduleSize);
  bool reached = false;
  // Failed traces count toward the limit too, so at most ten of the ranked candidates are tried.
  for (size_t i = 0; i < candidates.size() && i < size_t(kCandidatesTraced); ++i) {
    QvoPoll(engine);
    LCandidate& k = candidates[i];
    if (!TraceCandidate(g, k, moduleSize)) {
      k = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {}, 255};
      continue;
    }
    BinarizeCandidate(engine, g, k);
    reached = true;
    // Corners are doubled because the binary frame has two half pixels per working pixel in each
    // direction.
    QvoDataMatrixSampleDecode(engine, {k.c * 2, k.p1 * 2, k.p2 * 2, k.d * 2}, false, false, engine.result);
    if (engine.matrixStatus != 0) break;
  }
  if (!reached) return 0;
  return QvoDmFinishSearch(engine, engine.result);
}

}  // namespace kestro::qvo
