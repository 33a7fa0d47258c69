// The frame of a QR symbol fitted from its finders, the corner sampler that reads the whole module grid through one
// projective map, and the format words read back from a sampled grid.
//
// Sampling rectangles are in fifths of a module: module column c spans 5c .. 5c + 4 and is sampled at 5c + 2, so
// (0, 0)-(5n - 1, 5n - 1) stands for the outer corners and (2, 2)-(5n - 3, 5n - 3) for the corner-module centres.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"
#include "decoders/qvo/matrix/qr/samplers.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/protocol.h"
#include "decoders/qvo/result/symbology_ids.h"
#include "decoders/symbology/qr/format.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

constexpr float kLeastSquareness = 0.5f;  // a corner angle of 60 or 120 degrees
constexpr int kMapTolerance = 2;
constexpr int kFifths = 5;
constexpr int kCentreFifth = 2;
// Modules 0 to 6 end at fifth 5 * 7 - 1 = 34, by the same count that gives 5n - 1 for the whole
// side.
constexpr int kStripFifths = 34;   // the seven modules of a strip along the finders
// Module 6 is sampled at 5 * 6 + 2 = 32. Counted back from the far side, 5n - 1 - 32 = 5(n - 7) +
// 2 is the centre of module n - 7.
constexpr int kAnchorFifths = 32;  // the centre of module 6

// A quarter turn with y pointing down: a step down the left side, (0, 1), becomes (-1, 0) and
// points out of the symbol. The order of the two points given to QvoStepVector therefore decides
// whether a trace runs outwards or inwards.
QvoPoint Perpendicular(QvoPoint d) { return {-d.y, d.x}; }

// The edge-trace branch: the four outer edges traced from the finders.
bool TraceFrame(QvoEngine& engine, QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  QvoQrFrame& frame = qr.frame;
  const int maxLength = 2 * qr.tlAxes.width;
  const auto trace = [&](QvoPoint d, QvoPoint from) { return QvoQrTraceEdge(qr, frames, d, from, maxLength, false); };
  const auto ends = [](const QvoQrTracedEdge& e) { return std::array<QvoPoint, 2>{e.end1, e.end2}; };
  frame.left = ends(trace(Perpendicular(QvoStepVector(qr.tl, qr.bl)), qr.tl));
  frame.top = ends(trace(Perpendicular(QvoStepVector(qr.tr, qr.tl)), qr.tl));
  // The far edges: a first trace gives the edge's direction, a second one across it the edge itself.
  const QvoQrTracedEdge rightFirst = trace(QvoStepVector(qr.tl, qr.tr), qr.tr);
  // The second trace is sent square to the line through the first trace's ends, so a far edge that
  // perspective has tilted is not approached along the finder axis. The bottom edge is handled the
  // same way.
  frame.right = ends(trace(Perpendicular(QvoStepVector(rightFirst.end1, rightFirst.end2)), qr.tr));
  const QvoQrTracedEdge bottomFirst = trace(QvoStepVector(qr.tl, qr.bl), qr.bl);
  frame.bottom = ends(trace(Perpendicular(QvoStepVector(bottomFirst.end1, bottomFirst.end2)), qr.bl));
  const auto cross = [](const std::array<QvoPoint, 2>& a, const std::array<QvoPoint, 2>& b) {
    return QvoLineIntersect(a[0], a[1], b[0], b[1]);
  };
  // The corner order is TL, TR, BR, BL. The rest of the file indexes by it, so BR is 2 and BL is
  // 3.
  frame.outer = {cross(frame.left, frame.top), cross(frame.right, frame.top), cross(frame.bottom, frame.right),
                 cross(frame.bottom, frame.left)};
  // Traced corners lie on the symbol's outer edge, not on module centres; with grid option 0 the
  // sampler moves them inwards or maps them to 0 .. 5n - 1.
  frame.sampling = frame.outer;
  // A refused store fails this branch, whereas ScanFrame drops the same result.
  return QvoQrStoreCorners(engine, qr, frame.outer);
}

