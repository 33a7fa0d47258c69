// Placing a capture area in the full image: the projective map of the symbol's quad, the quad's sides first snapped
// onto long straight edges of the image, the pose of the symbol before the camera, and the border tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "decoders/qvo/capture/capture_region.h"
#include "decoders/qvo/capture/region_images.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {
namespace {

// Shared by both ImgRectToQuad calls in QvoMapCaptureRegion, so the first map and the check on the
// snapped corners use the same tolerance.
constexpr int kParallelogramTolerance = 2;
constexpr int kSubPixels = 16;  // mapped corners are rounded in sixteenths of a pixel
// A mapped corner this far outside the image rejects the placement; one nearer is clamped.
constexpr int kOutsideBefore = -3;
// Together with kOutsideBefore, an image 640 wide accepts mapped x from -3 to 641; -4 and 642
// reject the placement.
constexpr int kOutsideBeyond = 2;
constexpr int kCaptureBlock = 8;  // capture sizes are rounded up to whole blocks
// Side snapping: the edge map of the full image, and which of its lines a side may take.
constexpr int kSnapThreshold = 12;
constexpr int kSnapMinimumLength = 12;
// The test drops lengths up to and including this value, so a line of 30 pixels is the shortest
// one kept.
constexpr uint32_t kShortestSnapLine = 29;  // pixels
constexpr int kNearlyParallel = 10;         // degrees
constexpr int kPeakWidth = 5;
// Also the length of the perpendicular that QvoParallelSegmentDistance draws, so changing it
// alters that geometry as well as the limit.
constexpr int kFarthestLine = 100;  // pixels from the side
constexpr int kWeightLength = 30;
constexpr float kSquarePose = 0.75f;
constexpr float kReferenceDepth = 1000.0f;
constexpr int kClipStep = 500;

int AngleOf(QvoPoint a, QvoPoint b) { return ImgLineAngleDeg(b.y - a.y, b.x - a.x); }
bool WithinAngle(int a, int b, int degrees) {
  // Line angles wrap at 180 degrees: 178 and 3 differ by 175, which is more than 180 - 10, so they
  // count as 5 degrees apart and pass a limit of 10.
  const int d = std::abs(a - b);
  return d < degrees || d > 180 - degrees;
}
uint32_t LengthOf(QvoPoint a, QvoPoint b) { return ImgIntSqrt(ImgPointDistSq(a, b)); }

ImgVec2f ToFloat(QvoPoint p) { return {float(p.x), float(p.y)}; }
ImgVec2f Plus(ImgVec2f a, QvoPoint d) { return {a.x + float(d.x), a.y + float(d.y)}; }

// The intersection of two lines, or `fallback` when they are parallel.
ImgVec2f Meet(ImgVec2f a0, ImgVec2f a1, ImgVec2f b0, ImgVec2f b1, ImgVec2f fallback) {
  ImgVec2f out;
  return ImgLineIntersectF(a0, a1, b0, b1, out, false) ? out : fallback;
}

}  // namespace

