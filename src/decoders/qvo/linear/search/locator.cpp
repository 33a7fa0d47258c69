#include "decoders/qvo/linear/search/locator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/edges.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/linear/context.h"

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
constexpr uint8_t kCaptureGuidance = 1 << 5, kCaptureReportMisses = 1 << 2;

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
  const QvoFittedLine fit = QvoFitLine64(points);
  edge.a = fit.Project(edge.a);
  edge.b = fit.Project(points.back());
  edge.length = int(std::hypot(edge.b.x - edge.a.x, edge.b.y - edge.a.y));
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

void RefineCorners(const QvoLumaView& image, QvoQuad& q) {
  std::array<QvoSegment, 4> sides;
  for (int i = 0; i < 4; ++i) {
    const QvoPoint a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
    const QvoPoint inward = q[size_t((i + 3) % 4)] - a;
    const QvoPoint shift{inward.x / 16, inward.y / 16};
    QvoEdgeScan scan;
    scan.lineA = a + shift;
    scan.lineB = b + shift;
    scan.halfLength = int(std::hypot(b.x - a.x, b.y - a.y)) / 2;
    scan.angleGiven = true;
    scan.angle = ImgLineAngleDeg(b.y - a.y, b.x - a.x);
    scan.angleRange = 5;
    scan.shiftRange = 20;
    scan.side = QvoScanSide::Both;
    scan.seed = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const QvoSegment found = QvoAngularEdgeScan(image, scan);
    sides[size_t(i)] = found == QvoSegment{} ? QvoSegment{a.x, a.y, b.x, b.y} : found;
  }
  for (int i = 0; i < 4; ++i) {
    const QvoSegment& s = sides[size_t((i + 3) % 4)];
    const QvoSegment& t = sides[size_t(i)];
    const QvoPoint p = QvoLineIntersect(s.Start(), s.End(), t.Start(), t.End());
    if (image.Contains(p.x, p.y)) q[size_t(i)] = p;
  }
}

}  // namespace

int32_t QvoLocatorGrownEnd(int32_t start, int32_t end) {
  const int32_t size = end - start;
  return start + (size / 8 + 1) * 8;
}

namespace {

// The output rectangle of the accepted region; false when its shape is refused.
bool AcceptQuad(QvoLocator& locator, const QvoLumaView& image, const QvoQuad& q, bool rectify) {
  if (!QvoQuadIsRectangular(q)) return false;
  QvoLocatorState& s = locator.state;
  s.quad = q;
  if (rectify) {
    s.left = s.top = 0;
    s.right = int(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y));
    s.bottom = int(std::hypot(q[3].x - q[0].x, q[3].y - q[0].y));
  } else {
    s.left = std::min({q[0].x, q[1].x, q[2].x, q[3].x});
    s.top = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
    s.right = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
    s.bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  }
  s.right = QvoLocatorGrownEnd(s.left, s.right);
  s.bottom = QvoLocatorGrownEnd(s.top, s.bottom);
  s.outputWidth = uint16_t(std::clamp(s.right - s.left, 0, 0xFFFF));
  s.outputHeight = uint16_t(std::clamp(s.bottom - s.top, 0, 0xFFFF));
  (void)image;
  return true;
}

Status LocateRegion(QvoEngine& engine, const QvoLumaView& image, const std::vector<Segment>& all,
                    const QvoLocatorCall& call) {
  QvoLocator& locator = QvoLinear(engine).locator;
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
  bool extended = false;
  const AxisEdges across =
      EdgesAlong(image, kept, acrossBars, image.width, image.height / 4, call.minimumSize, extended);
  if (!across.ok) return Status::NothingFound;
  const AxisEdges along = EdgesAlong(image, kept, alongBars, image.height, image.width / 4, call.minimumSize, extended);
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
  if (!AcceptQuad(locator, image, q, call.scale != 0)) return Status::NotRectangular;
  if (uint8_t(call.readiness) != kCountdownDone) {
    locator.state.count = uint8_t(call.readiness);
    return Status::CountdownRunning;
  }
  if (call.preCheck == 0) return Status::Found;
  if (QvoLocatorCornersSteady(engine, image, q, call.preCheck == 2)) return Status::Found;
  locator.state.count = 0;
  return Status::NotSteady;
}

void Report(QvoEngine& engine, Status status, bool ownState) {
  QvoLocatorState& s = QvoLinear(engine).locator.state;
  const uint8_t capture = StoreByte(engine.protocol, 'j', 0);
  const auto reasonOf = [&]() -> uint8_t {
    switch (status) {
      case Status::TooSmall:
        return 4;
      case Status::NotSteady:
      case Status::CountdownRunning:
        return uint8_t(status);
      default:
        return 3;
    }
  };
  const bool silent = status == Status::NotRectangular || status == Status::NothingFound;
  if (status == Status::Found) {
    if (ownState) {
      s.ownStatus = 1;
      s.flags[0] = capture >> 3 & 1;
      s.flags[1] = capture >> 4 & 1;
    } else {
      engine.imageCapture.state = QvoCaptureStatus::State::Ready;
      engine.imageCapture.controlBit0 = capture & 1;
      engine.imageCapture.controlBit1 = capture >> 1 & 1;
      engine.imageCapture.width = s.outputWidth;
      engine.imageCapture.height = s.outputHeight;
    }
    s.source = true;
    return;
  }
  if (ownState) {
    s.ownStatus = silent ? 0 : 2;
    s.flags[2] = silent ? 0 : (capture & kCaptureGuidance ? 1 : 0);
    if (!silent && (capture & kCaptureGuidance)) s.reason = reasonOf();
    return;
  }
  engine.imageCapture.state = QvoCaptureStatus::State::Failed;
  if (capture & kCaptureReportMisses) {
    engine.imageCapture.statusPending = 1;
    engine.imageCapture.statusClass = silent ? 0 : reasonOf();
    engine.imageCapture.statusDetail = s.count;
  }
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

void QvoLocatorReset(QvoEngine& engine) { QvoLinear(engine).locator.state = {}; }

int QvoLocateLinearInImage(QvoEngine& engine, const QvoLumaView& full, const QvoLocatorCall& call) {
  QvoLocator& locator = QvoLinear(engine).locator;
  if (!full.pixels || full.width < 3 || full.height < 3) return 0;
  locator.state.count = 0;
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
  for (size_t i = 0; i < engine.work.segments.segments.size() && segments.size() < kMostSegments; ++i) {
    const QvoEdgeSegment& s = engine.work.segments.segments[i];
    if (s == QvoEdgeSegment{}) break;
    const int length = int(ImgIntSqrt(int64_t(s.x1 - s.x0) * (s.x1 - s.x0) + int64_t(s.y1 - s.y0) * (s.y1 - s.y0)));
    segments.push_back({{s.x0, s.y0}, {s.x1, s.y1}, ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0), length});
  }
  const bool ownState = call.fromDecodeLoop;
  // The region taken from a decoded symbol's corners needs the result geometry of the decode core.
  const Status status =
      segments.size() < size_t(kFewestSegments) ? Status::NothingFound : LocateRegion(engine, full, segments, call);
  Report(engine, status, ownState);
  return 0;
}

}  // namespace kestro::qvo