// The edge-scan branch, in working-image coordinates: best-line scans along the finders' outer and inner edges.
struct ScanContext {
  const QvoLumaView& view;
  bool inverse;
};

// Without a fixed angle the 0 is a filler beside angleGiven = false. A one-sided shift searches
// after the seed along the line, so a scan can start on one edge and find the next. One polarity
// serves outer and inner edges because each line given below leaves the finder's ring for what
// lies beside it; swapping lineA and lineB would look for the opposite step.
QvoSegment Scan(const ScanContext& c, QvoPoint lineA, QvoPoint lineB, QvoPoint seed, int length,
                std::optional<int> fixedAngle, int angleRange, int shift, bool oneSidedShift,
                QvoRayMode rays = QvoRayMode::Centred) {
  QvoEdgeScan scan{.lineA = lineA,
                   .lineB = lineB,
                   .seed = seed,
                   .halfLength = length,
                   .angleGiven = fixedAngle.has_value(),
                   .angle = fixedAngle.value_or(0),
                   .angleRange = angleRange,
                   .shiftRange = uint8_t(std::clamp(shift, 0, 255)),
                   .side = oneSidedShift ? QvoScanSide::After : QvoScanSide::Both,
                   .rays = rays,
                   .polarity = c.inverse ? QvoEdgePolarity::Rising : QvoEdgePolarity::Falling};
  return QvoAngularEdgeScan(c.view, scan);
}

QvoPoint Middle(const QvoSegment& s) { return {(s.x0 + s.x1) >> 1, (s.y0 + s.y1) >> 1}; }
int AngleOf(const QvoSegment& s) { return ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0); }
QvoPoint Cross(const QvoSegment& a, const QvoSegment& b) {
  return QvoLineIntersect(a.Start(), a.End(), b.Start(), b.End());
}
// Averaging the outer and the inner corner of a finder's ring gives the centre of its corner
// module: (10, 10) and (14, 14) give (12, 12).
QvoPoint MidpointOfTwoIntersections(const QvoSegment& a, const QvoSegment& b, const QvoSegment& c,
                                    const QvoSegment& d) {
  const QvoPoint p = Cross(a, b), q = Cross(c, d);
  return {(p.x + q.x) >> 1, (p.y + q.y) >> 1};
}

// Steps across the light ring and the outer ring of a finder along d: the module estimate of that axis.
struct RingMeasure {
  int module = 0;
  int span = 0;
};
RingMeasure MeasureRings(const QvoImageFrames& frames, QvoPoint from, QvoPoint d) {
  const int limit = frames.maxRunLength;
  const QvoWalk core = QvoWalkUntilSet(frames, from, d, limit);
  const QvoWalk light = QvoWalkUntilClear(frames, core.end, d, limit);
  const QvoWalk ring = QvoWalkUntilSet(frames, light.end, d, limit);
  // The two rings span two modules in coordinates twice as fine as the working image, so a quarter
  // of the span is one module in working pixels: a span of 20 gives 5.
  const int span = light.steps + ring.steps + 2;
  return {span >> 2, span};
}