// Picks the optics by engine model, then derives the sensor size from the pixel spacing. Model 0
// is decided by the image width, and a model that is not listed keeps kOther. A model 0 image 640
// wide takes kStandard, which gives a sensor width of 0.006 * 640 = 3.84 and a centre x of 320.5.
QvoCameraModel QvoCameraModelFor(uint32_t engineModel, int width, int height) {
  struct Optics {
    float constant, focal, spacing;
  };
  constexpr Optics kSmallSensor{0.0f, 3.42f, 0.0055f};
  constexpr Optics kMegapixel{4.2f, 4.278f, 0.003f};
  constexpr Optics kStandard{6.205f, 6.4673f, 0.006f};
  constexpr Optics kOther{6.205f, 6.457f, 0.006f};
  Optics o = kOther;
  switch (engineModel) {
    case 0:
      o = width == 512 || width == 648 ? kSmallSensor : width == 1280 ? kMegapixel : kStandard;
      break;
    case 17:
    case 18:
    case 22:
      o = kSmallSensor;
      break;
    case 11:
    case 13:
      o = kMegapixel;
      break;
    case 6:
    case 7:
    case 10:
      o = kStandard;
      break;
    case 15:
      o = {7.3f, 7.5029f, 0.006f};
      break;
    case 16:
      o = {9.5f, 9.8217f, 0.006f};
      break;
    case 19:
      o = {7.0f, 7.2f, 0.00375f};
      break;
    case 20:
      o = {7.17f, 7.93f, 0.006f};
      break;
    case 21:
      o = {6.2f, 6.47f, 0.006f};
      break;
    default:
      break;
  }
  QvoCameraModel camera;
  camera.width = uint16_t(width);
  camera.height = uint16_t(height);
  camera.spacingX = camera.spacingY = o.spacing;
  camera.centreX = float(width + 1) * 0.5f;
  camera.centreY = float(height + 1) * 0.5f;
  camera.sensorWidth = o.spacing * float(width);
  camera.sensorHeight = o.spacing * float(height);
  camera.modelConstant = o.constant;
  camera.focalLength = o.focal;
  return camera;
}

// Finds depths for the four corners such that they form a parallelogram in space. The corners come
// in the order 0, 1, 2, 3 with 0 opposite 3, not in winding order, so callers swap the last two.
// `points` is written only on success.
bool QvoQuadCornersTo3d(const std::array<ImgVec2f, 4>& corners, const QvoCameraModel& camera,
                        std::array<ImgVec3f, 4>& points) {
  if (camera.focalLength == 0) return false;
  // Each corner's ray: (sensor x / f, sensor y / f, 1).
  std::array<ImgVec3f, 4> rays{};
  for (size_t i = 0; i < 4; ++i) {
    rays[i] = {(corners[i].x - camera.centreX) * camera.spacingX / camera.focalLength,
               (corners[i].y - camera.centreY) * camera.spacingY / camera.focalLength, 1.0f};
  }
  // z1 r1 + z2 r2 - z3 r3 = z0 r0: the corners span a parallelogram, corner 0 opposite corner 3.
  std::array<double, 9> m{rays[1].x, rays[2].x, -rays[3].x, rays[1].y, rays[2].y, -rays[3].y, 1, 1, -1};
  // One depth must be chosen, since an image alone cannot give absolute scale. The choice cancels
  // out later: projection divides by depth, and the area's size is taken relative to the symbol's
  // side.
  const std::array<double, 3> b{double(kReferenceDepth * rays[0].x), double(kReferenceDepth * rays[0].y),
                                double(kReferenceDepth)};
  // There is no inverse when the rays of corners 1, 2 and 3 lie in one plane, as they do when
  // those corners are on one line in the image.
  if (!ImgMatInvert(m, 3)) return false;
  std::array<double, 3> z{};
  ImgMatMul(m, b, z, 3, 3, 1);
  points[0] = ImgVec3fScale(rays[0], kReferenceDepth);
  // The solution holds the depths of corners 1 to 3 only, hence the index one lower.
  for (size_t i = 1; i < 4; ++i) points[i] = ImgVec3fScale(rays[i], float(z[i - 1]));
  return true;
}

