// Sampling without a projective map, from the finder geometry alone: the six module rows above the row timing
// pattern and the six columns left of the column timing pattern are read along the timing patterns' own transitions,
// and the square beyond them by bilinear stepping between four anchors. For version 1 and Model 1 symbols, and the
// bands and cells of the alignment sampler.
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
#include "decoders/symbology/qr/structure.h"

namespace kestro::qvo {

namespace iso = ::kestro::qr;  // what ISO/IEC 18004 fixes

namespace {

// Checked before the inner square is sampled, so a skewed set of four anchors is rejected without
// its modules being written to the grid.
constexpr float kLeastSquareness = 0.5f;
// Rows or columns 0 to 5. The timing line at index 6 is the base the band is measured from and is
// not sampled with it.
constexpr int kBandModules = 6;

int64_t Dominant(QvoPoint a, QvoPoint b) { return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)); }

bool Light(uint8_t sample) { return sample != 0; }

}  // namespace

// Follows one timing line from transition to transition and, at each module, steps outwards six
// times to read the band beside it. It also stores the module size in qr.moduleRight or
// qr.moduleDown, which the far-edge tracing and the corner test read later, so both bands must run
// before them.
void QvoQrSampleBand(QvoEngine& engine, QvoQrContext& qr, const QvoQrBand& band) {
  const QvoImageFrames& frames = engine.image;
  const bool top = band.side == QvoQrBand::Side::Top;
  const int n = qr.size;
  // An open start adds two modules to the count. From 8 to 13 that gives 7, and a span of 70
  // pixels then gives a size of 10240, which is 10 pixels with ten fractional bits. A count of
  // zero gives size zero instead of a division by zero.
  const int modules = std::abs(band.to - band.from + (band.startIsCentre ? 0 : 2));
  const int span = int(Dominant(band.start, band.end));
  int32_t& size = top ? qr.moduleRight : qr.moduleDown;
  size = modules == 0 ? 0 : (span * 1024 + modules / 2) / modules;
  std::vector<uint8_t> line(size_t(std::max<int>(frames.maxRunLength, 1)));
  const int count = QvoSampleLine(frames, band.start, band.end, line);
  if (count < 2) return;
  const QvoPoint d = qr.model == 2 ? QvoStepVector(band.start, band.end) : band.step;

  // The first light-to-dark change: the first timing module after the separator.
  int pos = 0;
  // Two light samples followed by two dark ones are required, so a single noisy sample does not
  // pass for the first timing module. The loop bounds keep i - 2 and i + 1 inside the samples.
  // Without a match pos stays at the last sample, and the top band then ends before reading
  // anything.
  if (!band.startIsCentre) {
    pos = count - 1;
    for (int i = 2; i < count - 1; ++i) {
      if (Light(line[size_t(i - 2)]) && Light(line[size_t(i - 1)]) && !Light(line[size_t(i)]) &&
          !Light(line[size_t(i + 1)])) {
        pos = i;
        break;
      }
    }
  }
  // One module across the band, from the finders' module centres on each side of the band.
  const QvoQrFinderAxes& near = qr.tlAxes;
  // The finders at both ends of the band are measured separately because perspective can make a
  // module across the band longer at one end than at the other.
  const QvoQrFinderAxes& far = top ? qr.trAxes : qr.blAxes;
  const QvoQrAxisPoints& nearPoints = top ? near.down : near.right;
  const QvoQrAxisPoints& farPoints = top ? far.down : far.right;
  // Point 0 minus point 6 aims away from the timing line towards the symbol's edge. Six modules
  // lie between them, so 60 pixels become 20480, or 10 pixels per module in units of 1/2048.
  const QvoPoint crossNear{int((int64_t{nearPoints[0].x - nearPoints[6].x} * 2048) / 6),
                           int((int64_t{nearPoints[0].y - nearPoints[6].y} * 2048) / 6)};
  const QvoPoint crossFar{int((int64_t{farPoints[0].x - farPoints[6].x} * 2048) / 6),
                          int((int64_t{farPoints[0].y - farPoints[6].y} * 2048) / 6)};

  // An ascending band leaves out band.to, while a descending one includes it. From 8 to 13 the
  // modules read are 8 to 12.
  const int step = band.from <= band.to ? 1 : -1;
  const int last = band.from <= band.to ? band.to - 1 : band.to;
  const int module = size >> 10, half = size >> 11;
  uint8_t colour = line[size_t(std::clamp(pos, 0, count - 1))];
  for (int c = band.from;; c += step) {
    // The top band stops once its samples run out, and columns it has not reached keep what the
    // grid held. The left band carries on by whole modules.
    if (top && (pos < 0 || pos > count - 2)) break;
    // Every index stays within the samples: beyond them the position advances a module at a time.
    if (pos < count - 1) colour = line[size_t(pos)];
    int newPos = -1;
    // The next transition is looked for between about half and one and a half modules ahead. With
    // 10-pixel modules that is pos + 6 to pos + 15, so neither noise near the last edge nor the
    // edge after next is taken.
    const int searchFrom = top ? pos + ((size + 1024) >> 11) + 1 : pos + half + 1;
    const int searchTo = top ? pos + module + half : pos + module + half;
    for (int i = searchFrom; i <= searchTo && i < count - 1; ++i) {
      // A change counts when two neighbouring samples agree on it. The top band looks ahead and
      // reports the first sample of the new colour; the left band looks back and reports the
      // second. The limit i < count - 1 keeps the look-ahead in range.
      const bool changed = top ? line[size_t(i)] != colour && line[size_t(i + 1)] == line[size_t(i)]
                               : line[size_t(i)] != colour && line[size_t(i - 1)] == line[size_t(i)];
      if (changed) {
        newPos = i;
        break;
      }
    }
    // A missed transition costs one nominal module. The search starts afresh from there, so a
    // later transition can pull the position back into step.
    if (newPos < 0) newPos = top ? pos + ((size + 512) >> 10) : pos + module;
    // Blends the two cross steps by column or row. At index 3, a finder's middle, the near step
    // has full weight; at n - 4 the far one has. For n = 21, index 10 weighs both 7/14.
    const int denominator = std::max(n - 7, 1);
    const QvoPoint cross{int((int64_t{crossNear.x} * (n - 4 - c) + int64_t{crossFar.x} * (c - 3)) / denominator),
                         int((int64_t{crossNear.y} * (n - 4 - c) + int64_t{crossFar.y} * (c - 3)) / denominator)};
    QvoPoint base{band.start.x * 2048, band.start.y * 2048};
    // A module's centre lies halfway between its two transitions: with pos 10, newPos 20 and a
    // step of 2048 per pixel, the offset is 30720, or 15 pixels. A band that starts on a module
    // centre has its first module at band.start itself.
    if (!(c == band.from && band.startIsCentre)) {
      const int64_t travelled = pos + newPos;
      base += top ? QvoPoint{int((d.x * travelled + 1) >> 1), int((d.y * travelled + 1) >> 1)}
                  : QvoPoint{int((d.x * travelled) >> 1), int((d.y * travelled) >> 1)};
    }
    // k = 1 is the module next to the timing line and goes to index 5; k = 6 is the outermost and
    // goes to index 0.
    for (int k = 1; k <= kBandModules; ++k) {
      const QvoPoint at{(base.x + k * cross.x + 1024) >> 11, (base.y + k * cross.y + 1024) >> 11};
      if (top) {
        QvoGridSampleModule(engine.work.grid, frames, kBandModules - k, c, at.x, at.y);
      } else {
        QvoGridSampleModule(engine.work.grid, frames, c, kBandModules - k, at.x, at.y);
      }
    }
    pos = newPos;
    if (c == last) break;
  }
}