void ScanFrame(QvoEngine& engine, QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  const ScanContext c{frames.Working(), qr.finderPolarity == 255};
  // The scans run on the working image at half the scale of the finder points, so points are
  // halved here and the resulting corners doubled at the end.
  const QvoPoint a = qr.tl / 2, b = qr.tr / 2, cc = qr.bl / 2;
  const RingMeasure alongA = MeasureRings(frames, qr.tl, qr.stepA);
  const RingMeasure alongB = MeasureRings(frames, qr.tl, qr.stepB);
  const int m1 = alongA.module, m2 = alongB.module, s1 = alongA.span;
  const int dAB = int(ImgIntSqrt(QvoDistanceSquared(a.x, a.y, b.x, b.y)));
  const int dAC = int(ImgIntSqrt(QvoDistanceSquared(a.x, a.y, cc.x, cc.y)));
  const QvoPoint up = QvoStepVector(cc, a), left = QvoStepVector(b, a), down = QvoStepVector(a, cc),
                 right = QvoStepVector(a, b);
  const auto at = [](QvoPoint p, QvoPoint d, int k) { return p + QvoStep(d, k); };
  // The floor of 4 pixels keeps a usable search range when a module is only a few pixels wide.
  const int r1 = std::max(m1, 4), r2 = std::max(m2, 4);
  constexpr int kWide = 10, kNarrow = 5;

  // The outer edge lies 3.5 modules from the finder centre. Seeding at 3 modules starts inside the
  // dark ring, half a module short of the edge and within the shift range.
  const QvoSegment t1 = Scan(c, cc, a, at(a, up, 3 * m2), 4 * m1, {}, kWide, r2, false);
  // The line is reversed and starts on the outer edge just found, so going inwards the next step
  // of the same polarity is the ring's inner edge. It depends on t1, as each inner scan seeded by
  // a Middle depends on the scan before it.
  const QvoSegment innerTopTl = Scan(c, a, cc, Middle(t1), 3 * m1, {}, kWide, r2, true);
  const QvoSegment t3 = Scan(c, cc, a, at(b, up, 3 * m2), 4 * m1, {}, kWide, r2, false);
  const QvoSegment innerTopTr = Scan(c, a, cc, Middle(t3), 3 * m1, {}, kWide, r2, true);
  // The whole edge is refined from the two finder pieces: the seed is halfway between them, the
  // angle is that of the line joining them, and the length reaches past both finders. With the
  // direction known, the narrow angle range is enough.
  const QvoSegment top =
      Scan(c, cc, a, (Middle(t1) + Middle(t3)) / 2, 3 * m1 + dAB / 2,
           ImgLineAngleDeg(Middle(t3).y - Middle(t1).y, Middle(t3).x - Middle(t1).x), kNarrow, r2, false);
  const QvoSegment l1 = Scan(c, b, a, at(a, left, 3 * m1), 4 * m2, {}, kWide, r1, false);
  // The span is about four modules' worth of working pixels, so an eighth of it adds half a module
  // of reach: m1 = 8 and s1 = 32 give 12.
  const QvoSegment innerLeftTl = Scan(c, a, b, Middle(l1), 3 * m2, {}, kWide, std::max(m1 + s1 / 8, 4), true);
  const QvoSegment l3 = Scan(c, b, a, at(cc, left, 3 * m1), 4 * m2, {}, kWide, r1, false);
  const QvoSegment innerLeftBl = Scan(c, a, b, Middle(l3), 3 * m2, {}, kWide, r1, true);
  const QvoSegment leftEdge =
      Scan(c, b, a, (Middle(l1) + Middle(l3)) / 2, 3 * m2 + dAC / 2,
           ImgLineAngleDeg(Middle(l3).y - Middle(l1).y, Middle(l3).x - Middle(l1).x), kNarrow, r1, false);
  const QvoSegment s11 = Scan(c, a, cc, at(cc, down, 3 * m2), 4 * m1, {}, kWide, std::max(m2 + s1 / 8, 4), false);
  const QvoSegment innerBottomBl = Scan(c, cc, a, at(cc, down, 3 * m2), 3 * m1, {}, kWide, r2, true);
  // Returns the end that lies back against the axis: when the segment runs along the axis that is
  // its start, otherwise its end. For the bottom edge and a rightward axis this is the left end.
  // The products are taken in 64 bits so that they cannot overflow.
  const auto endTowards = [](const QvoSegment& s, QvoPoint axis) {
    const int64_t dot = int64_t{s.x1 - s.x0} * axis.x + int64_t{s.y1 - s.y0} * axis.y;
    return dot < 1 ? s.End() : s.Start();
  };
  // Both far edges are scanned from their outer end towards the bottom-right corner.
  const QvoSegment s13 = Scan(c, a, cc, endTowards(s11, b - a), 2 * (3 * m1 + dAB / 2), AngleOf(s11), kWide, r2, false,
                              QvoQrRaysAlong(a, cc, b - a));
  const QvoSegment bottom = Scan(c, a, cc, Middle(s13), 3 * m1 + dAB / 2, AngleOf(s13), kNarrow, r2, false);
  const QvoSegment s15 = Scan(c, a, b, at(b, right, 3 * m1), 4 * m2, {}, kNarrow, r1, false);
  const QvoSegment innerRightTr = Scan(c, b, a, at(b, right, 3 * m1), 3 * m2, {}, kNarrow, r1, true);
  const QvoSegment s17 = Scan(c, a, b, endTowards(s15, cc - a), 2 * (3 * m2 + dAC / 2), AngleOf(s15), kWide, r1, false,
                              QvoQrRaysAlong(a, b, cc - a));
  const QvoSegment rightEdge =
      Scan(c, a, b, Middle(s17), 3 * m2 + dAC / 2, AngleOf(s17), kNarrow, (m1 + 1) >> 1, false);

  QvoQrFrame& frame = qr.frame;
  frame.outer = {Cross(top, leftEdge) * 2, Cross(top, rightEdge) * 2, Cross(bottom, rightEdge) * 2,
                 Cross(bottom, leftEdge) * 2};
  QvoQrStoreCorners(engine, qr, frame.outer);  // the corners are only reported
  const int h1 = (m1 + 1) >> 1, h2 = (m2 + 1) >> 1;
  // BR has no finder and so no inner edges to intersect. Its module centre is taken half a module
  // back along both axes, with step vectors in 2048ths and 1024 added for rounding: h1 = 3 along
  // (2048, 0) moves it 3 pixels.
  const QvoPoint brCentre = Cross(bottom, rightEdge) -
                            QvoPoint{(h1 * right.x + 1024) >> 11, (h1 * right.y + 1024) >> 11} -
                            QvoPoint{(h2 * down.x + 1024) >> 11, (h2 * down.y + 1024) >> 11};
  // These are corner-module centres, which the sampler pairs with (2, 2)-(5n - 3, 5n - 3) when the
  // grid option is not 0. Passing outer corners there would shift the grid by up to half a module.
  frame.sampling = {MidpointOfTwoIntersections(top, leftEdge, innerTopTl, innerLeftTl) * 2,
                    MidpointOfTwoIntersections(top, rightEdge, innerTopTr, innerRightTr) * 2, brCentre * 2,
                    MidpointOfTwoIntersections(bottom, leftEdge, innerBottomBl, innerLeftBl) * 2};
}

}  // namespace