// Measures how far apart two roughly parallel segments are, along the given normal: both ends of
// the shorter one are carried onto the line through the longer one, and the larger distance
// counts. A tilted line is therefore judged by its far end.
int QvoParallelSegmentDistance(QvoPoint normal, QvoPoint p0, QvoPoint p1, QvoPoint q0, QvoPoint q1) {
  const bool sideShorter = ImgPointDistSq(p0, p1) <= ImgPointDistSq(q0, q1);
  const QvoPoint s0 = sideShorter ? p0 : q0, s1 = sideShorter ? p1 : q1;
  const QvoPoint l0 = sideShorter ? q0 : p0, l1 = sideShorter ? q1 : p1;
  // The normal is fixed point with kQvoDirectionBits fraction bits, and the shift brings it back
  // to pixels. Multiplying by 100 first keeps the direction, which shifting a unit normal alone
  // would lose.
  const QvoPoint offset{(kFarthestLine * normal.x) >> kQvoDirectionBits,
                        (kFarthestLine * normal.y) >> kQvoDirectionBits};
  uint32_t farthest = 0;
  for (QvoPoint e : {s0, s1}) {
    const QvoPoint dropped = QvoLineIntersect(l0, l1, e, e + offset);
    farthest = std::max(farthest, LengthOf(e, dropped));
  }
  return int(farthest);
}

// Chooses the image line that a side should lie on. Lines close in angle and distance vote for
// their angle, weighted by length, and the longest line near the winning angle is taken. Many
// pieces of one edge can thus outvote a single long stray line.
std::optional<QvoLineMatch> QvoMatchSideToLine(QvoPoint p0, QvoPoint p1, std::span<const QvoSegment> lines) {
  const int a = AngleOf(p0, p1);
  const QvoPoint d = QvoStepVector(p0, p1);
  const QvoPoint n{-d.y, d.x};
  std::array<uint32_t, 180> histogram{};
  std::vector<const QvoSegment*> candidates;
  for (const QvoSegment& line : lines) {
    if (!WithinAngle(line.angle, a, kNearlyParallel)) continue;
    if (QvoParallelSegmentDistance(n, p0, p1, line.Start(), line.End()) >= kFarthestLine) continue;
    // The weight is the length in units of 30 pixels, rounded, and at least 1: 44 pixels give 1,
    // 45 give 2 and 100 give 3. The modulo puts an angle of 180 into the bin of 0, as they are the
    // same direction.
    histogram[line.angle % 180] += line.length >= kWeightLength ? (line.length + 15u) / 30u : 1u;
    candidates.push_back(&line);
  }
  if (candidates.empty()) return std::nullopt;
  // On a tie the smallest angle wins, because max_element returns the first of equal bins.
  const int peak = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  const QvoSegment* winner = nullptr;
  for (const QvoSegment* line : candidates)
    if (WithinAngle(line->angle, peak, kPeakWidth) && (winner == nullptr || line->length > winner->length))
      winner = line;
  if (winner == nullptr) return std::nullopt;
  QvoPoint direction = QvoStepVector(winner->Start(), winner->End());
  // A line's ends may come in either order, so its direction is turned to run the way the side
  // does. Only the direction is turned; the returned segment keeps the line's own order of ends.
  if (int64_t(direction.x) * d.x + int64_t(direction.y) * d.y < 0) direction = -direction;
  QvoSegment segment{winner->x0, winner->y0, winner->x1, winner->y1};
  return QvoLineMatch{direction, segment};
}

