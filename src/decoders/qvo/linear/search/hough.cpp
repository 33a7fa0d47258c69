/*
 * Finds the reading axes of bar codes from short edge segments and tries to decode along them.
 * QvoHoughEdgeSearch takes peaks from a histogram of segment angles, and FindCandidate lets the
 * segments' mid-points vote for a line, fits an axis to the voters and measures the bars. The
 * candidates are then scanned in order of votes through QvoScanAlongLine, which hands partial
 * reads to the follow-up sweeps. For the best candidate an averaged profile between its outer
 * edges may be tried as well. Segments used by one round are removed before the next, so a further
 * axis rests on other bars.
 */
#include "decoders/qvo/linear/search/hough.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/search/follow_up.h"

namespace kestro::qvo {

namespace {

constexpr int kAngleWindow = 30;  // degrees either side of a peak angle
// One accumulator row for each degree, from 30 below the peak to 29 above it. The size of the
// caller's work buffer follows from this.
constexpr int kVotingRows = 2 * kAngleWindow;
constexpr int kMostPeaks = 3;
constexpr int kRoundsPerPeak = 3;
constexpr int kCandidates = 10, kExtendedCandidates = 16;
// A mid-point adds at most 2 to a counter, so 6 votes need at least three mid-points.
constexpr int kLeastVotes = 6;
// In square pixels: a mid-point 8 pixels from the line passes with 64, one at 9 pixels fails with
// 81.
constexpr int64_t kNearAxisSquared = 65;
// In square pixels, so the two outer edges must be at least 10 pixels apart.
constexpr int64_t kEdgesApartSquared = 100;
constexpr int kLongestProfile = 2592;
constexpr int kBandLines = 7;        // lines either side of the middle one in the averaged profile
constexpr int kFollowUpOffset = 10;  // pixels, when the bar height is unknown

// Fixed point with 256 for one. Normals have no sense of direction, so 180 entries cover the
// lines.
struct AngleTables {
  std::array<int16_t, 180> cos{}, sin{};
};
const AngleTables& Tables() {
  static const AngleTables tables = [] {
    AngleTables t;
    for (int d = 0; d < 180; ++d) {
      const double r = d * std::numbers::pi / 180;
      t.cos[size_t(d)] = int16_t(std::trunc(256 * std::cos(r)));
      t.sin[size_t(d)] = int16_t(std::trunc(256 * std::sin(r)));
    }
    return t;
  }();
  return tables;
}

int AngleApart(int a, int b) {
  // Angles wrap at 180 degrees: 175 and 5 differ by 170, which is taken as 10.
  const int d = std::abs(a - b) % 180;
  return std::min(d, 180 - d);
}

struct Selected {
  QvoEdgeSegment segment;
  QvoPoint mid;
  bool used = false;
  // The segment's extent across the candidate line, filled in when FindCandidate uses the segment.
  int32_t height = 0;
};

// A line as normal angle d and distance r from the image centre: x cos d + y sin d = 256 r about the centre.
struct NormalLine {
  int d = 0;
  int32_t r = 0;
};

bool Inside(const QvoImageContext& image, QvoPoint p) {
  return p.x >= 0 && p.y >= 0 && p.x < image.workWidth && p.y < image.workHeight;
}

QvoSegment EndsOnBorders(const QvoImageContext& image, const NormalLine& line) {
  const AngleTables& t = Tables();
  const int cx = (image.workWidth + 1) / 2, cy = (image.workHeight + 1) / 2;
  const int64_t c = t.cos[size_t(line.d)], s = t.sin[size_t(line.d)];
  const int64_t rr = int64_t(line.r) * 256;
  QvoSegment seg;
  // Solves for the coordinate whose coefficient is the larger, so the divisor stays far from zero.
  // At 90 degrees the line is horizontal and y is r + cy at both ends. The solved coordinate may
  // lie outside the image.
  if (line.d >= 45 && line.d <= 135 && s != 0) {
    const auto y = [&](int x) { return int32_t((rr - (x - cx) * c) / s + cy); };
    seg = {0, y(0), image.workWidth - 1, y(image.workWidth - 1)};
  } else if (c != 0) {
    const auto x = [&](int y) { return int32_t((rr - (y - cy) * s) / c + cx); };
    seg = {x(0), 0, x(image.workHeight - 1), image.workHeight - 1};
  }
  return seg;
}

NormalLine Vote(std::span<uint16_t> accumulator, int32_t rows, std::span<const Selected> selected, int peakAngle,
                const QvoImageContext& image, uint16_t& votes) {
  const AngleTables& t = Tables();
  std::fill(accumulator.begin(), accumulator.end(), 0);
  const int width = image.workWidth, height = image.workHeight;
  int shift = 0;
  while (((width + height) >> shift) > rows) ++shift;
  // The counter for distance 0 sits in the middle, because distances from the centre can be
  // negative.
  const int zero = (rows / 2) & ~1;
  const int cx = (width + 1) / 2, cy = (height + 1) / 2;
  NormalLine best;
  votes = 0;
  // The voters' centred and reduced mid-points, worked out once for all the angles.
  thread_local std::vector<QvoPoint> voters;
  voters.clear();
  for (const Selected& s : selected)
    if (!s.used) voters.push_back({(s.mid.x - cx) >> shift, (s.mid.y - cy) >> shift});
  for (int j = 0; j < kVotingRows; ++j) {
    // Adding 180 before the remainder keeps the angle from going negative for peaks below 30.
    const int d = (peakAngle + 180 - kAngleWindow + j) % 180;
    const int c = t.cos[size_t(d)], sn = t.sin[size_t(d)];
    uint16_t* row = &accumulator[size_t(j) * size_t(rows)];
    const auto vote = [&](int r, int k) {
      const int at = r + k + zero;
      // The neighbours get one vote each, so mid-points that fall on both sides of a counter
      // boundary still support each other. One at counter 10 and two at 11 give counter 11 a total
      // of 5.
      row[at] = uint16_t(row[at] + (k == 0 ? 2 : 1));
      // Only a strictly higher count replaces the best, so the first counter to reach the maximum
      // wins a tie. The distance is scaled back to pixels.
      if (row[at] > votes) {
        votes = row[at];
        best = {d, int32_t(r + k) << shift};
      }
    };
    for (const QvoPoint p : voters) {
      const int r = (p.x * c + p.y * sn) >> 8;
      if (r + zero >= 1 && r + zero + 1 < rows) {  // all three counters inside
        vote(r, -1);
        vote(r, 0);
        vote(r, 1);
        continue;
      }
      // Near the ends of a row the counters are checked one by one, since a vote outside would
      // land in another angle's row or beyond the buffer.
      for (int k = -1; k <= 1; ++k)
        if (r + k + zero >= 0 && r + k + zero < rows) vote(r, k);
    }
  }
  return best;
}

// The median band's mean height, when more than half the heights lie within a quarter of the median.
uint16_t BarHeight(std::vector<uint16_t> heights) {
  if (heights.empty()) return 0;
  std::sort(heights.begin(), heights.end());
  // For heights 40, 42, 44 and 90 the median taken is 44 and the band lies between 33 and 55.
  // Three of the four are inside, so the result is 126 / 3 = 42. A result of 0 means that the
  // height is unknown.
  const int32_t m = heights[heights.size() / 2];
  int64_t sum = 0;
  size_t count = 0;
  for (const uint16_t h : heights) {
    if (4 * h > 3 * m && 4 * h < 5 * m) sum += h, ++count;
  }
  if (2 * count <= heights.size() || count == 0) return 0;
  return uint16_t(sum / int64_t(count));
}

// The unit normal of a segment, 2048 one pixel.
QvoPoint UnitNormal(const QvoSegment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length = std::hypot(dx, dy);
  // A segment without length has no normal; the zero vector then makes Moved leave a segment in
  // place.
  if (length == 0) return {};
  return {int32_t(std::lround(-dy / length * 2048)), int32_t(std::lround(dx / length * 2048))};
}

QvoSegment Moved(const QvoSegment& s, QvoPoint normal, int32_t amount) {
  // The 64-bit product is shifted back from 2048 to a pixel. The shift rounds downward, so moves
  // by +n and -n can differ by a pixel.
  const int32_t ox = int32_t((int64_t(normal.x) * amount) >> 11), oy = int32_t((int64_t(normal.y) * amount) >> 11);
  return {s.x0 + ox, s.y0 + oy, s.x1 + ox, s.y1 + oy};
}

QvoSegment Clipped(const QvoImageContext& image, QvoSegment s) {
  QvoPoint a = s.Start(), b = s.End();
  // A line that misses the image becomes the all-zero segment, which callers test for.
  if (!QvoClipLineToImage(a, b, image.workWidth, image.workHeight)) return {};
  return {a.x, a.y, b.x, b.y};
}

// The segment cut to the two side lines; false when a point leaves the image.
bool CutToSides(const QvoImageContext& image, const QvoSegment& edge, const QvoSegment& a, const QvoSegment& b,
                QvoSegment& out) {
  const QvoPoint p = QvoLineIntersect(edge.Start(), edge.End(), a.Start(), a.End());
  const QvoPoint q = QvoLineIntersect(edge.Start(), edge.End(), b.Start(), b.End());
  if (!Inside(image, p) || !Inside(image, q)) return false;
  out = {p.x, p.y, q.x, q.y};
  return true;
}

QvoPoint Mid(const QvoSegment& s) { return {(s.x0 + s.x1 + 1) / 2, (s.y0 + s.y1 + 1) / 2}; }

// One round of a peak: vote, place, fit and measure; false when the round ends the peak.
bool FindCandidate(const QvoImageContext& image, std::span<uint16_t> accumulator, int32_t rows, int peakAngle,
                   std::vector<Selected>& selected, QvoHoughCandidate& candidate) {
  uint16_t votes = 0;
  const NormalLine line = Vote(accumulator, rows, selected, peakAngle, image, votes);
  // Too few votes end the peak. The later exits return true instead, so that the peak gets its
  // next round without the segments used here.
  if (votes < kLeastVotes) return false;
  const QvoSegment rough = EndsOnBorders(image, line);
  const AngleTables& t = Tables();
  const int cx = (image.workWidth + 1) / 2, cy = (image.workHeight + 1) / 2;
  const int64_t c = t.cos[size_t(line.d)], s = t.sin[size_t(line.d)];
  std::vector<QvoPoint> points;
  std::vector<uint16_t> heights;
  std::vector<size_t> usedNow;
  for (size_t i = 0; i < selected.size(); ++i) {
    Selected& e = selected[i];
    if (e.used) continue;
    const QvoPoint a{e.segment.x0, e.segment.y0}, b{e.segment.x1, e.segment.y1};
    // The voted line must cross the segment itself, not just pass near its mid-point.
    if (!QvoSegmentIntersect(a, b, rough.Start(), rough.End(), 0).within) continue;
    // The distance from the line in 1/256 pixel, compared squared and unrounded.
    const int64_t distance = (e.mid.x - cx) * c + (e.mid.y - cy) * s - int64_t(line.r) * 256;
    if (distance * distance >= kNearAxisSquared * 256 * 256) continue;
    points.push_back(e.mid);
    // The segment's length along the line's normal. With a horizontal line, a bar edge from (50,
    // 10) to (50, 60) has a height of 50, whatever slant the other coordinate adds.
    e.height = int32_t(std::abs(((b.x - a.x) * c + (b.y - a.y) * s) / 256));
    heights.push_back(uint16_t(std::min(e.height, 0xFFFF)));
    // Marked even if the round later fails, so that the same segments cannot win the vote again.
    e.used = true;
    usedNow.push_back(i);
  }
  // No line can be fitted. The votes in the candidate are still 0, so the caller drops it.
  if (points.size() < 2) return true;
  // The vote is coarse, one degree and one counter wide; the fit to the mid-points gives the finer
  // axis. The fit's xOverY form expresses x by y, which also handles vertical axes.
  const QvoFittedLine fit = QvoFitLine64(points);
  QvoSegment axis;
  if (fit.xOverY) {
    const auto x = [&](int y) { return int32_t((int64_t(fit.a) * y + fit.b) >> 11); };
    axis = {x(0), 0, x(image.workHeight - 1), image.workHeight - 1};
  } else {
    const auto y = [&](int x) { return int32_t((int64_t(fit.a) * x + fit.b) >> 11); };
    axis = {0, y(0), image.workWidth - 1, y(image.workWidth - 1)};
  }
  candidate = {};
  candidate.axis = Clipped(image, axis);
  // From here on the candidate counts for the caller, even if the height or the edges are not
  // found.
  candidate.votes = votes;
  candidate.barHeight = BarHeight(heights);
  if (candidate.barHeight == 0 ||
      (candidate.axis.x0 == 0 && candidate.axis.x1 == 0 && candidate.axis.y0 == 0 && candidate.axis.y1 == 0))
    return true;
  const QvoPoint normal = UnitNormal(candidate.axis);
  candidate.sideA = Clipped(image, Moved(candidate.axis, normal, candidate.barHeight / 2));
  candidate.sideB = Clipped(image, Moved(candidate.axis, normal, -(candidate.barHeight / 2)));
  const Selected* first = nullptr;
  for (const size_t i : usedNow) {
    const Selected& e = selected[i];
    // Only segments in the same band as BarHeight's serve as edges. The last such one is the
    // reference, and the second edge is the one farthest from it.
    if (4 * e.height > 3 * candidate.barHeight && 4 * e.height < 5 * candidate.barHeight) first = &e;
  }
  if (!first) return true;
  const Selected* second = nullptr;
  int64_t farthest = -1;
  for (const size_t i : usedNow) {
    const Selected& e = selected[i];
    if (!(4 * e.height > 3 * candidate.barHeight && 4 * e.height < 5 * candidate.barHeight)) continue;
    const int64_t d = ImgPointDistSq(first->mid, e.mid);
    if (d > farthest) farthest = d, second = &e;
  }
  if (!second || farthest < kEdgesApartSquared) return true;
  QvoSegment e1, e2;
  const QvoSegment s1{first->segment.x0, first->segment.y0, first->segment.x1, first->segment.y1};
  const QvoSegment s2{second->segment.x0, second->segment.y0, second->segment.x1, second->segment.y1};
  // Both edges are cut to the same two side lines, so they span the same bar height. An edge whose
  // cut leaves the image is given up, and the axis alone remains.
  if (!CutToSides(image, s1, candidate.sideA, candidate.sideB, e1) ||
      !CutToSides(image, s2, candidate.sideA, candidate.sideB, e2))
    return true;
  QvoSnapSegmentToEdge(image, candidate.axis, e1);
  QvoSnapSegmentToEdge(image, candidate.axis, e2);
  // Snapping can draw the two edges toward each other, so their distance is tested again.
  if (ImgPointDistSq(Mid(e1), Mid(e2)) < kEdgesApartSquared) return true;
  candidate.firstEdge = e1;
  candidate.secondEdge = e2;
  candidate.edgesFound = true;
  return true;
}

}  // namespace

bool QvoClipLineToImage(QvoPoint& p0, QvoPoint& p1, int width, int height) {
  std::array<int32_t, 4> s{p0.x, p0.y, p1.x, p1.y};
  // A temporary context carries just the size to QvoClipSegment. The points change only on
  // success.
  QvoImageContext image;
  image.workWidth = uint16_t(width);
  image.workHeight = uint16_t(height);
  if (!QvoClipSegment(image, s)) return false;
  p0 = {s[0], s[1]};
  p1 = {s[2], s[3]};
  return true;
}

int32_t QvoEdgeStrength(const QvoImageContext& image, QvoPoint p0, QvoPoint p1) {
  const int dx = p1.x - p0.x, dy = p1.y - p0.y;
  // One sample for each pixel of the longer extent, both ends included. A segment of a single
  // point has strength 0.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return 0;
  const double length = std::hypot(double(dx), double(dy));
  // The gradient is projected on this unit normal, so brightness changes along the segment add
  // nothing.
  const int nx = int(std::lround(-dy / length * 2048)), ny = int(std::lround(dx / length * 2048));
  const auto pixel = [&](int x, int y) {
    x = std::clamp(x, 0, image.workWidth - 1);
    y = std::clamp(y, 0, image.workHeight - 1);
    return int(image.workPixels[size_t(y) * image.workWidth + size_t(x)]);
  };
  int64_t sum = 0;
  // The walk uses 16 fractional bits, and adding 0x8000 rounds to the nearest pixel.
  const int64_t stepX = (int64_t(dx) << 16) / steps, stepY = (int64_t(dy) << 16) / steps;
  int64_t x = int64_t(p0.x) << 16, y = int64_t(p0.y) << 16;
  // The rounded points lie between the two ends: when both ends are a pixel inside the border, so are all the
  // neighbours read, and no clamping is needed.
  const auto inner = [&](QvoPoint p) {
    return p.x >= 1 && p.y >= 1 && p.x <= image.workWidth - 2 && p.y <= image.workHeight - 2;
  };
  if (inner(p0) && inner(p1)) {
    const size_t stride = image.workWidth;
    for (int i = 0; i <= steps; ++i, x += stepX, y += stepY) {
      const uint8_t* p = image.workPixels + size_t((y + 0x8000) >> 16) * stride + size_t((x + 0x8000) >> 16);
      const int gx = p[1] - p[-1], gy = p[stride] - p[-ptrdiff_t(stride)];
      // The absolute value is taken at each point, so dark-to-light and light-to-dark stretches
      // add up instead of cancelling.
      sum += std::abs((int64_t(gx) * nx + int64_t(gy) * ny) >> 11);
    }
    // The mean times 256. On a vertical edge with 0 on the left and 200 on the right, each point
    // gives 200 and the result is 51200, whatever the length, so segments of different lengths can
    // be compared.
    return int32_t(sum * 256 / (steps + 1));
  }
  for (int i = 0; i <= steps; ++i, x += stepX, y += stepY) {
    const int px = int((x + 0x8000) >> 16), py = int((y + 0x8000) >> 16);
    const int gx = pixel(px + 1, py) - pixel(px - 1, py), gy = pixel(px, py + 1) - pixel(px, py - 1);
    sum += std::abs((int64_t(gx) * nx + int64_t(gy) * ny) >> 11);
  }
  return int32_t(sum * 256 / (steps + 1));
}

void QvoSnapSegmentToEdge(const QvoImageContext& image, const QvoSegment& reference, QvoSegment& segment) {
  const auto inside = [&](QvoPoint p) {
    return p.x >= 1 && p.y >= 1 && p.x <= image.workWidth - 2 && p.y <= image.workHeight - 2;
  };
  // A segment touching the border is left as it is. The ends tried later keep the same one-pixel
  // margin, which gives QvoEdgeStrength its path without clamping.
  if (!inside(segment.Start()) || !inside(segment.End())) return;
  const QvoPoint v = QvoStepVector(reference.Start(), reference.End());
  const auto shifted = [&](QvoPoint p, int k) { return p + QvoStepRounded(v, k); };
  QvoPoint a = segment.Start(), b = segment.End();
  int32_t best = QvoEdgeStrength(image, a, b);
  QvoPoint bestA = a, bestB = b;
  constexpr int kWholeReach = 10, kEndReach = 9, kEndRounds = 4;
  // First the whole segment slides up to 10 pixels either way along the reference. A position must
  // be strictly stronger to replace the current one, so a tie does not move it.
  for (int k = -kWholeReach; k <= kWholeReach; ++k) {
    if (k == 0) continue;
    const QvoPoint ma = shifted(a, k), mb = shifted(b, k);
    if (!inside(ma) || !inside(mb)) continue;
    const int32_t strength = QvoEdgeStrength(image, ma, mb);
    if (strength > best) best = strength, bestA = ma, bestB = mb;
  }
  a = bestA, b = bestB;
  for (int round = 0; round < kEndRounds; ++round) {
    bool movedA = false, movedB = false;
    // The offsets are measured from a fixed base, because a itself changes while the loop runs.
    QvoPoint base = a;
    for (int k = -kEndReach; k <= kEndReach; ++k) {
      const QvoPoint m = shifted(base, k);
      if (k == 0 || !inside(m)) continue;
      const int32_t strength = QvoEdgeStrength(image, m, b);
      if (strength > best) best = strength, a = m, movedA = true;
    }
    base = b;
    for (int k = -kEndReach; k <= kEndReach; ++k) {
      const QvoPoint m = shifted(base, k);
      if (k == 0 || !inside(m)) continue;
      const int32_t strength = QvoEdgeStrength(image, a, m);
      if (strength > best) best = strength, b = m, movedB = true;
    }
    // Another round makes sense only if both ends moved, since each was then judged against an old
    // position of the other. The limit is four rounds.
    if (!(movedA && movedB)) break;
  }
  segment = {a.x, a.y, b.x, b.y};
}

int QvoScanAlongLine(QvoEngine& engine, const QvoSegment& line, int dx, int dy) {
  QvoPoll(engine);
  const int status = QvoScanLineSegment(engine, line.x0, line.y0, line.x1, line.y1, 0, nullptr, nullptr, false);
  const int mx = (line.x0 + line.x1) / 2, my = (line.y0 + line.y1) / 2;
  // The record is the line's middle and the point one step beside it; QvoSweepAcrossBars takes the
  // spacing of its parallel lines from the difference.
  return QvoFollowUpLocatorDecode(engine, status, {line.x0, line.y0, line.x1, line.y1}, {mx, my, mx + dx, my + dy});
}

int QvoDecodeBetweenEdges(QvoEngine& engine, const QvoHoughCandidate& candidate, QvoSegment& line) {
  const QvoImageContext& image = engine.image;
  // Positions in 1/32 pixel.
  constexpr int kFraction = 32;
  QvoPoint start = QvoLineIntersect(line.Start(), line.End(), candidate.firstEdge.Start(), candidate.firstEdge.End());
  QvoPoint end = QvoLineIntersect(line.Start(), line.End(), candidate.secondEdge.Start(), candidate.secondEdge.End());
  if (!Inside(image, start) || !Inside(image, end)) return 0;
  // The outermost edges bound the bars only: the profile reaches beyond them into the quiet zones, which the
  // modules need to find the symbol, as far as the image allows.
  {
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double span = std::hypot(dx, dy);
    if (span < 1) return 0;
    constexpr double kQuietShare = 0.125, kLeastQuiet = 12;
    // An edge distance of 400 gives a margin of 50; for 60 the share would be 7.5, so 12 is used.
    const double margin = std::max(span * kQuietShare, kLeastQuiet);
    // Shrinks the margin a pixel at a time until both ends fit. If even 1 does not fit, the
    // profile stays between the edges. The extra pixel to the right and below is for the
    // interpolation, which reads the next column and row.
    for (double m = margin; m >= 1; m -= 1) {
      const QvoPoint a{int(std::lround(start.x - dx / span * m)), int(std::lround(start.y - dy / span * m))};
      const QvoPoint b{int(std::lround(end.x + dx / span * m)), int(std::lround(end.y + dy / span * m))};
      if (Inside(image, a) && Inside(image, b) && a.x + 1 < image.workWidth && b.x + 1 < image.workWidth &&
          a.y + 1 < image.workHeight && b.y + 1 < image.workHeight) {
        start = a, end = b;
        break;
      }
    }
  }
  const double length = std::hypot(double(end.x - start.x), double(end.y - start.y));
  // About one sample to a pixel. The cap matches the fixed array that takes the bytes below.
  const int n = std::min(int(length), kLongestProfile);
  if (n < 2 || candidate.barHeight == 0) return 0;
  // One step along the bars: the edge vector over the bar height.
  const QvoSegment& edge = candidate.firstEdge;
  // The band's lines are shifted along the bars, not straight across the axis, so slanted bars
  // stay aligned in the sum.
  const double ex = double(edge.x1 - edge.x0) / candidate.barHeight,
               ey = double(edge.y1 - edge.y0) / candidate.barHeight;
  std::vector<uint32_t> sums(static_cast<size_t>(n), 0u);
  const auto sample = [&](int64_t fx, int64_t fy) {  // 1/32 pixel
    const int x = int(fx >> 5), y = int(fy >> 5);
    const int wx = int(fx & 31), wy = int(fy & 31);
    const auto p = [&](int xx, int yy) {
      return uint32_t(image.workPixels[size_t(yy) * image.workWidth + size_t(xx)]);
    };
    // Bilinear interpolation: the four weights add up to 1024, and 512 rounds the shift by 10.
    return (p(x, y) * uint32_t(32 - wx) * uint32_t(32 - wy) + p(x + 1, y) * uint32_t(wx) * uint32_t(32 - wy) +
            p(x, y + 1) * uint32_t(32 - wx) * uint32_t(wy) + p(x + 1, y + 1) * uint32_t(wx) * uint32_t(wy) + 512) >>
           10;
  };
  // Every line runs from its start by the same steps along the profile: worked out once, truncated as the division
  // of (end - start) x i by n - 1 is.
  std::vector<std::pair<int64_t, int64_t>> along(static_cast<size_t>(n));
  {
    const int64_t spanX = int64_t(end.x - start.x) * kFraction, spanY = int64_t(end.y - start.y) * kFraction;
    // The divisor is at least 1, because a profile of fewer than 2 samples has already returned.
    for (int i = 0; i < n; ++i) along[size_t(i)] = {spanX * i / (n - 1), spanY * i / (n - 1)};
  }
  for (int k = -kBandLines; k <= kBandLines; ++k) {
    const int64_t ox = std::llround(k * ex * kFraction), oy = std::llround(k * ey * kFraction);
    const int64_t x0 = int64_t(start.x) * kFraction + ox, y0 = int64_t(start.y) * kFraction + oy;
    const int64_t x1 = int64_t(end.x) * kFraction + ox, y1 = int64_t(end.y) * kFraction + oy;
    const auto inside = [&](int64_t fx, int64_t fy) {
      return fx >= 0 && fy >= 0 && (fx >> 5) + 1 < image.workWidth && (fy >> 5) + 1 < image.workHeight;
    };
    // With both ends inside, the samples between them are inside too. A line that leaves the image
    // is skipped whole, so it lowers the sums evenly and the stretch below evens that out.
    if (!inside(x0, y0) || !inside(x1, y1)) continue;
    for (int i = 0; i < n; ++i) sums[size_t(i)] += sample(x0 + along[size_t(i)].first, y0 + along[size_t(i)].second);
  }
  std::vector<int64_t> sharpened(static_cast<size_t>(n), 0);
  // Three times the sample less its neighbours keeps flat areas unchanged and steepens edges: in
  // 10, 10, 40, 40 the inner values become -20 and 70. The two end samples have one neighbour each
  // and are copied.
  for (int i = 0; i < n; ++i)
    sharpened[size_t(i)] = i == 0 || i == n - 1
                               ? int64_t(sums[size_t(i)])
                               : 3 * int64_t(sums[size_t(i)]) - sums[size_t(i) - 1] - sums[size_t(i) + 1];
  const auto [low, high] = std::minmax_element(sharpened.begin(), sharpened.end());
  const int64_t range = *high - *low;
  std::array<uint8_t, kLongestProfile> bytes{};
  // Stretches the profile to 0 through 255. A flat profile has no range to divide by and becomes
  // zeros.
  for (int i = 0; i < n; ++i) bytes[size_t(i)] = range == 0 ? 0 : uint8_t((sharpened[size_t(i)] - *low) * 255 / range);
  line = {start.x, start.y, end.x, end.y};

  QvoLineGeometry& geometry = engine.lineGeometry;
  // Set before decoding so that positions in this profile refer to the lengthened line, not to the
  // last scan.
  geometry.segment = line;
  geometry.sampleCount = n - 1;
  engine.elements.decodedStart = engine.elements.decodedEnd = {};
  // The average of up to 15 lines can mix neighbouring rows of a stacked symbol, so the row
  // decoders are left out here.
  QvoSetLinearMask(engine, QvoLinearEnabledMask(engine) & ~(linear_bit::kPdf417Rows | linear_bit::kMicroPdfRows));
  QvoSegmentDecodeRecord record;
  record.result = &engine.result;
  uint32_t postalRun = 0;
  const std::span<const uint8_t> samples(bytes.data(), size_t(n));
  int status = QvoDecodeProfile(engine, samples, &record, 0, postalRun);
  if (status == 0 && engine.api.engineModel == engine_model::kSharpened && n > 9)
    status = QvoSharpenAndDecode(engine, samples, &record, 0, postalRun);
  QvoSetLinearMask(engine, linear_bit::kAll);
  // Both indices at zero mean that no position was recorded. Otherwise they are mapped back to
  // pixels for the result.
  if (status != 0 && record.endIndex <= n - 1 && (record.startIndex != 0 || record.endIndex != 0)) {
    const int m = n - 1;
    const auto at = [&](int i) {
      return QvoPoint{start.x + ((end.x - start.x) * i + m / 2) / m, start.y + ((end.y - start.y) * i + m / 2) / m};
    };
    const QvoPoint a = at(record.startIndex), b = at(record.endIndex);
    engine.elements.decodedStart = a;
    engine.elements.decodedEnd = b;
    // Corners are unsigned, so a negative coordinate is raised to 0 before the cast.
    engine.result.geometry.corners[0] = {uint16_t(std::max(a.x, 0)), uint16_t(std::max(a.y, 0))};
    engine.result.geometry.corners[1] = {uint16_t(std::max(b.x, 0)), uint16_t(std::max(b.y, 0))};
  }
  constexpr int kPartContinues = -254;
  // Reported as nothing found, so the caller goes on to its next offset line instead of stopping.
  return status == kPartContinues ? 0 : status;
}

int QvoHoughEdgeSearch(QvoEngine& engine, std::span<const QvoEdgeSegment> segments, std::span<uint8_t> work, int mode) {
  const QvoImageContext& image = engine.image;
  const int32_t rows = (image.workWidth + image.workHeight) / 4;
  // The buffer must hold 60 rows of 16-bit counters, which is 120 bytes for each distance: 67200
  // bytes at 1280 by 960. It must also be aligned for uint16_t. A smaller buffer means no search.
  if (!image.workPixels || rows <= 0 || work.size() < size_t(120) * size_t(rows)) return 0;
  const std::span<uint16_t> accumulator(reinterpret_cast<uint16_t*>(work.data()), size_t(kVotingRows) * size_t(rows));
  const size_t limit = engine.lineMethod.extendedSearch ? kExtendedCandidates : kCandidates;

  std::array<int32_t, 180> histogram{};
  std::vector<int> angles(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    const QvoEdgeSegment& s = segments[i];
    angles[i] = ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0);
    // The angle is an index here, so it has to lie in 0 through 179.
    ++histogram[size_t(angles[i])];
  }
  // Three circular passes of 1, 2, 1 spread a single count to 1, 6, 15, 20, 15, 6, 1. Edges of one
  // symbol that scatter by a few degrees so form one peak, also across the wrap from 179 to 0.
  for (int pass = 0; pass < 3; ++pass) {
    std::array<int32_t, 180> smoothed{};
    for (int d = 0; d < 180; ++d)
      smoothed[size_t(d)] =
          histogram[size_t((d + 179) % 180)] + 2 * histogram[size_t(d)] + histogram[size_t((d + 1) % 180)];
    histogram = smoothed;
  }