// A capture rule takes an area beside a QR Code symbol: the frame is then fitted by scans, whose corners follow the
// symbol's outer edges, where the area is placed.
bool QvoQrRegionModeSet(const QvoEngine& engine) {
  namespace store = capture_rule_store;
  constexpr uint8_t kBesideSymbol = 1;
  const auto rules = SetupStore(engine.protocol, store::kGroup);
  // The size test admits complete rules only, so a store that is short or empty ends the search
  // without a read past its end.
  for (uint32_t i = 0; i < store::kRuleCount && (i + 1) * store::kRuleBytes <= rules.size(); ++i) {
    const auto rule = rules.subspan(i * store::kRuleBytes, store::kRuleBytes);
    if (rule[store::kMode] == kBesideSymbol && rule[store::kSymbology] == qvo_id::kQrCode) return true;
  }
  return false;
}

bool QvoQrFitSymbolFrame(QvoEngine& engine, QvoQrContext& qr, uint32_t gridOption) {
  if (gridOption == 0 && !QvoQrRegionModeSet(engine)) {
    if (!TraceFrame(engine, qr)) return false;
  } else {
    ScanFrame(engine, qr);
  }
  const auto& o = qr.frame.outer;
  // The pose estimate takes its points as TL, TR, BL, BR, hence index 3 before 2.
  const QvoSymbolPose pose = QvoEstimateSymbolPose(engine, o[0], o[1], o[3], o[2]);
  return pose.squareness >= kLeastSquareness;
}