// Starts from the quad's own sides and replaces those selected by `flags` for which a line
// matches; the others stay as they are. With flags 3 all four sides may snap, with 1 only sides 0
// and 2.
std::optional<QvoSnappedSides> QvoSnapQuadSidesToLines(std::span<const QvoEdgeSegment> lines, const QvoQuad& quad,
                                                       uint8_t flags) {
  std::vector<QvoSegment> kept;
  for (const QvoEdgeSegment& e : lines) {
    // An entry equal to the default one ends the list, even if the span is longer.
    if (e == QvoEdgeSegment{}) break;
    QvoSegment s{e.x0, e.y0, e.x1, e.y1};
    const uint32_t length = LengthOf(s.Start(), s.End());
    if (length <= kShortestSnapLine) continue;
    // The length field has 16 bits, so a longer value is capped instead of wrapping to a small
    // one, which would lose the longest-line comparison.
    s.length = uint16_t(std::min<uint32_t>(length, 0xFFFF));
    s.angle = uint16_t(AngleOf(s.Start(), s.End()));
    kept.push_back(s);
  }
  QvoSnappedSides sides;
  for (size_t k = 0; k < 4; ++k) {
    const QvoPoint a = quad[k], b = quad[(k + 1) % 4];
    sides.sides[k] = {a.x, a.y, b.x, b.y};
    sides.directions[k] = QvoStepVector(a, b);
    // Bit 0 snaps sides 0 and 2, bit 1 sides 1 and 3.
    const uint8_t bit = k % 2 == 0 ? 1 : 2;
    if ((flags & bit) == 0) continue;
    if (const auto match = QvoMatchSideToLine(a, b, kept)) {
      sides.sides[k] = match->segment;
      sides.directions[k] = match->direction;
    }
  }
  // Two sides on the same line enclose no area. This can happen when opposite sides of a small
  // quad both lie within reach of one strong edge.
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j)
      if (sides.sides[i].Start() == sides.sides[j].Start() && sides.sides[i].End() == sides.sides[j].End())
        return std::nullopt;
  return sides;
}