  std::vector<QvoHoughCandidate> candidates;
  for (int peak = 0; peak < kMostPeaks && candidates.size() < limit; ++peak) {
    const auto best = std::max_element(histogram.begin(), histogram.end());
    if (*best <= 0) break;
    // A bar edge runs across the reading axis, so its direction is the angle of the axis's normal.
    // The peak can therefore serve directly as the centre of Vote's angles.
    const int a = int(best - histogram.begin());
    std::vector<Selected> selected;
    for (size_t i = 0; i < segments.size(); ++i) {
      if (AngleApart(angles[i], a) > kAngleWindow) continue;
      const QvoEdgeSegment& s = segments[i];
      selected.push_back({s, {(s.x0 + s.x1 + 1) / 2, (s.y0 + s.y1 + 1) / 2}});
    }
    for (int round = 0; round < kRoundsPerPeak && candidates.size() < limit; ++round) {
      const auto remaining = std::count_if(selected.begin(), selected.end(), [](const Selected& s) { return !s.used; });
      // Two mid-points cannot reach the 6 votes a line needs, so the round is not started.
      if (remaining <= 2) break;
      QvoHoughCandidate candidate;
      candidate.votes = 0;
      if (!FindCandidate(image, accumulator, rows, a, selected, candidate)) break;
      if (candidate.votes > 0) candidates.push_back(candidate);
      // Used segments are dropped, so the next round finds a different axis at about the same
      // angle.
      std::erase_if(selected, [](const Selected& s) { return s.used; });
    }
    for (int d = 0; d < 180; ++d)
      if (AngleApart(d, a) <= kAngleWindow) histogram[size_t(d)] = 0;
  }
  // The best supported axes are scanned first; equal votes keep the order in which they were
  // found.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const QvoHoughCandidate& x, const QvoHoughCandidate& y) { return x.votes > y.votes; });