// Moves TL, TR and BL to the centres of their finders' outer corner modules and BR half a module inwards.
std::optional<std::array<QvoPoint, 4>> QvoQrCornersToModuleCentres(const QvoQrContext& qr, const QvoImageFrames& frames,
                                                                   std::array<QvoPoint, 4> corners) {
  const int m = qr.moduleSize;
  const int limit = 4 * m;
  const std::array<std::pair<size_t, QvoPoint>, 3> finders{{{0, qr.tl}, {1, qr.tr}, {3, qr.bl}}};
  // After the loop these keep the values of the last finder, BL, and the BR step below uses them.
  // Reordering the list changes which finder sets that step.
  int a = 0, b = 0;
  for (const auto& [index, centre] : finders) {
    const QvoPoint u = QvoStepVector(centre, corners[index]);
    const QvoWalk core = QvoWalkUntilSet(frames, centre, u, limit);
    const QvoWalk light = QvoWalkUntilClear(frames, core.end, u, limit);
    const QvoWalk ring = QvoWalkUntilSet(frames, light.end, u, limit);
    a = light.steps;
    b = ring.steps;
    // Along the diagonal the light ring and the outer ring are each a module across: an outer ring twice as wide as
    // the light one ran on into something dark beyond the symbol.
    if (std::abs(((a + b) >> 1) - m) >= m >> 1 || b >= 2 * a) return std::nullopt;
    corners[index] = {(light.end.x + ring.end.x) >> 1, (light.end.y + ring.end.y) >> 1};
  }
  // The step runs from BR towards the TL finder. a + b is two modules and the vector is in
  // 2048ths, so a shift of 13 leaves a quarter of the sum, half a module: a + b = 20 moves BR by
  // 5.
  const QvoPoint v = QvoStepVector(corners[2], qr.tl);
  corners[2] += QvoPoint{int((int64_t{v.x} * (a + b)) >> 13), int((int64_t{v.y} * (a + b)) >> 13)};
  return corners;
}