// Places the rule's area relative to the symbol in space. The snapped sides supply the two
// directions as vanishing points, the symbol's quad supplies position and size, and the result is
// projected back into the image. A unit of 0 or a failed depth solution gives four points at the
// origin.
std::array<QvoPoint, 4> QvoPoseCorrectRegion(const QvoCaptureRule& rule, const QvoCameraModel& camera,
                                             const QvoQuad& quad, const QvoSnappedSides& sides) {
  if (rule.unit == 0) return {};
  const auto side = [&](size_t k) { return std::pair{ToFloat(sides.sides[k].Start()), ToFloat(sides.sides[k].End())}; };
  ImgVec2f m{};
  for (const QvoPoint& q : quad) m = ImgVec2fAdd(m, ToFloat(q));
  m = {m.x * 0.25f, m.y * 0.25f};
  // The vanishing points of the two pairs of snapped sides; parallel sides leave a direction instead.
  ImgVec2f v1, v2;
  const auto [s0a, s0b] = side(0);
  const auto [s2a, s2b] = side(2);
  const auto [s3a, s3b] = side(3);
  const auto [s1a, s1b] = side(1);
  const bool parallel1 = !ImgLineIntersectF(s0a, s0b, s2a, s2b, v1, false);
  const bool parallel2 = !ImgLineIntersectF(s3a, s3b, s1a, s1b, v2, false);
  // Parallel sides have no meeting point, so a point one step from the centre stands in for it. It
  // is good only for lines through the centre; `towards` adds the direction to each line's own
  // start instead.
  if (parallel1) v1 = Plus(m, sides.directions[0]);
  if (parallel2) v2 = Plus(m, sides.directions[3]);
  const ImgVec2f q0 = ToFloat(quad[0]), q1 = ToFloat(quad[1]), q2 = ToFloat(quad[2]), q3 = ToFloat(quad[3]);
  // Where the lines from the centre to the vanishing points cross the quad's sides.
  const ImgVec2f ea = Meet(q0, q1, m, v2, q0), eb = Meet(q1, q2, m, v1, q1);
  const ImgVec2f ec = Meet(q2, q3, m, v2, q2), ed = Meet(q3, q0, m, v1, q3);
  // Lines through them towards the vanishing points give the corners of the perspective-true quad.
  const auto towards = [](ImgVec2f from, ImgVec2f v, bool parallel, QvoPoint d) {
    return std::pair{from, parallel ? Plus(from, d) : v};
  };
  const auto la = towards(ea, v1, parallel1, sides.directions[0]), lc = towards(ec, v1, parallel1, sides.directions[0]);
  const auto lb = towards(eb, v2, parallel2, sides.directions[3]), ld = towards(ed, v2, parallel2, sides.directions[3]);
  // Each new corner is where two neighbouring new sides meet: la, lb, lc and ld stand for sides 0
  // to 3, so corner 0 joins la and ld.
  const ImgVec2f c0 = Meet(la.first, la.second, ld.first, ld.second, q0);
  const ImgVec2f c1 = Meet(la.first, la.second, lb.first, lb.second, q1);
  const ImgVec2f c2 = Meet(lb.first, lb.second, lc.first, lc.second, q2);
  const ImgVec2f c3 = Meet(lc.first, lc.second, ld.first, ld.second, q3);

  std::array<ImgVec3f, 4> p{};
  // The last two corners are swapped because the solver needs the first and the last one to be
  // opposite each other.
  if (!QvoQuadCornersTo3d({c0, c1, c3, c2}, camera, p)) return {};
  // Back into winding order: P0..P3 of C0..C3.
  const std::array<ImgVec3f, 4> w{p[0], p[1], p[3], p[2]};
  ImgVec3f x = ImgVec3fSub(w[1], w[0]), y = ImgVec3fSub(w[3], w[0]);
  // Must be taken before x is normalized, since afterwards its length is 1 and the scale of the
  // symbol is gone.
  const float lx = ImgVec3fNorm(x);
  x = ImgVec3fNormalize(x);
  y = ImgVec3fNormalize(y);
  const float unit = float(rule.unit);
  // rule.unit is the number of rule units along the symbol's side 0. With unit 20, width 40 and lx
  // 100, wr is 200. The height uses the same scale, not the length of the other side.
  const float wr = float(rule.width) * lx / unit, hr = float(rule.height) * lx / unit;
  ImgVec3f g = ImgVec3fScale(ImgVec3fAdd(ImgVec3fAdd(w[0], w[1]), ImgVec3fAdd(w[2], w[3])), 0.25f);
  // The offsets run from the symbol's centre to the area's centre, and half the size is taken off
  // to reach the first corner. With unit 20, width 40, offsetX 30 and lx 100, that is 150 - 100 =
  // 50 along x.
  const ImgVec3f r0 = ImgVec3fAdd(g, ImgVec3fAdd(ImgVec3fScale(x, float(rule.offsetX) * lx / unit - wr / 2),
                                                 ImgVec3fScale(y, float(rule.offsetY) * lx / unit - hr / 2)));
  const ImgVec3f r1 = ImgVec3fAdd(r0, ImgVec3fScale(x, wr));
  const ImgVec3f r3 = ImgVec3fAdd(r0, ImgVec3fScale(y, hr));
  const ImgVec3f r2 = ImgVec3fAdd(r1, ImgVec3fScale(y, hr));
  const auto project = [&](ImgVec3f r) {
    // A point at depth 0 has no projection. The negative result lies outside the image, so the
    // caller's point test rejects the placement.
    if (r.z == 0 || camera.sensorWidth == 0 || camera.sensorHeight == 0) return QvoPoint{-1, -1};
    const double px = camera.focalLength * (r.x / r.z) * camera.width / camera.sensorWidth + camera.centreX + 0.5;
    const double py = camera.focalLength * (r.y / r.z) * camera.height / camera.sensorHeight + camera.centreY + 0.5;
    // Clamped before the cast, because converting a floating-point value that does not fit into
    // int32_t is undefined.
    return QvoPoint{int32_t(std::clamp(px, -1.0e6, 1.0e6)), int32_t(std::clamp(py, -1.0e6, 1.0e6))};
  };
  return {project(r0), project(r1), project(r2), project(r3)};
}