// Bilinear stepping with the quad in the order top-left, top-right, bottom-left, bottom-right,
// unlike the circular order of the lattice cells. The sums stay in units of 1/2048 pixel until the
// final rounding, so errors do not build up over many modules. An empty block returns early, which
// also avoids dividing by zero.
void QvoQrSampleQuadBlock(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, const QvoQrBlock& block) {
  if (block.rows == 0 || block.columns == 0) return;
  const auto scaled = [](int extent, int count) { return int((int64_t{extent + 1} * 2048 + count / 2) / count); };
  const QvoPoint rowStart{scaled(quad[2].x - quad[0].x, block.rows), scaled(quad[2].y - quad[0].y, block.rows)};
  const QvoPoint rowEnd{scaled(quad[3].x - quad[1].x, block.rows), scaled(quad[3].y - quad[1].y, block.rows)};
  const QvoPoint column{scaled(quad[1].x - quad[0].x, block.columns), scaled(quad[1].y - quad[0].y, block.columns)};
  // The row step changes linearly from the left side to the right one. After all columns it equals
  // rowEnd, which lets opposite sides of the quad differ in length and direction.
  const QvoPoint rowChange{(rowEnd.x - rowStart.x + block.columns / 2) / block.columns,
                           (rowEnd.y - rowStart.y + block.columns / 2) / block.columns};
  // Both counters start at 1 because the quad's first corner stands on the module (row, column).
  // That row and that column are left unsampled.
  for (int j = 1; j <= block.lastColumn - block.column; ++j) {
    for (int i = 1; i <= block.lastRow - block.row; ++i) {
      const int64_t x = int64_t{quad[0].x} * 2048 + int64_t{j} * column.x + int64_t{i} * (rowStart.x + j * rowChange.x);
      const int64_t y = int64_t{quad[0].y} * 2048 + int64_t{j} * column.y + int64_t{i} * (rowStart.y + j * rowChange.y);
      QvoGridSampleModule(engine.work.grid, engine.image, block.row + i, block.column + j, int((x + 1024) >> 11),
                          int((y + 1024) >> 11));
    }
  }
}