bool QvoQrSampleByCorners(QvoEngine& engine, QvoQrContext& qr, std::array<QvoPoint, 4> corners, uint8_t stripMode,
                          uint32_t gridOption) {
  const QvoImageFrames& frames = engine.image;
  // All four corners must lie in the image before anything is cleared, so a refusal here leaves
  // the previous grid as it was.
  if (!std::all_of(corners.begin(), corners.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); }))
    return false;
  const int n = qr.size;
  const int full = kFifths * n - 1;
  std::array<int, 4> rect{0, 0, full, full};
  // In strip mode the corners bound only the seven modules along the two finders, so the rectangle
  // is cut to that strip; the map then extrapolates over the rest of the grid.
  if (stripMode == 1 && qr.twoFinderLayout == 1) {
    rect = {0, 0, full, kStripFifths};
  } else if (stripMode == 1 && qr.twoFinderLayout == 2) {
    rect = {0, 0, kStripFifths, full};
  } else if (std::any_of(qr.oneFinderWords.begin(), qr.oneFinderWords.end(), [](int32_t w) { return w != 0; })) {
    rect = {kAnchorFifths, kAnchorFifths, full - kAnchorFifths, full - kAnchorFifths};
  } else if (gridOption == 0) {
    // If the rings do not measure up, corners and rectangle both stay on the outer edge. The two
    // must change together, as each rectangle fits one meaning of the corners.
    if (const auto centres = QvoQrCornersToModuleCentres(qr, frames, corners)) {
      corners = *centres;
      rect = {kCentreFifth, kCentreFifth, full - kCentreFifth, full - kCentreFifth};
    }
  } else {
    rect = {kCentreFifth, kCentreFifth, full - kCentreFifth, full - kCentreFifth};
  }
  const std::array<int32_t, 8> quad{corners[0].x, corners[0].y, corners[1].x, corners[1].y,
                                    corners[2].x, corners[2].y, corners[3].x, corners[3].y};
  ImgProjective map;
  if (ImgRectToQuad(rect[0], rect[1], rect[2], rect[3], quad, map, kMapTolerance) == -1) return false;
  // Clearing comes first because the loop does not write every module: those skipped, or falling
  // outside the image, keep the cleared value.
  qr.functionMask.Clear();
  engine.work.grid.Clear();
  for (int r = 0; r < n; ++r) {
    for (int col = 0; col < n; ++col) {
      // Finders, their separators and the timing lines in row and column 6 are skipped, since they
      // carry no data. The stretches between finders are read: for n = 21, columns 8 to 12 in rows
      // 0 to 5, which include format modules in column 8.
      const bool finderArea = r <= 6 || col <= 6;
      const bool betweenFinders = (r <= 5 && col >= 8 && col <= n - 9) || (col <= 5 && r >= 8 && r <= n - 9);
      if (finderArea && !betweenFinders) continue;
      const int s = kFifths * col + kCentreFifth, t = kFifths * r + kCentreFifth;
      // A zero denominator has no image point, so the module is left cleared. Otherwise half the
      // denominator is added before the division to round to the nearest pixel.
      const int64_t w = map.W(s, t);
      if (w == 0) continue;
      const int x = int(ImgDiv64(map.X(s, t) + (w >> 1), w));
      const int y = int(ImgDiv64(map.Y(s, t) + (w >> 1), w));
      const int sample = QvoBinaryPixel(frames, y, x);
      if (sample != kQvoOutside) QvoGridSet(engine.work.grid, r, col, sample);
    }
  }
  return true;
}

QvoQrFormatWords QvoQrReadFormatWords(const QvoModuleGrid& grid, int size) {
  const auto dark = [&](int row, int col, int bit) {
    return QvoGridGet(grid, row, col) == 0 ? uint16_t(1u << bit) : uint16_t(0);
  };
  QvoQrFormatWords words;
  // Row 6 is passed over because the timing line crosses there, so bit 6 comes from row 7. For
  // size 21 the second loop maps rows 14 to 20 to bits 8 to 14.
  for (int i = 0; i <= 5; ++i) words.column |= dark(i, 8, i);
  words.column |= dark(7, 8, 6);
  words.column |= dark(8, 8, 7);
  for (int i = 0; i < 7; ++i) words.column |= dark(size - 7 + i, 8, 8 + i);
  for (int i = 0; i < 7; ++i) words.row |= dark(8, size - 1 - i, i);
  words.row |= dark(8, 8, 7);
  words.row |= dark(8, 7, 8);
  // This runs from column 5 down to column 0, giving bits 9 to 14; column 6 belongs to the timing
  // line.
  for (int i = 0; i <= 5; ++i) words.row |= dark(8, 5 - i, 9 + i);
  return words;
}

bool QvoQrFormatFromWords(QvoQrContext& qr, QvoQrFormatWords words) {
  // With two finders the word lying beside both of them is used whole. Otherwise bits 0 to 7 come
  // from the row and bits 8 to 14 from the column, which avoids most of the modules around the TL
  // finder.
  uint16_t w = qr.twoFinderLayout == 1   ? words.row
               : qr.twoFinderLayout == 2 ? words.column
                                         : uint16_t((words.row & 0xFF) | (words.column & 0x7F00));
  uint16_t model1 = uint16_t(w ^ iso::kModel1FormatMask);
  uint16_t model2 = uint16_t(w ^ iso::kModel2FormatMask);
  // Model 1 is tried first and wins if both words pass. When neither passes, model, level and mask
  // keep their earlier values.
  if (QvoQrFormatBch(model1)) {
    qr.model = 1;
    w = model1;
  } else if (QvoQrFormatBch(model2)) {
    qr.model = 2;
    w = model2;
  } else {
    return false;
  }
  // The level is in bits 13 and 14 and the mask in bits 10 to 12: 0x5400 gives level code 2 and
  // mask 5.
  qr.level = QvoQrLevelCode((w >> 13) & 3);
  qr.mask = uint8_t((w >> 10) & 7);
  return true;
}

