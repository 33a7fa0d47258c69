#include "decoders/qvo/linear/search/locator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/capture/capture_region.h"
#include "decoders/qvo/capture/capture_rules.h"
#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/edges.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"
#include "decoders/qvo/linear/search/locator_store.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/protocol/param.h"

namespace kestro::qvo {

namespace {

using Status = QvoLocatorStatus;

constexpr int kGradientThreshold = 5, kTraceThreshold = 5, kTraceLength = 10;
constexpr int kFewestSegments = 4;
constexpr size_t kMostSegments = 1000, kMostFiltered = 800;
constexpr int kShortSegment = 35;  // pixels: longer segments weigh more in the histogram
constexpr int kPerpendicular = 20;
constexpr int kBorder = 12;
constexpr int kLongSegment = 50;
constexpr int kAngleWindow = 20;
constexpr int kMostEdgePoints = 200;
constexpr int kSteadyMargin = 14, kHistoryNear = 16, kTrackMargin = 36;
constexpr int kProfileHalf = 24, kProfileReach = 12;
constexpr uint8_t kCountdownDone = 255;
constexpr int kNoWorkMemory = 4;      // the answer when the search's work memory cannot be had
constexpr float kSquarePose = 0.85f;  // squareness the pose must pass before a region is rectified
constexpr int kRefineAngles = 5, kRefineShift = 20;
constexpr int kRefineReachShare = 16;  // the refinement reaches the adjacent side over this to either side
constexpr int kOutputBlock = 8;        // output sides are multiples of this

struct Segment {
  QvoPoint a, b;
  int angle = 0;
  int length = 0;
  QvoPoint Mid() const { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
};

int AngleApart(int x, int y) {
  const int d = std::abs(x - y) % 180;
  return std::min(d, 180 - d);
}

bool NearBorder(const QvoLumaView& image, QvoPoint p) {
  return p.x < kBorder || p.y < kBorder || p.x >= image.width - kBorder || p.y >= image.height - kBorder;
}
bool SegmentNearBorder(const QvoLumaView& image, const Segment& s) {
  return NearBorder(image, s.a) || NearBorder(image, s.b);
}
bool SameSegment(const Segment& s, const Segment& t) { return s.a == t.a && s.b == t.b; }

// A line through p with the given direction cut to the image's inner border; both ends.
std::array<QvoPoint, 2> AxisThrough(const QvoLumaView& image, QvoPoint p, double dx, double dy) {
  const double reach = 4.0 * (image.width + image.height);
  std::array<int32_t, 4> s{int(std::lround(p.x - dx * reach)), int(std::lround(p.y - dy * reach)),
                           int(std::lround(p.x + dx * reach)), int(std::lround(p.y + dy * reach))};
  QvoImageContext bounds;
  bounds.workWidth = uint16_t(std::max(image.width - 1, 2));
  bounds.workHeight = uint16_t(std::max(image.height - 1, 2));
  if (!QvoClipSegment(bounds, s)) return {p, p};
  return {QvoPoint{std::max(s[0], 1), std::max(s[1], 1)}, QvoPoint{std::max(s[2], 1), std::max(s[3], 1)}};
}

struct Histogram {
  std::array<int, 180> bins{};
  int Mass(int centre, int reach) const {
    int sum = 0;
    for (int d = -reach; d <= reach; ++d) sum += bins[size_t((centre + d + 180) % 180)];
    return sum;
  }
};

// The spread of angles around a peak that holds nine tenths of its mass, or the two peaks inside its window.
struct Spread {
  int centre = 0, width = 10;
  int second = -1;
};

Spread SpreadAround(const Histogram& h, int peak) {
  Spread s{peak, kAngleWindow, -1};
  const int mass = h.Mass(peak, kAngleWindow);
  for (int i = 1; i < kAngleWindow; ++i)
    if (10 * h.Mass(peak, i - 1) >= 9 * mass) {
      s.width = std::max(i, 3);
      return s;
    }
  // Two peaks inside the window.
  int other = -1, best = 0;
  for (int d = -kAngleWindow; d <= kAngleWindow; ++d) {
    const int a = (peak + d + 180) % 180;
    if (std::abs(d) > 10 && h.bins[size_t(a)] > best) best = h.bins[size_t(a)], other = a;
  }
  if (other >= 0 && AngleApart(other, peak) > 10 && AngleApart(other, peak) < 170 &&
      mass >= 2 * (h.bins[size_t(peak)] + h.bins[size_t(other)])) {
    s.width = kAngleWindow;
    return s;
  }
  s.width = 10;
  s.second = other;
  return s;
}

bool WithinSpread(const Spread& s, int angle) {
  return AngleApart(angle, s.centre) < s.width || (s.second >= 0 && AngleApart(angle, s.second) < s.width);
}

std::vector<Segment> FilterSegments(const std::vector<Segment>& all, const Histogram& h, int a) {
  const int across = (a + 90) % 180;
  int p2 = across, best = -1;
  for (int d = -kAngleWindow; d <= kAngleWindow; ++d) {
    const int bin = (across + d + 180) % 180;
    if (h.bins[size_t(bin)] > best) best = h.bins[size_t(bin)], p2 = bin;
  }
  const Spread along = SpreadAround(h, a), other = SpreadAround(h, p2);
  std::vector<Segment> kept;
  for (size_t i = 0; i < all.size() && i < kMostFiltered; ++i) {
    const Segment& s = all[i];
    if (s.length > kLongSegment && (WithinSpread(along, s.angle) || WithinSpread(other, s.angle))) kept.push_back(s);
  }
  return kept;
}

struct Candidate {
  size_t index;
  int distance;
};

// The outer edge among candidates sorted by distance: the longest of the run of shrinking gaps, or the run's last.
size_t PickEdge(const std::vector<Segment>& segments, std::vector<Candidate> candidates) {
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& x, const Candidate& y) { return x.distance < y.distance; });
  size_t first = 0;
  while (first + 1 < candidates.size() && candidates[first].distance <= kBorder) ++first;
  size_t k = first;
  int previousGap = INT32_MAX;
  while (k + 1 < candidates.size()) {
    const int gap = candidates[k + 1].distance - candidates[k].distance;
    if (gap >= previousGap) break;
    previousGap = gap;
    ++k;
  }
  size_t longest = first;
  for (size_t i = first; i <= k; ++i)
    if (segments[candidates[i].index].length > segments[candidates[longest].index].length) longest = i;
  size_t chosen = longest;
  if (10 * segments[candidates[k].index].length >= segments[candidates[longest].index].length) {
    chosen = k;
    if (k + 1 < candidates.size() && segments[candidates[k + 1].index].length > segments[candidates[k].index].length)
      chosen = k + 1;
  }
  return candidates[chosen].index;
}

int AngleTolerance(int distance, int length) {
  const int quarter = length / 4;
  if (distance <= quarter) return 20;
  if (distance <= quarter + 10) return 15;
  if (distance <= quarter + 20) return 10;
  if (distance <= quarter + 30) return 8;
  return 5;
}

// Lengthens a short edge by the candidates that lie along it; false when one of them touches the border.
bool ExtendEdge(const QvoLumaView& image, const std::vector<Segment>& segments,
                const std::vector<Candidate>& candidates, Segment& edge, int minSizePercent) {
  Segment reference = edge;
  std::vector<QvoPoint> points = {edge.a, edge.b};
  const int64_t longEnough = int64_t(image.height) * 2 * minSizePercent / 3;
  for (const Candidate& c : candidates) {
    const Segment& s = segments[c.index];
    if (SameSegment(s, edge)) continue;
    const QvoPoint m = s.Mid(), r = reference.Mid();
    const int direction = ImgLineAngleDeg(m.y - r.y, m.x - r.x);
    const int near =
        int(std::min(std::hypot(s.a.x - edge.a.x, s.a.y - edge.a.y), std::hypot(s.b.x - edge.a.x, s.b.y - edge.a.y)));
    if (AngleApart(direction, reference.angle) >= AngleTolerance(near, reference.length)) continue;
    if (SegmentNearBorder(image, s)) return false;
    if (points.size() + 2 <= kMostEdgePoints) points.insert(points.end(), {s.a, s.b});
    if (int64_t(s.length) * s.length > longEnough) {
      edge = s;
      return true;
    }
    if (s.length > reference.length) reference = s;
  }
  if (points.size() == 2) {
    const int64_t need = int64_t(image.height) * minSizePercent / 100;
    return 16 * int64_t(edge.length) * edge.length >= need * need;
  }
  // The fitted line replaces the edge, from end to end of the points that joined it.
  const QvoFittedLine fit = QvoFitLine64(points);
  const QvoPoint direction = edge.b - edge.a;
  const auto along = [&](QvoPoint p) { return int64_t(p.x) * direction.x + int64_t(p.y) * direction.y; };
  const auto [first, last] =
      std::minmax_element(points.begin(), points.end(), [&](QvoPoint p, QvoPoint q) { return along(p) < along(q); });
  const QvoPoint start = *first, end = *last;
  edge.a = fit.Project(start);
  edge.b = fit.Project(end);
  edge.length = int(ImgIntSqrt(int64_t(edge.b.x - edge.a.x) * (edge.b.x - edge.a.x) +
                               int64_t(edge.b.y - edge.a.y) * (edge.b.y - edge.a.y)));
  return true;
}

struct AxisEdges {
  Segment first, second;
  bool ok = false;
};

AxisEdges EdgesAlong(const QvoLumaView& image, const std::vector<Segment>& kept, std::array<QvoPoint, 2> axis, int span,
                     int lengthLimit, int minSizePercent, bool& extended) {
  AxisEdges out;
  const QvoSegment axisSegment{axis[0].x, axis[0].y, axis[1].x, axis[1].y};
  std::array<std::vector<Candidate>, 2> candidates;
  std::array<int, 2> nearest{-1, -1};
  std::array<int, 2> nearestDistance{INT32_MAX, INT32_MAX};
  for (size_t i = 0; i < kept.size(); ++i) {
    const Segment& s = kept[i];
    const QvoSegment seg{s.a.x, s.a.y, s.b.x, s.b.y};
    if (!QvoLinesPerpendicular(seg, axisSegment, kPerpendicular)) continue;
    const QvoPoint x = QvoLineIntersect(s.a, s.b, axis[0], axis[1]);
    if (!image.Contains(x.x, x.y)) continue;
    for (int side = 0; side < 2; ++side) {
      const int d = int(std::hypot(x.x - axis[side].x, x.y - axis[side].y));
      candidates[size_t(side)].push_back({i, d});
      if (d < nearestDistance[size_t(side)]) nearestDistance[size_t(side)] = d, nearest[size_t(side)] = int(i);
    }
  }
  if (candidates[0].size() < 2 || nearest[0] < 0 || nearest[1] < 0) return out;
  if (nearestDistance[0] + nearestDistance[1] > span - span / 16) return out;
  std::array<Segment, 2> edges{kept[size_t(nearest[0])], kept[size_t(nearest[1])]};
  for (int side = 0; side < 2; ++side) {
    Segment& e = edges[size_t(side)];
    if (e.length <= lengthLimit && candidates[size_t(side)].size() > 3)
      e = kept[PickEdge(kept, candidates[size_t(side)])];
    if (e.length <= lengthLimit && !extended) {
      extended = true;
      if (!ExtendEdge(image, kept, candidates[size_t(side)], e, minSizePercent)) return out;
    }
    if (SegmentNearBorder(image, e)) return out;
  }
  out.first = edges[0];
  out.second = edges[1];
  out.ok = true;
  return out;
}

bool QuadClearOfBorder(const QvoLumaView& image, const QvoQuad& q) {
  return std::none_of(q.begin(), q.end(), [&](QvoPoint p) { return NearBorder(image, p); });
}

// More than a tenth of the kept segments reaching out of the region, or one of its own edges crossing a side,
// rejects it.
bool TooMuchOutside(const QvoLumaView& image, const std::vector<Segment>& kept, const QvoQuad& q,
                    const std::array<Segment, 4>& edges) {
  const QvoPoint centre{(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
  int outside = 0;
  for (const Segment& s : kept) {
    bool crosses = false;
    for (const QvoPoint end : {s.a, s.b})
      for (int side = 0; side < 4 && !crosses; ++side)
        crosses = QvoSegmentIntersect(centre, end, q[size_t(side)], q[size_t((side + 1) % 4)], 1000).within;
    if (!crosses) continue;
    for (const Segment& e : edges)
      if (SameSegment(s, e)) return true;
    if (!SegmentNearBorder(image, s)) ++outside;
  }
  return outside > 1 && 10 * outside >= int(kept.size());
}

int ExtentPercent(const QvoLumaView& image, QvoPoint a, QvoPoint b, QvoPoint c, QvoPoint d) {
  const int dx = std::max(std::abs(b.x - a.x), std::abs(d.x - c.x)),
            dy = std::max(std::abs(b.y - a.y), std::abs(d.y - c.y));
  return dx >= dy ? 100 * dx / std::max(image.width, 1) : 100 * dy / std::max(image.height, 1);
}

// Each side moved onto the best-supported straight edge near it: two scans along it, each over one half of the
// side, look up to a sixteenth of the adjacent side (at most kRefineShift pixels) to either side of the traced line.
// The refined side lines meet in the new corners.
void RefineCorners(const QvoLumaView& image, QvoQuad& q) {
  std::array<std::pair<QvoPoint, QvoPoint>, 4> sides;
  for (int i = 0; i < 4; ++i) {
    const QvoPoint a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
    const QvoPoint c = q[size_t((i + 3) % 4)];
    const int reach = std::clamp(
        int(ImgIntSqrt(int64_t(c.x - a.x) * (c.x - a.x) + int64_t(c.y - a.y) * (c.y - a.y))) / kRefineReachShare, 1,
        kRefineShift);
    const QvoPoint across{-(b.y - a.y), b.x - a.x};
    const int length = int(ImgIntSqrt(int64_t(b.x - a.x) * (b.x - a.x) + int64_t(b.y - a.y) * (b.y - a.y)));
    std::array<QvoPoint, 2> found{};
    int refined = 0;
    for (const int quarter : {1, 3}) {
      QvoEdgeScan scan;
      scan.seed = QvoPoint{a.x + (b.x - a.x) * quarter / 4, a.y + (b.y - a.y) * quarter / 4};
      // The reference runs across the side, so the candidates lie along it and the seed moves across it.
      scan.lineA = scan.seed;
      scan.lineB = scan.seed + across;
      scan.halfLength = length / 4;
      scan.angleRange = kRefineAngles;
      scan.shiftRange = uint8_t(reach);
      scan.side = QvoScanSide::Both;
      scan.polarity = QvoEdgePolarity::Either;
      const QvoSegment edge = QvoAngularEdgeScan(image, scan);
      if (edge == QvoSegment{}) break;
      found[size_t(refined++)] = {(edge.x0 + edge.x1) / 2, (edge.y0 + edge.y1) / 2};
    }
    // The two halves may settle on different edges (a bar and the frame beside it): a side that would turn by more
    // than the scans' own angle range keeps its traced line.
    const bool agree = refined == 2 && found[0] != found[1] &&
                       AngleApart(ImgLineAngleDeg(found[1].y - found[0].y, found[1].x - found[0].x),
                                  ImgLineAngleDeg(b.y - a.y, b.x - a.x)) <= kRefineAngles;
    sides[size_t(i)] = agree ? std::pair{found[0], found[1]} : std::pair{a, b};
  }
  QvoQuad refined = q;
  for (int i = 0; i < 4; ++i) {
    const auto& [s0, s1] = sides[size_t((i + 3) % 4)];
    const auto& [t0, t1] = sides[size_t(i)];
    const QvoPoint p = QvoLineIntersect(s0, s1, t0, t1);
    if (!image.Contains(p.x, p.y)) return;  // parallel or far off: the traced corners stand
    refined[size_t(i)] = p;
  }
  q = refined;
}

}  // namespace

int32_t QvoLocatorGrownEnd(int32_t start, int32_t end) {
  const int32_t size = end - start;
  return start + (size / kOutputBlock + 1) * kOutputBlock;
}

namespace {

// The corners from the top left one, clockwise as the image shows them, so that the region is captured as it is
// seen and not mirrored; the axes of the search leave them in either winding.
QvoQuad UprightOrder(const QvoQuad& q) {
  size_t first = 0;
  for (size_t i = 1; i < 4; ++i)
    if (q[i].x + q[i].y < q[first].x + q[first].y) first = i;
  QvoQuad r;
  for (size_t i = 0; i < 4; ++i) r[i] = q[(first + i) % 4];
  const QvoPoint u = r[1] - r[0], v = r[3] - r[0];
  if (int64_t(u.x) * v.y - int64_t(u.y) * v.x < 0) std::swap(r[1], r[3]);
  return r;
}

int Distance(QvoPoint a, QvoPoint b) {
  return int(ImgIntSqrt(int64_t(b.x - a.x) * (b.x - a.x) + int64_t(b.y - a.y) * (b.y - a.y)));
}

// The output rectangle of the accepted region; false when its shape is refused. Rectified, the rectangle has the
// region's true proportions as its pose gives them, and lies at the corner of the region's bounding box (the copy
// made when the warp cannot map takes it from there).
bool AcceptQuad(QvoEngine& engine, const QvoLumaView& image, const QvoQuad& q, bool rectify) {
  if (!QvoQuadIsRectangular(q)) return false;
  QvoLocatorState& s = QvoLinear(engine).locator.state;
  s.quad = q;
  s.rectified = rectify;
  s.left = std::min({q[0].x, q[1].x, q[2].x, q[3].x});
  s.top = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
  s.right = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
  s.bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  if (rectify) {
    // Corner 0 with its neighbours 1 and 3; the ratio is the true length of side 0-1 over that of side 0-3.
    const QvoSymbolPose pose = QvoEstimateSymbolPose(engine, q[0], q[1], q[3], q[2]);
    if (!(pose.squareness > kSquarePose) || !(pose.sideRatio > 0)) return false;
    int width = Distance(q[0], q[1]);
    int height = int(std::lround(width / pose.sideRatio));
    if (height >= image.height) {
      // Too tall by the first side: measure by the other one.
      height = Distance(q[0], q[3]);
      width = int(std::lround(height * pose.sideRatio));
    }
    s.right = s.left + width;
    s.bottom = s.top + height;
  }
  s.right = QvoLocatorGrownEnd(s.left, s.right);
  s.bottom = QvoLocatorGrownEnd(s.top, s.bottom);
  s.outputWidth = uint16_t(std::clamp(s.right - s.left, 0, 0xFFFF));
  s.outputHeight = uint16_t(std::clamp(s.bottom - s.top, 0, 0xFFFF));
  return true;
}

// An accepted region still waits for the countdown and, when asked, for the corners to hold still.
Status Conclude(QvoEngine& engine, const QvoLumaView& image, const QvoQuad& q, const QvoLocatorCall& call) {
  QvoLocatorState& s = QvoLinear(engine).locator.state;
  if (!AcceptQuad(engine, image, q, call.scale != 0)) return Status::NotRectangular;
  if (uint8_t(call.readiness) != kCountdownDone) {
    s.count = uint8_t(call.readiness);
    return Status::CountdownRunning;
  }
  if (call.preCheck == 0) return Status::Found;
  if (QvoLocatorCornersSteady(engine, image, q, call.preCheck == 2)) return Status::Found;
  s.count = 0;
  return Status::NotSteady;
}

// The region from the corners of the decoded symbol, carried out to the image border along its perspective.
Status LocateResultRegion(QvoEngine& engine, const QvoLumaView& image, const QvoLocatorCall& call) {
  if (!QvoRegionAnchorSymbology(engine.result.symbology) || !QvoResultCorners(engine, false))
    return Status::NothingFound;
  const auto& c = engine.result.geometry.corners;
  const QvoQuad corners{QvoPoint{c[0].x, c[0].y}, QvoPoint{c[1].x, c[1].y}, QvoPoint{c[3].x, c[3].y},
                        QvoPoint{c[2].x, c[2].y}};
  for (const QvoPoint p : corners)
    if (!image.Contains(p.x, p.y)) return Status::NothingFound;
  std::array<int32_t, 8> flat{};
  for (size_t i = 0; i < 4; ++i) flat[2 * i] = corners[i].x, flat[2 * i + 1] = corners[i].y;
  QvoClipQuadToImage(flat, image.width, image.height);
  QvoQuad q;
  for (size_t i = 0; i < 4; ++i) q[i] = {flat[2 * i], flat[2 * i + 1]};
  return Conclude(engine, image, UprightOrder(q), call);
}

Status LocateRegion(QvoEngine& engine, const QvoLumaView& image, const std::vector<Segment>& all,
                    const QvoLocatorCall& call) {
  Histogram h;
  for (const Segment& s : all)
    h.bins[size_t(s.angle)] += s.length < kShortSegment ? 1 : (s.length + 17) / kShortSegment;
  const int a = int(std::max_element(h.bins.begin(), h.bins.end()) - h.bins.begin());
  int64_t gx = 0, gy = 0;
  for (const Segment& s : all) gx += s.Mid().x, gy += s.Mid().y;
  const QvoPoint g{int32_t(gx / int64_t(all.size())), int32_t(gy / int64_t(all.size()))};
  const int d1 = ImgLineAngleDeg(image.width / 2, image.height / 2),
            d2 = ImgLineAngleDeg(image.height / 2, image.width / 2);
  if (!(std::abs(a - 90) < d2 || a < d1 || std::abs(a - 180) < d1)) return Status::NothingFound;
  const double r = a * std::numbers::pi / 180;
  const auto alongBars = AxisThrough(image, g, std::cos(r), std::sin(r));
  const auto acrossBars = AxisThrough(image, g, -std::sin(r), std::cos(r));
  const std::vector<Segment> kept = FilterSegments(all, h, a);
  // Steep bars are crossed by an axis along the rows, flat ones by one down the columns: each axis is measured
  // against the image side it runs along, and the edges it crosses against the other.
  const bool steep = std::abs(a - 90) < d2;
  const int acrossSpan = steep ? image.width : image.height, alongSpan = steep ? image.height : image.width;
  bool extended = false;
  const AxisEdges across = EdgesAlong(image, kept, acrossBars, acrossSpan, alongSpan / 4, call.minimumSize, extended);
  if (!across.ok) return Status::NothingFound;
  const AxisEdges along = EdgesAlong(image, kept, alongBars, alongSpan, acrossSpan / 4, call.minimumSize, extended);
  if (!along.ok) return Status::NothingFound;
  const auto cross = [](const Segment& s, const Segment& t) { return QvoLineIntersect(s.a, s.b, t.a, t.b); };
  QvoQuad q = {cross(along.first, across.first), cross(along.first, across.second), cross(along.second, across.second),
               cross(along.second, across.first)};
  for (const QvoPoint p : q)
    if (!image.Contains(p.x, p.y)) return Status::NothingFound;
  if (!QuadClearOfBorder(image, q)) return Status::NothingFound;
  if (TooMuchOutside(image, kept, q, {across.first, across.second, along.first, along.second}))
    return Status::NothingFound;
  if (call.minimumSize != 0) {
    const int e1 = ExtentPercent(image, q[0], q[1], q[3], q[2]), e2 = ExtentPercent(image, q[0], q[3], q[1], q[2]);
    if ((e1 < call.minimumSize && e2 < call.minimumSize) || e1 <= 4 || e2 <= 4) return Status::TooSmall;
  }
  RefineCorners(image, q);
  return Conclude(engine, image, UprightOrder(q), call);
}

// The outcome goes into a capture status: the image capture's when the decode loop searched on its own (control bits
// 3 and 4 of group 'j', guidance with bit 5), the signature capture's when a capture rule asked (bits 0 and 1,
// reporting with bit 2).
void Report(QvoEngine& engine, Status status, bool ownState) {
  const QvoLocatorState& s = QvoLinear(engine).locator.state;
  const uint8_t control = QvoCaptureControl(engine.protocol);
  QvoCaptureStatus& capture = ownState ? engine.imageCapture : engine.signatureCapture;
  if (status == Status::Found) {
    capture.state = QvoCaptureStatus::State::Ready;
    const uint8_t eventA = ownState ? capture_control::kImageEventA : capture_control::kSignatureEventA;
    const uint8_t eventB = ownState ? capture_control::kImageEventB : capture_control::kSignatureEventB;
    capture.controlBit0 = (control & eventA) != 0;
    capture.controlBit1 = (control & eventB) != 0;
    capture.width = s.outputWidth;
    capture.height = s.outputHeight;
    return;
  }
  // A region that is there but not yet usable is guidance for the user; the others are plain misses.
  const bool miss = status == Status::NotRectangular || status == Status::NothingFound;
  // The reason reported: too small, not held still and the countdown give their own status, the others one of theirs.
  const bool ownReason =
      status == Status::TooSmall || status == Status::NotSteady || status == Status::CountdownRunning;
  const uint8_t reason = uint8_t(ownReason ? status : Status::Unusable);
  const bool withCount = status == Status::NotSteady || status == Status::CountdownRunning;
  const bool reporting =
      (control & (ownState ? capture_control::kImageReporting : capture_control::kSignatureReporting)) != 0;
  if (ownState) {
    capture.state = miss ? QvoCaptureStatus::State::None : QvoCaptureStatus::State::Failed;
    if (!reporting) return;
    capture.statusPending = miss ? 0 : 1;
    if (miss) return;
  } else {
    capture.state = QvoCaptureStatus::State::Failed;
    if (!reporting) return;
    capture.statusPending = 1;
  }
  capture.statusClass = miss ? 0 : reason;
  capture.statusDetail = withCount ? s.count : 0;
}

}  // namespace

uint32_t QvoLocatorProfileShift(std::span<const int32_t> stored, std::span<const int32_t> measured) {
  // measured holds the profile with kProfileReach more samples on each side.
  int bestShift = 0;
  int64_t best = INT64_MAX;
  for (int k = 0; k <= 2 * kProfileReach; ++k) {
    const int shift = (k % 2 == 0 ? 1 : -1) * ((k + 1) / 2);  // 0, -1, +1, -2, +2 ...
    int64_t sum = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
      const int at = int(i) + kProfileReach + shift;
      sum += std::abs(stored[i] - (at >= 0 && size_t(at) < measured.size() ? measured[size_t(at)] : 0));
    }
    if (sum < best) best = sum, bestShift = shift;
  }
  return uint32_t(bestShift + kProfileReach);
}

namespace {

// Column and row sums of a box around p; `reach` extra samples on each side.
void BoxProfiles(const QvoLumaView& image, QvoPoint p, int reach, std::vector<int32_t>& columns,
                 std::vector<int32_t>& rows) {
  const int half = kProfileHalf + reach;
  columns.assign(size_t(2 * half + 1), 0);
  rows.assign(size_t(2 * half + 1), 0);
  for (int dy = -kProfileHalf; dy <= kProfileHalf; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      const int x = std::clamp(p.x + dx, 0, image.width - 1), y = std::clamp(p.y + dy, 0, image.height - 1);
      columns[size_t(dx + half)] += image.At(x, y);
    }
  for (int dx = -kProfileHalf; dx <= kProfileHalf; ++dx)
    for (int dy = -half; dy <= half; ++dy) {
      const int x = std::clamp(p.x + dx, 0, image.width - 1), y = std::clamp(p.y + dy, 0, image.height - 1);
      rows[size_t(dy + half)] += image.At(x, y);
    }
}

}  // namespace

bool QvoLocatorCornersSteady(QvoEngine& engine, const QvoLumaView& image, const QvoQuad& corners, bool strict) {
  QvoCornerHistory& h = QvoLinear(engine).locator.history;
  bool inside = true;
  for (const QvoPoint p : corners)
    if (p.x < kSteadyMargin || p.y < kSteadyMargin || p.x >= image.width - kSteadyMargin ||
        p.y >= image.height - kSteadyMargin)
      inside = false;
  bool steady = false;
  if (inside && !h.invalid) {
    int near = 0;
    for (int i = 0; i < 4; ++i)
      if (std::abs(corners[size_t(i)].x - h.previous[size_t(i)].x) <= kHistoryNear &&
          std::abs(corners[size_t(i)].y - h.previous[size_t(i)].y) <= kHistoryNear)
        ++near;
    if (near >= 3) {
      int still = 0;
      const int limit = strict ? 5 : 10;
      for (int i = 0; i < 4; ++i) {
        std::vector<int32_t> columns, rows;
        BoxProfiles(image, h.tracked[size_t(i)], kProfileReach, columns, rows);
        const int sx = int(QvoLocatorProfileShift(h.columns[size_t(i)], columns)) - kProfileReach;
        const int sy = int(QvoLocatorProfileShift(h.rows[size_t(i)], rows)) - kProfileReach;
        if (std::abs(sx) < limit && std::abs(sy) < limit) ++still;
      }
      steady = still >= 3;
    }
  }
  h.invalid = !inside;
  for (int i = 0; i < 4; ++i) {
    h.previous[size_t(i)] = corners[size_t(i)];
    QvoPoint t{std::clamp(corners[size_t(i)].x, kTrackMargin, std::max(image.width - 1 - kTrackMargin, kTrackMargin)),
               std::clamp(corners[size_t(i)].y, kTrackMargin, std::max(image.height - 1 - kTrackMargin, kTrackMargin))};
    h.tracked[size_t(i)] = t;
    std::vector<int32_t> columns, rows;
    BoxProfiles(image, t, 0, columns, rows);
    std::copy_n(columns.begin(), kQvoProfileLength, h.columns[size_t(i)].begin());
    std::copy_n(rows.begin(), kQvoProfileLength, h.rows[size_t(i)].begin());
  }
  return steady;
}

void QvoLocatorReset(QvoEngine& engine) {
  QvoLinear(engine).locator.state = {};
  engine.imageCapture = {};
}

uint32_t QvoLocatorOptions(const QvoEngine& engine) {
  return StoreByte(engine.protocol, locator_settings::kGroup, locator_settings::kMode.offset);
}

QvoLocatorCall QvoLocatorSettings(const QvoEngine& engine) {
  namespace field = locator_settings;
  const QvoProtocol& p = engine.protocol;
  return {.scale = StoreByte(p, field::kGroup, field::kRectify.offset),
          .preCheck = StoreByte(p, field::kGroup, field::kSteadiness.offset),
          .minimumSize = StoreByte(p, field::kGroup, field::kMinimumSize.offset)};
}

int QvoLocateLinearInImage(QvoEngine& engine, const QvoLumaView& full, const QvoLocatorCall& call) {
  QvoLocator& locator = QvoLinear(engine).locator;
  locator.state.count = 0;
  const bool ownState = call.fromDecodeLoop;
  if (!full.pixels || full.width < 3 || full.height < 3) {
    Report(engine, Status::NothingFound, ownState);
    return 0;
  }
  // The full and working image are the image given.
  QvoImageContext& context = engine.image;
  context.fullPixels = context.workPixels = full.pixels;
  context.fullWidth = context.workWidth = uint16_t(full.width);
  context.fullHeight = context.workHeight = uint16_t(full.height);
  context.scaleMode = QvoScaleMode::Copy;
  context.cropOffset = {};
  ImgGradientField field;
  const std::span<const uint8_t> pixels(full.pixels, size_t(full.width) * size_t(full.height));
  ImgQuarterGradient(pixels, full.width, full.height, field, kGradientThreshold);
  const int traced = ImgEdgeDirectionMap(field, kTraceThreshold, kTraceLength, engine.work.segments);
  engine.work.edgePointCount = uint8_t(std::min(traced, 255));
  std::vector<Segment> segments;
  try {
    segments.reserve(kMostSegments);
  } catch (const std::bad_alloc&) {
    return kNoWorkMemory;  // nothing is reported
  }
  for (size_t i = 0; i < engine.work.segments.segments.size() && segments.size() < kMostSegments; ++i) {
    const QvoEdgeSegment& s = engine.work.segments.segments[i];
    if (s == QvoEdgeSegment{}) break;
    const int length = int(ImgIntSqrt(int64_t(s.x1 - s.x0) * (s.x1 - s.x0) + int64_t(s.y1 - s.y0) * (s.y1 - s.y0)));
    segments.push_back({{s.x0, s.y0}, {s.x1, s.y1}, ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0), length});
  }
  Status status = Status::NothingFound;
  if (segments.size() >= size_t(kFewestSegments))
    status = call.variant ? LocateResultRegion(engine, full, call) : LocateRegion(engine, full, segments, call);
  Report(engine, status, ownState);
  return 0;
}

}  // namespace kestro::qvo