  constexpr int kPartContinues = -254;
  const uint32_t secondPath = engine.lineScan.secondPathOption;
  int status = 0;
  for (size_t c = 0; c < candidates.size(); ++c) {
    const QvoHoughCandidate& candidate = candidates[c];
    // The option applies to the first candidate only. The loop leaves by break, not by return, so
    // the original value is put back after it.
    if (c > 0) engine.lineScan.secondPathOption = 0;
    const QvoPoint normal = UnitNormal(candidate.axis);
    const auto scan = [&](const QvoSegment& line, int offset) {
      return QvoScanAlongLine(engine, line, (normal.x * offset) >> 11, (normal.y * offset) >> 11);
    };
    if (candidate.barHeight == 0) {
      // Without a height there are no offset lines, only the axis itself.
      status = scan(candidate.axis, kFollowUpOffset);
    } else {
      status = scan(candidate.axis, candidate.barHeight);
      // The averaged profile is kept for the best candidate with both edges measured, and only if
      // the caller's mode asks for it.
      const bool between = c == 0 && mode != 0 && candidate.edgesFound;
      // A partial read on the line (a stacked row, say) still leaves the profile between the edges to try.
      const auto tryBetween = [&] { return between && status <= 0 && status != kPartContinues; };
      if (tryBetween()) {
        QvoSegment line = candidate.axis;
        status = QvoDecodeBetweenEdges(engine, candidate, line);
      }
      // About a fifth of the bar height: 100 gives 19, so the lines lie 19 and 38 pixels from the
      // axis, still within the half height of 50.
      const int32_t step = candidate.barHeight * 102 / 512;
      for (const int k : {1, -1, 2, -2}) {
        // Here a negative status ends the offset lines too, unlike the outer loop, which then
        // moves on to the next candidate.
        if (status != 0 || engine.lineScan.budgetExhausted) break;
        QvoSegment line = Clipped(image, Moved(candidate.axis, normal, k * step));
        if (line == QvoSegment{}) continue;
        status = scan(line, candidate.barHeight);
        if (tryBetween()) status = QvoDecodeBetweenEdges(engine, candidate, line);
      }
    }
    if (status > 0 || status == kPartContinues || engine.lineScan.budgetExhausted) break;
  }
  engine.lineScan.secondPathOption = secondPath;
  // With partial results at hand, the extended search and its countdown are switched off.
  if (engine.lineScan.partialResultCount != 0) {
    engine.lineMethod.extendedSearch = 0;
    engine.lineMethod.countdown = 0;
  }
  return status;
}

}  // namespace kestro::qvo