bool QvoQrStoreCorners(QvoEngine& engine, const QvoQrContext& qr, std::array<QvoPoint, 4> corners) {
  const QvoImageFrames& frames = engine.image;
  QvoSymbolResult& result = engine.result;
  // Once the result is marked as a structured-append part, corners outside the image are accepted
  // and clamped at the end instead of refusing the symbol.
  const bool appendPart = result.structuredAppendFlags != 0;
  if (!appendPart &&
      !std::all_of(corners.begin(), corners.end(), [&](QvoPoint p) { return QvoPointInImage(frames, p); }))
    return false;
  for (QvoPoint& p : corners) {
    switch (frames.scaleMode) {
      case QvoScaleMode::Copy:
        p = p / 2 + frames.cropOffset;
        break;
      case QvoScaleMode::Enlarged:
        p = QvoPoint{p.x / std::max<int>(frames.scaleFactor, 1), p.y / std::max<int>(frames.scaleFactor, 1)} +
            frames.cropOffset;
        break;
      case QvoScaleMode::Reduced:
        // Multiplying before dividing keeps the fraction: a factor of 6 takes 101 to 151, where
        // dividing first would give 150.
        p = QvoPoint{frames.scaleFactor * p.x / 4, frames.scaleFactor * p.y / 4} + frames.cropOffset;
        break;
    }
  }
  if (qr.strategy != QvoQrStrategy::ThreeFinders) {
    const auto distance = [](QvoPoint a, QvoPoint b) {
      return int(ImgIntSqrt(QvoDistanceSquared(a.x, a.y, b.x, b.y)));
    };
    const auto scaled = [&](QvoPoint from, QvoPoint to) { return from + (to - from) * qr.size / 7; };
    // Corners whose short side is under half the long one bound just the seven-module strip, so
    // that side is stretched by size / 7. For size 21, a strip 70 deep and 210 wide becomes 210
    // deep.
    if (qr.twoFinderLayout == 1 && distance(corners[1], corners[2]) < distance(corners[0], corners[1]) / 2) {
      corners[3] = scaled(corners[0], corners[3]);
      corners[2] = scaled(corners[1], corners[2]);
    } else if (qr.twoFinderLayout == 2 && distance(corners[0], corners[1]) < distance(corners[0], corners[3]) / 2) {
      corners[1] = scaled(corners[0], corners[1]);
      corners[2] = scaled(corners[3], corners[2]);
    }
  }
  const int width = frames.fullWidth, height = frames.fullHeight;
  const bool inside =
      std::all_of(corners.begin(), corners.end(), [&](QvoPoint p) { return QvoInBounds(p.x, p.y, width, height); });
  if (!inside && !appendPart) return false;
  result.geometry.lead = qr.size;
  for (size_t i = 0; i < 4; ++i) {
    // Clamping makes the narrowing to 16 bits free of negative values, and the inner max keeps the
    // upper bound from falling below 0 for an empty image.
    const QvoPoint p{std::clamp(corners[i].x, 0, std::max(width - 1, 0)),
                     std::clamp(corners[i].y, 0, std::max(height - 1, 0))};
    result.geometry.corners[i] = {uint16_t(p.x), uint16_t(p.y)};
  }
  return true;
}

}  // namespace kestro::qvo