// Maps the rule's rectangle through the symbol's quad, refines it by snapping if asked, then
// checks the pose and stores corners and rectangle. The pose test comes after snapping has
// replaced region.capture and region.symbol, so a rejected placement can leave them changed.
QvoPlacement QvoMapCaptureRegion(QvoEngine& engine, const QvoQuad& quad, QvoCaptureRegion& region,
                                 QvoCaptureRule::Mode mode, uint8_t scaleMode, uint8_t snapping) {
  const int fullWidth = engine.image.fullWidth, fullHeight = engine.image.fullHeight;
  std::array<int32_t, 8> corners{};
  for (size_t i = 0; i < 4; ++i) {
    corners[2 * i] = quad[i].x;
    corners[2 * i + 1] = quad[i].y;
  }
  ImgProjective map;
  const QvoRect& s = region.symbol;
  if (ImgRectToQuad(s.x0, s.y0, s.x1, s.y1, corners, map, kParallelogramTolerance) != 1) return QvoPlacement::NoMap;

  // The capture rectangle's corners through the map, in sixteenths of a pixel rounded and then truncated.
  std::array<QvoPoint, 4> mapped{};
  bool clamped = false;
  const QvoRect& c = region.capture;
  const std::array<QvoPoint, 4> rectangle{{{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}}};
  for (size_t i = 0; i < 4; ++i) {
    const int64_t w = map.W(rectangle[i].x, rectangle[i].y);
    // A divisor of 0 means that the corner maps to infinity.
    if (w == 0) return QvoPlacement::Rejected;
    // The final division truncates, so only values just below a whole pixel move up: 10.97 becomes
    // 176 sixteenths and gives 11, while 10.95 becomes 175 and gives 10.
    const int64_t x = ImgDiv64(kSubPixels * map.X(rectangle[i].x, rectangle[i].y) + w / 2, w) / kSubPixels;
    const int64_t y = ImgDiv64(kSubPixels * map.Y(rectangle[i].x, rectangle[i].y) + w / 2, w) / kSubPixels;
    if (x < kOutsideBefore || y < kOutsideBefore || x >= fullWidth + kOutsideBeyond || y >= fullHeight + kOutsideBeyond)
      return QvoPlacement::Rejected;
    // Nearly inside: moved just inside the border.
    const auto inside = [&](int64_t v, int size) {
      if (v < 0 || v >= size) clamped = true;
      // A value of -1 becomes 1, and for a size of 640 a value of 641 becomes 638. The flag
      // matters later: without snapping, a single moved corner rejects the placement.
      return int32_t(v < 0 ? 1 : v >= size ? size - 2 : v);
    };
    mapped[i] = {inside(x, fullWidth), inside(y, fullHeight)};
  }

  if (snapping != 0 && mode != QvoCaptureRule::Mode::Symbol) {
    const auto rule = QvoCurrentCaptureRule(engine);
    if (!rule) return QvoPlacement::Rejected;
    QvoFullImageGuard guard(engine.image);
    guard.UseFullBinaryFrame();
    engine.image.binaryPixels = engine.work.buffer.data();
    QvoSpecialModeSet(engine, kQvoSnappingImageMode);
    // Needs the binary frame and the mode set just above. The segments land in the engine's work
    // area and `lines` only views them, so nothing may overwrite them before the sides are
    // snapped.
    const uint32_t count = QvoBuildEdgeMap(engine, kQvoEdgeMapHalf, kSnapThreshold, kSnapMinimumLength);
    const std::span<const QvoEdgeSegment> lines(engine.work.segments.segments.data(), count);
    // The sides snapped here are those of the mapped capture area, not of the symbol; the symbol's
    // quad comes in again for the pose.
    const auto sides = QvoSnapQuadSidesToLines(lines, mapped, snapping);
    if (!sides) return QvoPlacement::Rejected;
    const QvoCameraModel camera = QvoCameraModelFor(engine.api.engineModel, fullWidth, fullHeight);
    const std::array<QvoPoint, 4> placed = QvoPoseCorrectRegion(*rule, camera, quad, *sides);
    for (const QvoPoint& p : placed)
      if (!QvoPointInImage(engine.image, p)) return QvoPlacement::Rejected;
    std::array<int32_t, 8> placedCorners{};
    for (size_t i = 0; i < 4; ++i) {
      placedCorners[2 * i] = placed[i].x;
      placedCorners[2 * i + 1] = placed[i].y;
    }
    ImgProjective check;
    // Only tests that the placed corners allow a map; the map itself is not used.
    if (ImgRectToQuad(0, 0, region.captureWidth, region.captureHeight, placedCorners, check, kParallelogramTolerance) !=
        1)
      return QvoPlacement::NoMap;
    // The corners now describe the area itself, so both rectangles become the area's own size
    // starting at 0, and no longer hold its position relative to the symbol.
    region.capture = region.symbol = {0, 0, region.captureWidth, region.captureHeight};
    mapped = placed;
    // The placed corners replace the moved ones and have each been tested to lie in the image, so
    // the earlier flag no longer applies.
    clamped = false;
  }
  if (clamped) return QvoPlacement::Rejected;

  if (mode != QvoCaptureRule::Mode::Symbol) {
    // The symbol must face the camera squarely enough for the area beside it to be where the rule says.
    const QvoSymbolPose pose = QvoEstimateSymbolPose(engine, quad[0], quad[1], quad[3], quad[2]);
    // Written as a negated comparison so that a squareness that is not a number is rejected too.
    if (!(pose.squareness > kSquarePose) || pose.sideRatio == 0) return QvoPlacement::Rejected;
  }

  region.corners = mapped;
  // Without scaling the area is cut out rather than warped, so the rectangle becomes the upright
  // box around the four corners, in image coordinates.
  if (scaleMode == 0) {
    QvoRect box{mapped[0].x, mapped[0].y, mapped[0].x, mapped[0].y};
    for (const QvoPoint& p : mapped) {
      box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
    }
    region.capture = box;
  }
  QvoRect& r = region.capture;
  // A width of 61 gains 3 and becomes 64, but one that is already a multiple of 8 gains a whole
  // block: 64 becomes 72. Buffer sizes must allow for that.
  r.x1 = r.x1 + kCaptureBlock - (std::abs(r.x1 - r.x0) & (kCaptureBlock - 1));
  r.y1 = r.y1 + kCaptureBlock - (std::abs(r.y1 - r.y0) & (kCaptureBlock - 1));
  return QvoPlacement::Placed;
}