namespace {

// A dark spot about a module wide and high: the bottom-right corner module rather than a large dark area.
bool IsSmallDarkBlob(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint p) {
  const auto dark = [&](int x, int y) { return QvoBinaryPixel(frames, y, x) == kQvoDark; };
  if (!dark(p.x, p.y)) return false;
  // Bounds the four runs, so a large dark area cannot make the walk long.
  const int limit = qr.distanceAB / 2;
  const auto run = [&](int dx, int dy) {
    int k = 1;
    while (k <= limit && dark(p.x + k * dx, p.y + k * dy)) ++k;
    return k - 1;
  };
  // The runs leave out the starting pixel, so a spot 10 pixels wide measures 9.
  const int w = run(1, 0) + run(-1, 0), h = run(0, 1) + run(0, -1);
  const int most = (qr.moduleRight + qr.moduleDown) >> 10;
  // Integer division accepts proportions below two to one: 9 by 5 passes, 10 by 5 does not. The
  // zero tests come first because they guard the divisions. The size limit is the sum of both
  // module sizes, about two modules.
  return w != 0 && h != 0 && w / h <= 1 && h / w <= 1 && w <= most && h <= most;
}

QvoPoint Halved(QvoPoint p) { return {p.x / 2, p.y / 2}; }

// The bottom and right edges of a three-finder symbol by best-line scans beyond the outer finders.
std::optional<std::array<QvoSegment, 2>> ScanFarEdges(QvoEngine& engine, const QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  const int m = qr.moduleSize;
  const int hm = (m + 1) >> 1;
  const QvoPoint a = Halved(qr.tl), b = Halved(qr.tr), c = Halved(qr.bl);
  const int dAB = int(ImgIntSqrt(QvoDistanceSquared(a.x, a.y, b.x, b.y)));
  const int dAC = int(ImgIntSqrt(QvoDistanceSquared(a.x, a.y, c.x, c.y)));
  const QvoPoint vA = QvoStepVector(qr.tl, qr.tr), vB = QvoStepVector(qr.tl, qr.bl);
  // Starts at a finder's centre, crosses the dark core and the light ring, and adds one module for
  // the outer ring. The result lies close to the finder's outer edge.
  const auto beyond = [&](QvoPoint from, QvoPoint v, int limit) {
    const QvoWalk ring = QvoWalkUntilSet(frames, from, v, limit);
    const QvoWalk out = QvoWalkUntilClear(frames, ring.end, v, limit);
    return Halved(out.end + QvoStep(v, m));
  };
  const QvoPoint p1 = beyond(qr.bl, vB, qr.tlAxes.width), p2 = beyond(qr.tr, vA, qr.trAxes.width);
  const QvoLumaView view = frames.Working();
  const QvoEdgePolarity polarity = qr.finderPolarity == 255 ? QvoEdgePolarity::Rising : QvoEdgePolarity::Falling;
  const auto scan = [&](QvoPoint lineB, QvoPoint seed, int length, std::optional<int> angle, int range, int shift,
                        std::optional<QvoPoint> along) {
    return QvoAngularEdgeScan(view, {.lineA = a,
                                     .lineB = lineB,
                                     .seed = seed,
                                     .halfLength = length,
                                     .angleGiven = angle.has_value(),
                                     .angle = angle.value_or(0),
                                     .angleRange = range,
                                     .shiftRange = uint8_t(std::clamp(shift, 0, 255)),
                                     .side = QvoScanSide::Both,
                                     .rays = along ? QvoQrRaysAlong(a, lineB, *along) : QvoRayMode::Centred,
                                     .polarity = polarity});
  };
  const auto angleOf = [](const QvoSegment& s) { return ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0); };
  // A scan may return its segment in either direction. The sign of the dot product picks the end
  // that comes first along the axis, so the long scan starts at the outer end.
  const auto endAlong = [](const QvoSegment& s, QvoPoint axis) {
    return int64_t{s.x1 - s.x0} * axis.x + int64_t{s.y1 - s.y0} * axis.y > 0 ? s.Start() : s.End();
  };
  // Both far edges are scanned from their outer end towards the bottom-right corner.
  const QvoSegment s1 = scan(p1, p1, 4 * hm, {}, 5, 1, {});
  const QvoSegment bottom =
      scan(p1, endAlong(s1, b - a), 2 * (dAB / 2 + 3 * hm), angleOf(s1), 2, std::max((m + 1) >> 3, 1), b - a);
  const QvoSegment s3 = scan(p2, p2, 4 * hm, {}, 5, 1, {});
  const QvoSegment right = scan(p2, endAlong(s3, p1 - a), 2 * (dAC / 2 + 3 * hm), angleOf(s3), 5, 2, c - a);
  const auto doubled = [](QvoSegment s) { return QvoSegment{2 * s.x0, 2 * s.y0, 2 * s.x1, 2 * s.y1}; };
  return std::array<QvoSegment, 2>{doubled(bottom), doubled(right)};
}

// Traces an edge twice, the second time from the middle of the first trace, with the start on the edge.
QvoSegment TraceTwice(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint d, QvoPoint from, int maxLength,
                      bool firstOnEdge) {
  qr.traceMode = firstOnEdge ? 1 : 0;
  const QvoQrTracedEdge first = QvoQrTraceEdge(qr, frames, d, from, maxLength, false);
  qr.traceMode = 1;
  const QvoPoint middle{(first.end1.x + first.end2.x) >> 1, (first.end1.y + first.end2.y) >> 1};
  const QvoQrTracedEdge second = QvoQrTraceEdge(qr, frames, d, middle, maxLength, false);
  return {second.end1.x, second.end1.y, second.end2.x, second.end2.y};
}

// The bottom and right edges when fewer finders were seen, traced from where the missing ones should lie.
std::optional<std::array<QvoSegment, 2>> TraceFarEdges(QvoEngine& engine, QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  const int n = qr.size;
  const QvoPoint vA = QvoStepVector(qr.tl, qr.tr), vB = QvoStepVector(qr.tl, qr.bl);
  const int limit = frames.maxRunLength;
  const auto back = [&](QvoPoint p, QvoPoint d) { return QvoWalkUntilClear(frames, p, -d, limit).end; };
  const auto modules = [](QvoPoint d, int count) { return QvoStep(d, count); };
  std::optional<std::array<QvoSegment, 2>> edges;
  if (qr.strategy == QvoQrStrategy::TwoFinders && qr.twoFinderLayout == 1) {
    const QvoSegment right = TraceTwice(qr, frames, vA, qr.tr, 3 * qr.tlAxes.width, false);
    // One module below the finder's last row and half the symbol's width along it: with 10-pixel
    // modules and n = 21 the shift is 5 * 21 = 105 pixels.
    const QvoPoint p =
        qr.blAxes.down[6] + modules(qr.stepB, qr.moduleDown >> 10) + modules(qr.stepA, (qr.moduleRight >> 11) * n);
    const QvoSegment bottom = TraceTwice(qr, frames, vB, back(p, qr.stepB), 3 * qr.tlAxes.width, true);
    edges = {bottom, right};
  } else if (qr.strategy == QvoQrStrategy::TwoFinders && qr.twoFinderLayout == 2) {
    const QvoPoint p =
        qr.trAxes.right[6] + modules(qr.stepA, qr.moduleRight >> 10) + modules(qr.stepB, (qr.moduleDown >> 11) * n);
    const QvoSegment right = TraceTwice(qr, frames, vA, back(p, qr.stepA), 3 * qr.tlAxes.width, true);
    const QvoSegment bottom = TraceTwice(qr, frames, vB, qr.bl, 3 * qr.tlAxes.width, false);
    edges = {bottom, right};
  } else if (qr.strategy == QvoQrStrategy::OneFinder) {
    // Seven modules out from the inner corner's module n - 7 is module n, the first one outside
    // the symbol. Going across by half of n - 7 puts the start near the middle of the edge.
    const int across = (n - 7) >> 1;
    const QvoPoint pr =
        qr.trInner + modules(qr.stepA, 7 * (qr.moduleRight >> 10)) + modules(qr.stepB, across * (qr.moduleDown >> 10));
    const QvoPoint pb =
        qr.blInner + modules(qr.stepB, 7 * (qr.moduleDown >> 10)) + modules(qr.stepA, across * (qr.moduleRight >> 10));
    const QvoSegment right = TraceTwice(qr, frames, qr.stepA, back(pr, qr.stepA), 2 * qr.tlAxes.width, true);
    const QvoSegment bottom = TraceTwice(qr, frames, qr.stepB, back(pb, qr.stepB), 2 * qr.tlAxes.width, true);
    edges = {bottom, right};
  }
  qr.traceMode = 0;
  return edges;
}