// Replaces the quad by one with the same perspective whose sides run through corners of the image.
// Only the directions, the winding and the choice of first corner come from the given quad. For an
// upright one in a 640 by 480 image the result is (0,0), (639,0), (639,479), (0,479).
void QvoClipQuadToImage(std::array<int32_t, 8>& quad, int fullWidth, int fullHeight) {
  const float w = float(fullWidth), h = float(fullHeight);
  const QvoPoint tl{0, 0}, tr{fullWidth - 1, 0}, br{fullWidth - 1, fullHeight - 1}, bl{0, fullHeight - 1};
  const std::array<QvoPoint, 4> q{{{quad[0], quad[1]}, {quad[2], quad[3]}, {quad[4], quad[5]}, {quad[6], quad[7]}}};
  using Line = std::pair<ImgVec2f, ImgVec2f>;
  // A pair of new lines: from the vanishing point through two image corners, or along the sides when parallel.
  const auto pair = [&](QvoPoint a0, QvoPoint a1, QvoPoint b0, QvoPoint b1, auto chooseMeeting, auto chooseParallel) {
    // The two image corners are picked by where the meeting point lies, generally the outermost
    // ones seen from there: from above the image and within its width, the two top corners.
    ImgVec2f v;
    if (ImgLineIntersectF(ToFloat(a0), ToFloat(a1), ToFloat(b0), ToFloat(b1), v, false)) {
      const auto [c0, c1] = chooseMeeting(v);
      return std::pair<Line, Line>{{v, ToFloat(c0)}, {v, ToFloat(c1)}};
    }
    const auto [c0, c1] = chooseParallel(AngleOf(a0, a1));
    const QvoPoint da = QvoStepVector(a0, a1), db = QvoStepVector(b0, b1);
    // Each line starts at an image corner and takes its second point 500 steps along its own side,
    // far enough that rounding hardly turns it.
    return std::pair<Line, Line>{{ToFloat(c0), ToFloat(c0 + QvoStep(da, kClipStep))},
                                 {ToFloat(c1), ToFloat(c1 + QvoStep(db, kClipStep))}};
  };
  using Corners = std::pair<QvoPoint, QvoPoint>;
  // Sides q0-q3 and q1-q2: x first, then y.
  const auto first = pair(
      q[0], q[3], q[1], q[2],
      [&](ImgVec2f v) -> Corners {
        if (v.x < 0) {
          if (v.y < 0) return {bl, tr};
          if (v.y == 0) return {br, tl};
          if (v.y < h) return {bl, tl};
          return {br, tl};
        }
        if (v.x <= w) return v.y < 0 ? Corners{tl, tr} : Corners{br, bl};
        if (v.y < 0) return {tl, br};
        if (v.y == 0) return {tr, bl};
        if (v.y < h) return {tr, br};
        return {tr, bl};
      },
      [&](int a) -> Corners {
        if (a == 90) return {tl, tr};
        return a < 90 ? Corners{bl, tr} : Corners{tl, br};
      });
  // Sides q0-q1 and q2-q3: y first, then x.
  const auto second = pair(
      q[0], q[1], q[2], q[3],
      [&](ImgVec2f v) -> Corners {
        if (v.y < 0) {
          if (v.x > 0 && v.x < w) return {tl, tr};
          if (v.x < 0) return {bl, tr};
          return {tl, br};
        }
        if (v.y > h) {
          if (v.x > 0 && v.x < w) return {br, bl};
          if (v.x < 0) return {br, tl};
          return {tr, bl};
        }
        return v.x < 0 ? Corners{bl, tl} : Corners{tr, br};
      },
      [&](int a) -> Corners {
        if (a == 0 || a == 180) return {tr, br};
        if (a < 90) return {tr, bl};
        if (a == 90) return {tl, tr};
        return {tl, br};
      });
  const auto meet = [](const Line& a, const Line& b) {
    ImgVec2f p;
    if (!ImgLineIntersectF(a.first, a.second, b.first, b.second, p, false)) p = a.first;
    return QvoPoint{int32_t(std::clamp(p.x, -1.0e6f, 1.0e6f)), int32_t(std::clamp(p.y, -1.0e6f, 1.0e6f))};
  };
  // One line of the first pair meets both of the second, then the other meets them in reverse
  // order. The corners thus go round the quad whichever line of a pair is named first, and only
  // direction and start remain to be settled.
  std::array<QvoPoint, 4> k{meet(first.first, second.first), meet(first.first, second.second),
                            meet(first.second, second.second), meet(first.second, second.first)};
  // Written back with the given quad's winding, starting at the new corner nearest its first corner.
  const auto winding = [](const std::array<QvoPoint, 4>& p) {
    // The sign of the cross product at corner 0 tells the direction of travel. The casts widen the
    // products to 64 bits, as clamped coordinates of a million would overflow 32.
    return int64_t(p[1].x - p[0].x) * (p[3].y - p[0].y) - int64_t(p[1].y - p[0].y) * (p[3].x - p[0].x) > 0;
  };
  // Swapping corners 1 and 3 reverses the direction and leaves corner 0 in place.
  if (winding(k) != winding(q)) std::swap(k[1], k[3]);
  size_t start = 0;
  for (size_t i = 1; i < 4; ++i)
    if (ImgPointDistSq(k[i], q[0]) < ImgPointDistSq(k[start], q[0])) start = i;
  for (size_t i = 0; i < 4; ++i) {
    quad[2 * i] = k[(start + i) % 4].x;
    quad[2 * i + 1] = k[(start + i) % 4].y;
  }
}

}  // namespace kestro::qvo