// A finder's module centre re-centred in its run along both axes; the ends of the second pair of walks.
struct Recentred {
  QvoPoint point;
  QvoPoint end1, end2;
};
// Moves the point by half the difference of opposite runs: 7 steps one way and 3 the other shift
// it by 2. The second pair of walks starts from the point already centred on the first axis, so
// its ends describe a line through the middle of the ring's side.
Recentred Recentre(const QvoImageFrames& frames, QvoPoint p, QvoPoint first, QvoPoint second, bool alongX) {
  const int limit = frames.maxRunLength;
  const QvoWalk a1 = QvoWalkUntilSet(frames, p, first, limit), a2 = QvoWalkUntilSet(frames, p, -first, limit);
  (alongX ? p.x : p.y) += (a1.steps - a2.steps) / 2;
  const QvoWalk b1 = QvoWalkUntilSet(frames, p, second, limit), b2 = QvoWalkUntilSet(frames, p, -second, limit);
  (alongX ? p.y : p.x) += (b1.steps - b2.steps) / 2;
  return {p, b1.end, b2.end};
}

}  // namespace

// Samples the two bands, finds the bottom-right corner from the far edges, then fills the
// remaining square. A false result can come after the bands were written, so the grid and the
// module sizes may already have changed.
bool QvoQrSampleFromFinders(QvoEngine& engine, QvoQrContext& qr) {
  const QvoImageFrames& frames = engine.image;
  const QvoPoint vA = QvoStepVector(qr.tl, qr.tr), vB = QvoStepVector(qr.tl, qr.bl);
  const int n = iso::SizeOfVersion(qr.version);
  qr.size = uint8_t(n);
  // Rejects a version with too many modules for the measured distance. With 10-pixel modules the
  // least is 6, so for n = 21 each count must reach 42 over the 7 modules between the finders. The
  // test on n comes first and keeps the divisor positive.
  const int least = 2 * qr.moduleSize / 3;
  if (n <= 14 || qr.rowSamples / (n - 14) < least || qr.columnSamples / (n - 14) < least) return false;

  QvoQrSampleBand(engine, qr, {QvoQrBand::Side::Top, qr.tlInner, qr.trInner, qr.stepA, 8, n - 8, false});
  QvoQrSampleBand(engine, qr, {QvoQrBand::Side::Left, qr.tlInner, qr.blInner, qr.stepB, 8, n - 8, false});

  const auto edges = qr.strategy == QvoQrStrategy::ThreeFinders ? ScanFarEdges(engine, qr) : TraceFarEdges(engine, qr);
  if (!edges) return false;
  const QvoSegment& bottom = (*edges)[0];
  const QvoSegment& right = (*edges)[1];
  QvoPoint x = QvoLineIntersect(bottom.Start(), bottom.End(), right.Start(), right.End());
  if (!QvoPointInImage(frames, x)) return false;
  // Two finders of seven modules each make 14, so widths of 70 and 70 give a module of 10 pixels.
  const int d = (qr.tlAxes.width + qr.trAxes.width) / 14;
  const QvoPoint halfInwards{int((int64_t{d} * vB.x) >> 12) + int((int64_t{d} * vA.x) >> 12),
                             int((int64_t{d} * vB.y) >> 12) + int((int64_t{d} * vA.y) >> 12)};
  // The edges meet at the symbol's outer corner, while the quad needs the centre of the corner
  // module. If the point is not on a small dark spot it moves half a module inwards; if there is
  // none there either, as with a light corner module, the computed point stands.
  if (IsSmallDarkBlob(qr, frames, x)) {
    QvoCentreInBlob(frames, x, false);
  } else {
    x -= halfInwards;
    if (IsSmallDarkBlob(qr, frames, x)) QvoCentreInBlob(frames, x, false);
  }

  // Modules (3, 6) and (6, 3) of the top-left finder, on the two timing lines.
  const Recentred t1 = Recentre(frames, qr.tlAxes.right[6], qr.stepA, qr.stepB, true);
  const Recentred t2 = Recentre(frames, qr.tlAxes.down[6], qr.stepB, qr.stepA, false);
  qr.tlAxes.right[6] = t1.point;
  qr.tlAxes.down[6] = t2.point;
  // The centres of modules (6, 6), (6, n - 1), (n - 1, 6) and (n - 1, n - 1). The first is where
  // the two re-centred timing lines cross; the next two lie six modules beyond the inner corners.
  const std::array<QvoPoint, 4> anchors{
      QvoLineIntersect(t1.end1, t1.end2, t2.end1, t2.end2),
      qr.trInner + (qr.trAxes.right[6] - qr.trAxes.right[0]),
      qr.blInner + QvoPoint{int((int64_t{6} * d * vB.x) >> 11), int((int64_t{6} * d * vB.y) >> 11)},
      x,
  };
  const QvoSymbolPose pose = QvoEstimateSymbolPose(engine, anchors[0], anchors[1], anchors[2], anchors[3]);
  if (pose.squareness < kLeastSquareness) return false;
  // The anchors are n - 7 modules apart, so the last index n - 1 falls on the far anchors and
  // nothing is extrapolated. For n = 21 this reads rows and columns 7 to 20.
  QvoQrSampleQuadBlock(engine, anchors, {6, 6, n - 7, n - 7, n - 1, n - 1});
  qr.fourthCorner = x + QvoPoint{int((int64_t{d} * vB.x) >> 12), int((int64_t{d} * vB.y) >> 12)};
  return true;
}

}  // namespace kestro::qvo
