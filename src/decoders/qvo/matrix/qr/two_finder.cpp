// Two finders of a QR symbol: on one side, joined by a timing pattern, or at the ends of a diagonal. The missing
// finder's place follows from the timing patterns and the symbol's traced edges, and the geometry is completed into
// the shape the three-finder road works on, with the one copy of the format information that can be read.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

// Inclusive and measured along the longer axis: with a module size of 4, a shift of 12 pixels is
// still taken.
constexpr int kFarthestRecentring = 3;  // modules
constexpr int kMostTimingDeviation = 2;
constexpr int kMostDiagonalDeviation = 4;
constexpr int kFailedDeviation = 20;
constexpr int kLineReach = 50;  // steps back along an axis to draw a line through a point
// The readers gather light modules as ones; XOR with this mask makes dark the one and leaves bit
// 15 alone.
constexpr uint16_t kAllFormatBits = 0x7FFF;

enum class Layout : uint8_t { ThirdBeyondFirst = 1, ThirdBeyondSecond = 2, Diagonal = 3 };

// Length along the longer axis, not Euclidean: (0, 0) to (3, 4) gives 4.
int Dominant(QvoPoint a, QvoPoint b) { return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)); }
QvoPoint Middle(QvoPoint a, QvoPoint b) { return {(a.x + b.x + 1) >> 1, (a.y + b.y + 1) >> 1}; }
QvoPoint Cross(const QvoQrTracedEdge& a, const QvoQrTracedEdge& b) {
  return QvoLineIntersect(a.end1, a.end2, b.end1, b.end2);
}

// Moves a finder centre to the centre of its dark blob unless that moves it too far.
void Recentre(const QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint& p) {
  QvoPoint moved = p;
  QvoCentreInBlob(frames, moved, false);
  if (Dominant(p, moved) <= kFarthestRecentring * qr.moduleSize) p = moved;
}

// Three chained walks along d: out of the core, across the light ring, across the outer ring.
struct RingWalk {
  QvoPoint lightEnd, ringEnd;
};
// The start must lie in the dark core: the first walk ends at the first light pixel, and the next
// two count on the colour having changed. The middle between the two returned ends is therefore
// the middle of the dark outer ring along d.
RingWalk WalkRings(const QvoImageFrames& frames, QvoPoint from, QvoPoint d) {
  const int limit = frames.maxRunLength;
  const QvoWalk core = QvoWalkUntilSet(frames, from, d, limit);
  const QvoWalk light = QvoWalkUntilClear(frames, core.end, d, limit);
  const QvoWalk ring = QvoWalkUntilSet(frames, light.end, d, limit);
  return {light.end, ring.end};
}

// The middle of a finder's inner corner module (6, 6), reached diagonally from module (5, 5).
QvoPoint InnerCornerFromCentre(const QvoImageFrames& frames, QvoPoint centre, const QvoQrFinderAxes& axes) {
  // Index 3 of an axis is the centre, so index 5 is two modules out. Centre (50, 50), down[5] (50,
  // 60) and right[5] (60, 50) give (60, 60).
  const QvoPoint s = axes.down[5] + axes.right[5] - centre;
  const QvoPoint dir = QvoStepVector(centre, s);
  const int limit = frames.maxRunLength;
  const QvoWalk in = QvoWalkUntilClear(frames, s, dir, limit);
  const QvoWalk out = QvoWalkUntilSet(frames, in.end, dir, limit);
  return Middle(in.end, out.end);
}

std::array<QvoPoint, 4> References(const QvoQrFinderAxes& axes) {
  return {axes.down[0], axes.down[6], axes.right[0], axes.right[6]};
}

// A and B joined by a regular timing pattern: where the third finder should lie, beyond A (kind 1) or B (kind 2).
struct SideFound {
  QvoPoint third;
  Layout kind = Layout::ThirdBeyondFirst;
};
// Works on its own copies of the centres, but leaves steps, axes, widths, references and samples
// in the context even when it returns nothing. A second call overwrites them; the module estimate
// and the inner corners are set on success alone.
std::optional<SideFound> SideTiming(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint a, QvoPoint b) {
  Recentre(qr, frames, a);
  Recentre(qr, frames, b);
  const int d = Dominant(a, b);
  qr.stepA = QvoStepVector(a, b);
  // The edge beyond a, on the side away from b, gives the direction across the pair.
  const QvoQrTracedEdge edge = QvoQrTraceEdge(qr, frames, -qr.stepA, a, d >> 1, false);
  qr.stepB = QvoStepVector(edge.end1, edge.end2);

  qr.tlAxes = QvoQrRefineFinderAxes(qr, frames, a);
  qr.tlAxes.width = qr.trAxes.width = qr.tlAxes.width;
  const QvoPoint dirA = QvoStepVector(qr.tlAxes.down[0], qr.tlAxes.down[6]);
  const QvoPoint innerA = InnerCornerFromCentre(frames, a, qr.tlAxes);
  qr.pairReferences[0] = References(qr.tlAxes);
  // Turned round so that b's right axis counts towards a, as a's counts towards b.
  // InnerCornerFromCentre needs this, because it goes out from index 5 of both axes to the corner
  // that the timing pattern starts from.
  qr.stepA = -qr.stepA;
  qr.trAxes = QvoQrRefineFinderAxes(qr, frames, b);
  const int width = qr.trAxes.width;
  qr.tlAxes.width = width;
  const QvoPoint dirB = QvoStepVector(qr.trAxes.down[0], qr.trAxes.down[6]);
  const QvoPoint innerB = InnerCornerFromCentre(frames, b, qr.trAxes);
  qr.pairReferences[1] = References(qr.trAxes);

  qr.rowLine.assign(size_t(frames.maxRunLength) + 1, 0);
  const int n = QvoSampleLine(frames, innerA, innerB, qr.rowLine);
  qr.rowSamples = n;
  const auto runs = QvoTimingRuns(qr.rowLine, n - 2, frames.maxRunLength);
  const int deviation = runs ? runs->meanDeviation : kFailedDeviation;
  // The count is tested before the division, so zero runs cannot divide. The quotient is the mean
  // run length, and the first run may not start later than that: 60 samples in 12 runs allow a
  // start of up to 5.
  const bool regular = runs && runs->count > 0 && n / runs->count >= runs->start;
  // A finder is seven modules wide and the size carries ten fraction bits: width 35 gives 35843 /
  // 7 = 5120, or 5 pixels.
  qr.moduleRight = (width * 1024 + 3) / 7;
  const QvoQrTimingWalk walkA = QvoQrWalkTiming(qr, frames, innerA, dirA);
  const QvoQrTimingWalk walkB = QvoQrWalkTiming(qr, frames, innerB, dirB);
  if (!regular || deviation > kMostTimingDeviation) return std::nullopt;
  qr.moduleCountEstimate = runs->count - 3;
  qr.tlInner = innerA;
  qr.trInner = innerB;
  // The second timing pattern leaves from the finder at the symbol's corner, so the walk with the
  // higher count marks that finder, and its last point serves as the third finder's place. A tie
  // goes to b.
  return walkB.count < walkA.count ? SideFound{walkA.last, Layout::ThirdBeyondFirst}
                                   : SideFound{walkB.last, Layout::ThirdBeyondSecond};
}

// Where the line just beyond both finders' outer rows crosses a side edge.
QvoPoint LineBelowFinders(const QvoQrContext& qr, const QvoImageFrames& frames, const QvoQrTracedEdge& side,
                          bool alongFirst) {
  const auto& own = qr.pairReferences[alongFirst ? 0 : 1];
  const auto& other = qr.pairReferences[alongFirst ? 1 : 0];
  const QvoPoint dir = QvoStepVector(own[0], own[1]);
  const int limit = frames.maxRunLength;
  // Both walks leave the last dark module of a down axis and stop at the first light pixel. They
  // share one direction, so both stops lie beyond the same rows.
  const QvoPoint e1 = QvoWalkUntilSet(frames, own[1], dir, limit).end;
  const QvoPoint e2 = QvoWalkUntilSet(frames, other[1], dir, limit).end;
  return QvoLineIntersect(e1, e2, side.end1, side.end2);
}

// The reference corners of a side pair: the outer corners at both finders and the crossings beyond their rows.
void TwoFinderCorners(QvoQrContext& qr, const QvoImageFrames& frames, std::array<QvoPoint, 4>& p, bool swapped) {
  QvoPoint& a = p[0];
  // The caller's swap leaves the finder that was found at f's index and the derived place at g's.
  const QvoPoint f = swapped ? p[3] : p[1];
  const QvoPoint g = swapped ? p[1] : p[3];
  const QvoPoint u = QvoStepVector(f, a);
  // The line back from the derived place has to end on the finder's rim, not at its centre,
  // because that place lies on the timing line, about three modules off the centre line.
  const QvoPoint e = WalkRings(frames, a, -u).ringEnd;
  const QvoPoint v = QvoStepVector(g, e);
  const int maxLength = 3 * qr.tlAxes.width;
  const auto trace = [&](QvoPoint normal, QvoPoint from) {
    return QvoQrTraceEdge(qr, frames, normal, from, maxLength, false);
  };
  // u points from f to a, and v from the derived place back to the pair, so these four are outer
  // edges: two at a, two at f. Crossing them by finder gives the two outer corners.
  const QvoQrTracedEdge l1 = trace(u, a), l2 = trace(v, a);
  const QvoQrTracedEdge l3 = trace(-u, f), l4 = trace(v, f);
  const QvoPoint cornerA = Cross(l1, l2), cornerF = Cross(l3, l4);
  qr.twoFinderLayout = uint8_t(swapped ? Layout::ThirdBeyondSecond : Layout::ThirdBeyondFirst);

  // Mode 1 is meant for the alternative corners alone; it has to be cleared afterwards because
  // later traces share the context.
  qr.traceMode = 1;
  if (!swapped) {
    const QvoQrTracedEdge side = trace(-u, l3.end1);
    const QvoQrTracedEdge far = trace(-v, side.end1);
    qr.alternativeCorners = {Cross(l1, far), Cross(l3, far)};
  } else {
    const QvoQrTracedEdge side = trace(-u, l3.end2);
    const QvoQrTracedEdge first = trace(-v, side.end2);
    const QvoQrTracedEdge far = trace(-v, Middle(first.end1, first.end2));
    qr.alternativeCorners = {Cross(l3, far), Cross(l1, far)};
  }
  qr.traceMode = 0;

  if (!swapped) {
    // The corners go round the symbol from the corner finder's. In both orders the step from
    // corner 0 towards the missing finder follows edge l1, and QvoQrCompleteTwoFinders takes its
    // direction from that.
    p = {cornerA, cornerF, LineBelowFinders(qr, frames, l3, true), LineBelowFinders(qr, frames, l1, true)};
  } else {
    p = {cornerA, LineBelowFinders(qr, frames, l1, false), LineBelowFinders(qr, frames, l3, false), cornerF};
  }
}

// A timing line along one outer edge from a diagonal finder; its runs.
struct DiagonalLine {
  QvoPoint start, end;
  QvoTimingRunCount runs;
  int firstFive = 0;
};
std::optional<DiagonalLine> DiagonalTiming(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint a, QvoPoint corner,
                                           QvoPoint along, QvoPoint across) {
  // Goes to the middle of the dark ring on the side facing `along`, then follows that side towards
  // `across` until light begins, which is where a timing pattern would start. The samples land in
  // the shared row buffer, which the caller must have sized and the next call overwrites.
  const QvoPoint m1 = [&] {
    const RingWalk r = WalkRings(frames, a, QvoStepVector(corner, along));
    return Middle(r.lightEnd, r.ringEnd);
  }();
  const QvoPoint start = QvoWalkUntilSet(frames, m1, QvoStepVector(corner, across), frames.maxRunLength).end;
  const QvoPoint end = start + QvoStep(QvoStepVector(m1, start), Dominant(corner, along) / 2);
  const int n = QvoSampleLine(frames, start, end, qr.rowLine);
  const auto runs = QvoTimingRuns(qr.rowLine, n - 2, frames.maxRunLength);
  if (!runs) return std::nullopt;
  DiagonalLine line{start, end, *runs, 0};
  // The first five runs, summed again from the samples.
  int last = runs->start, found = 0;
  // A run ends where a sample differs from the next. A start of 2 and changes at 6, 10, 14, 18 and
  // 22 sum to 20, which the caller turns into (20 + 2) / 5 = 4 pixels a module.
  for (int j = runs->start + 1; j + 1 < n && found < 5; ++j) {
    if (qr.rowLine[size_t(j)] == qr.rowLine[size_t(j + 1)]) continue;
    line.firstFive += j - last;
    last = j;
    ++found;
  }
  return line;
}

// Leaves p untouched on failure, so the caller can try again with the pair reversed. The more
// regular of two possible timing lines out of finder a decides the order of the corners.
bool LocateDiagonalPair(QvoQrContext& qr, const QvoImageFrames& frames, std::array<QvoPoint, 4>& p) {
  QvoPoint a = p[0], b = p[1];
  Recentre(qr, frames, a);
  Recentre(qr, frames, b);
  const auto normals = [](QvoPoint s) {
    // Turns the diagonal by 45 degrees either way, giving the normals of the two outer sides at a
    // finder: (2048, 2048) becomes (0, 2048) and (2048, 0).
    return std::array<QvoPoint, 2>{QvoPoint{(s.x - s.y) / 2, (s.x + s.y) / 2},
                                   QvoPoint{(s.x + s.y) / 2, -(s.x - s.y) / 2}};
  };
  const auto nA = normals(QvoStepVector(b, a)), nB = normals(QvoStepVector(a, b));
  const int maxLength = 2 * std::max(qr.tlAxes.width, 7 * qr.moduleSize);
  const QvoQrTracedEdge l1 = QvoQrTraceEdge(qr, frames, nA[0], a, maxLength, true);
  const QvoQrTracedEdge l2 = QvoQrTraceEdge(qr, frames, nA[1], a, maxLength, true);
  const QvoQrTracedEdge l3 = QvoQrTraceEdge(qr, frames, nB[0], b, maxLength, true);
  const QvoQrTracedEdge l4 = QvoQrTraceEdge(qr, frames, nB[1], b, maxLength, true);
  // A zero direction means that the edge was not traced, and without it two of the corners cannot
  // be worked out.
  for (const auto* l : {&l1, &l2, &l3, &l4})
    if (l->direction == QvoPoint{}) return false;
  // Edges of one finder meet at its own outer corner; edges of different finders meet at the two
  // corners off the diagonal, one of which belongs to the missing finder.
  const QvoPoint cA = Cross(l1, l2), cB = Cross(l3, l4), c14 = Cross(l1, l4), c32 = Cross(l3, l2);
  qr.rowLine.assign(size_t(frames.maxRunLength) + 1, 0);
  const auto line1 = DiagonalTiming(qr, frames, a, cA, c14, c32);
  if (!line1) return false;
  qr.twoFinderLayout = uint8_t(Layout::Diagonal);
  const auto line2 = DiagonalTiming(qr, frames, a, cA, c32, c14);
  if (!line2) return false;
  const int dev1 = line1->runs.meanDeviation, dev2 = line2->runs.meanDeviation;
  // One regular line is enough, since the smaller deviation is used below.
  if (dev1 >= kMostDiagonalDeviation && dev2 >= kMostDiagonalDeviation) return false;
  const std::array<QvoPoint, 4> x{c14, cB, c32, cA}, y{c32, cA, c14, cB};
  const int r = QvoCrossDirections(line1->start, line1->end, line2->start, line2->end);
  std::array<QvoPoint, 4> chosen{};
  int m = 0, span = 0;
  // For a given non-zero sign of r the two branches pick opposite lists, because the lines stand
  // for different sides; zero gives x in both. Equal deviations use the second line.
  if (dev1 < dev2) {
    chosen = r < 1 ? x : y;
    m = (line1->firstFive + 2) / 5;
    span = Dominant(chosen[0], chosen[1]);
  } else {
    chosen = r < 0 ? y : x;
    m = (line2->firstFive + 2) / 5;
    span = Dominant(chosen[0], chosen[3]);
  }
  // The side in modules, rounded, less 16: 100 pixels at 4 a module give (100 - 64 + 2) / 4 = 9,
  // for 25 modules. A first-five sum below 3 makes m zero, and the estimate is then 0 instead of a
  // division by zero.
  qr.moduleCountEstimate = m == 0 ? 0 : (span - 16 * m + m / 2) / m;
  p = chosen;
  // The diagonal finders, the one nearer the second corner first.
  if (QvoDistanceSquared(b.x, b.y, p[1].x, p[1].y) < QvoDistanceSquared(a.x, a.y, p[1].x, p[1].y)) std::swap(a, b);
  qr.tr = a;
  qr.bl = b;
  return true;
}

}  // namespace

// On entry the first two places of p hold finder centres, on success all four hold corners. The
// side layout is tried in both orders before the diagonal one, the second time with the along step
// turned round. On failure p comes back with the two centres exchanged.
bool QvoQrLocateTwoFinders(QvoEngine& engine, QvoQrContext& qr, std::array<QvoPoint, 4>& p) {
  const QvoImageFrames& frames = engine.image;
  const QvoPoint a = p[0], b = p[1];
  bool firstOrder = true;
  auto side = SideTiming(qr, frames, a, b);
  if (!side) {
    firstOrder = false;
    side = SideTiming(qr, frames, b, a);
  }
  bool located = false;
  if (!side) {
    located = LocateDiagonalPair(qr, frames, p);
    if (!located) {
      std::array<QvoPoint, 4> swappedPair{b, a, p[2], p[3]};
      located = LocateDiagonalPair(qr, frames, swappedPair);
      p = located ? swappedPair : std::array<QvoPoint, 4>{b, a, p[2], p[3]};
    }
  } else {
    // Puts the corner finder into p[0]. The kind is relative to the order that succeeded, so
    // "beyond the first" means a in the first attempt and b in the second.
    const bool keep = firstOrder == (side->kind == Layout::ThirdBeyondFirst);
    p[0] = keep ? a : b;
    p[1] = keep ? b : a;
    p[2] = side->third;
    bool swapped = false;
    // A negative turn puts the derived place at index 1, so that the points go round the same way
    // whichever finder is missing.
    if (Cross(p[1] - p[0], p[2] - p[0]) < 0) {
      std::swap(p[1], p[2]);
      swapped = true;
    }
    p[3] = p[2];
    TwoFinderCorners(qr, frames, p, swapped);
    located = true;
  }
  // Runs on failure too; the width is then the one left by the last side attempt.
  qr.moduleRight = qr.moduleDown = ((qr.tlAxes.width << 10) + 4) / 7;
  return located;
}

namespace {

// k modules of a two-module spacing along a step.
QvoPoint Modules(QvoPoint step, int spacing, int k) {
  // A step has 11 fraction bits and the spacing covers two modules, hence the shift by 12. Step
  // 2048, spacing 10 and k = 3 give (61440 + 2048) >> 12 = 15 pixels, three modules of 5. A
  // negative k goes backwards.
  return {int((int64_t{step.x} * spacing * k + 2048) >> 12), int((int64_t{step.y} * spacing * k + 2048) >> 12)};
}

QvoPoint LineCross(QvoPoint p, QvoPoint along, QvoPoint q, QvoPoint across) {
  // A line is given by two points, so a second one is set 50 steps back: a step of 2048 gives
  // (102400 + 1024) >> 11 = 50 pixels.
  const QvoPoint backP = p - QvoPoint{(along.x * kLineReach + 1024) >> 11, (along.y * kLineReach + 1024) >> 11};
  const QvoPoint backQ = q - QvoPoint{(across.x * kLineReach + 1024) >> 11, (across.y * kLineReach + 1024) >> 11};
  return QvoLineIntersect(backP, p, backQ, q);
}

// The seven module centres of a finder along one axis from its centre, walking out to both sides.
void RebuildAxis(const QvoImageFrames& frames, QvoPoint z, QvoPoint d, QvoQrAxisPoints& points) {
  points[3] = z;
  for (const int sign : {-1, 1}) {
    const int limit = frames.maxRunLength;
    const QvoPoint dir = d * sign;
    const QvoWalk p = QvoWalkUntilSet(frames, z, dir, limit);
    const QvoWalk q = QvoWalkUntilClear(frames, p.end, dir, limit);
    const QvoWalk r = QvoWalkUntilSet(frames, q.end, dir, limit);
    // The core reaches one and a half modules from the centre, so two thirds of the walk is one
    // module: 9 pixels to the edge give 2 * 10 / 3 = 6.
    points[size_t(3 + sign)] = z + QvoPoint{2 * (p.end.x - z.x + 1) / 3, 2 * (p.end.y - z.y + 1) / 3};
    points[size_t(3 + 2 * sign)] = Middle(p.end, q.end);
    points[size_t(3 + 3 * sign)] = Middle(q.end, r.end);
  }
}

// A zero direction from a walk would pin later offsets to one point, so the old step is kept.
QvoPoint Refined(QvoPoint step, const QvoQrTimingWalk& walk) {
  return walk.direction == QvoPoint{} ? step : walk.direction;
}

uint16_t Light(const QvoImageFrames& frames, QvoPoint p, int bit) {
  return QvoBinaryPixel(frames, p.y, p.x) != kQvoDark ? uint16_t(1u << bit) : 0;
}

// The copy around the top-left finder, from the first dark timing modules along stepA (a) and stepB (b).
uint16_t ReadFormatAroundCorner(QvoQrContext& qr, const QvoImageFrames& frames, QvoPoint a, QvoPoint b) {
  const auto length = [](QvoPoint p, QvoPoint q) { return int(ImgIntSqrt(QvoDistanceSquared(p.x, p.y, q.x, q.y))); };
  const int right = length(qr.tlAxes.right[6], qr.tlAxes.right[0]);
  const int down = length(qr.tlAxes.down[6], qr.tlAxes.down[0]);
  const int mr = right / 6, md = down / 6;
  // The length from index 0 to 6 spans six modules, so this is one module with ten fraction bits:
  // 30 pixels give 15360 / 3 = 5120, or 5.
  qr.moduleDown = (right << 9) / 3;
  qr.moduleRight = (down << 9) / 3;
  uint16_t word = 0;
  const QvoPoint up = -qr.stepB;
  // From the timing module at row 6, column 8, bits 5 to 0 lie above in rows 5 to 0. Bits 6 and 7
  // are the two modules below it.
  for (int k = 1; k <= 6; ++k)
    word |= Light(frames, a + QvoPoint{(k * mr * up.x + 1024) >> 11, (k * mr * up.y + 1024) >> 11}, 6 - k);
  const QvoPoint rB{(mr * up.x + 1024) >> 11, (mr * up.y + 1024) >> 11};
  word |= Light(frames, a - rB, 6);
  word |= Light(frames, a - rB * 2, 7);
  // Points back along stepA, so subtracting it reaches the module right of b, which holds bit 8.
  // The loop's first turn reads b itself for the same bit and adds nothing while b is dark; then
  // bits 9 to 14 follow to the left.
  const QvoPoint rA{(1024 - md * qr.stepA.x) >> 11, (1024 - md * qr.stepA.y) >> 11};
  word |= Light(frames, b - rA, 8);
  for (int k = 0; k <= 6; ++k) word |= Light(frames, b + rA * k, 8 + k);
  return uint16_t(word ^ kAllFormatBits);
}

// The copy beside the top-right and bottom-left finders.
uint16_t ReadFormatBesideFinders(QvoQrContext& qr, const QvoImageFrames& frames) {
  const auto length = [](QvoPoint p, QvoPoint q) { return int(ImgIntSqrt(QvoDistanceSquared(p.x, p.y, q.x, q.y))); };
  const int across = length(qr.trAxes.right[6], qr.trAxes.right[0]);
  const int down = length(qr.blAxes.down[6], qr.blAxes.down[0]);
  const int mA = (across + 3) / 6, mB = (down + 3) / 6;
  qr.moduleDown = (across << 9) / 3;
  qr.moduleRight = (down << 9) / 3;
  uint16_t word = 0;
  // Shifting by 10 instead of 11 doubles the distance, from the inner corner in row 6 to row 8:
  // step 2048 and 5 pixels a module give (10240 + 512) >> 10 = 10.
  const QvoPoint q1 = qr.trInner + QvoPoint{(qr.stepB.x * mA + 512) >> 10, (qr.stepB.y * mA + 512) >> 10};
  word |= Light(frames, q1, 6);
  for (int k = 1; k <= 6; ++k)
    word |= Light(frames, q1 + QvoPoint{(k * mA * qr.stepA.x + 1024) >> 11, (k * mA * qr.stepA.y + 1024) >> 11}, 6 - k);
  word |= Light(frames, q1 - QvoPoint{(mA * qr.stepA.x + 1024) >> 11, (mA * qr.stepA.y + 1024) >> 11}, 7);
  const QvoPoint q2 = qr.blInner + QvoPoint{(qr.stepA.x * mB + 512) >> 10, (qr.stepA.y * mB + 512) >> 10};
  // Bits 8 to 14 run down column 8 to the symbol's edge. The module above bit 8 is passed over: it
  // is dark in every QR symbol and carries no format bit.
  word |= Light(frames, q2, 8);
  for (int k = 1; k <= 6; ++k)
    word |= Light(frames, q2 + QvoPoint{(k * mB * qr.stepB.x + 1024) >> 11, (k * mB * qr.stepB.y + 1024) >> 11}, 8 + k);
  return uint16_t(word ^ kAllFormatBits);
}

}  // namespace

// Returns the format word as read, still masked and without error correction, from the copy whose
// neighbouring finders were found. The diagonal layout uses the steps as they stand on entry,
// while the side layouts derive them from the corners and inner corners.
uint16_t QvoQrCompleteTwoFinders(QvoEngine& engine, QvoQrContext& qr, const std::array<QvoPoint, 4>& corners) {
  const QvoImageFrames& frames = engine.image;
  const int n = qr.moduleCountEstimate;
  qr.referenceCorners = corners;
  const Layout layout = Layout(qr.twoFinderLayout);
  if (layout == Layout::Diagonal) {
    qr.tl = LineCross(qr.tr, qr.stepA, qr.bl, qr.stepB);
    const QvoPoint towardsTr = QvoStepVector(qr.bl, qr.tr);
    // Walking from one finder towards the other crosses the dark ring at the corner module facing
    // it. The timing lines through those two modules then cross at the missing finder's inner
    // corner.
    const RingWalk fromBl = WalkRings(frames, qr.bl, towardsTr), fromTr = WalkRings(frames, qr.tr, -towardsTr);
    qr.blInner = Middle(fromBl.lightEnd, fromBl.ringEnd);
    qr.trInner = Middle(fromTr.lightEnd, fromTr.ringEnd);
    qr.tlInner = LineCross(qr.trInner, qr.stepA, qr.blInner, qr.stepB);
    // The timing walks leave their refined directions for the finders' axes.
    qr.stepA = Refined(qr.stepA, QvoQrWalkTiming(qr, frames, qr.tlInner, qr.stepA));
    qr.stepB = Refined(qr.stepB, QvoQrWalkTiming(qr, frames, qr.tlInner, qr.stepB));
    // The timing row crosses the line between the left finders' centres three modules below the
    // upper one, at index 6 of its down axis, so a third of that distance is one module.
    const QvoPoint down6 = QvoLineIntersect(qr.tlInner, qr.trInner, qr.bl, qr.tl);
    const QvoPoint dd{(down6.x - qr.tl.x + 1) / 3, (down6.y - qr.tl.y + 1) / 3};
    const QvoPoint right6 = QvoLineIntersect(qr.tlInner, qr.blInner, qr.tr, qr.tl);
    const QvoPoint dr{(right6.x - qr.tl.x + 2) / 3, (right6.y - qr.tl.y + 2) / 3};
    for (int i = 0; i < 7; ++i) {
      qr.tlAxes.down[size_t(i)] = qr.tl + dd * (i - 3);
      qr.tlAxes.right[size_t(i)] = qr.tl + dr * (i - 3);
    }
    // Puts the exact crossing back: for a distance of 16 the step is 17 / 3 = 5, and index 6 would
    // fall at 15.
    qr.tlAxes.down[6] = down6;
    qr.tlAxes.right[6] = right6;
    RebuildAxis(frames, qr.tr, qr.stepB, qr.trAxes.down);
    RebuildAxis(frames, qr.tr, qr.stepA, qr.trAxes.right);
    RebuildAxis(frames, qr.bl, qr.stepB, qr.blAxes.down);
    RebuildAxis(frames, qr.bl, qr.stepA, qr.blAxes.right);
    // Replaced after the axes are rebuilt, which used the walks' own directions; the format reader
    // works with these.
    qr.stepA = QvoStepVector(qr.tlInner, qr.trInner);
    qr.stepB = QvoStepVector(qr.tlInner, qr.blInner);
    return ReadFormatBesideFinders(qr, frames);
  }

  QvoQrTimingWalk along{}, beside{};
  if (layout == Layout::ThirdBeyondSecond) {
    // The second finder is the corner finder: the first becomes the bottom-left one, axes transposed.
    qr.blAxes.right = qr.tlAxes.down;
    qr.blAxes.down = qr.tlAxes.right;
    // The first finder's axes had to be moved out above before this overwrites them, and the inner
    // corners below follow the same order.
    qr.tlAxes.right = qr.trAxes.down;
    qr.tlAxes.down = qr.trAxes.right;
    qr.blInner = qr.tlInner;
    qr.tlInner = qr.trInner;
    qr.stepA = QvoStepVector(corners[0], corners[1]);
    qr.stepB = QvoStepVector(qr.tlInner, qr.blInner);
    beside = QvoQrWalkTiming(qr, frames, qr.tlInner, qr.stepB);
    qr.stepB = Refined(qr.stepB, beside);
    along = QvoQrWalkTiming(qr, frames, qr.tlInner, qr.stepA);
    qr.stepA = Refined(qr.stepA, along);
    // Carries on from the last timing point by the modules the estimate leaves: n = 9 and a count
    // of 4 leave 3, at a spacing of 10 about 15 pixels.
    qr.trInner = along.last + Modules(qr.stepA, along.spacing, n - along.count - 2);
    qr.stepA = QvoStepVector(qr.tlInner, qr.trInner);
    const int a = along.spacing, b = beside.spacing;
    for (int i = 0; i < 7; ++i) {
      // This finder was not seen, so its centres are laid out from its inner corner, row 6 and
      // column 0 of the finder: the down axis runs three modules to the right of it, the right
      // axis three above.
      qr.trAxes.down[size_t(i)] = qr.trInner + Modules(qr.stepA, a, 3) - Modules(qr.stepB, b, 6 - i);
      qr.trAxes.right[size_t(i)] = qr.trInner - Modules(qr.stepB, b, 3) + Modules(qr.stepA, a, i);
    }
    // The copied axis counts towards the corner finder and is turned to count away from it, as the
    // down axis does in the other layout.
    std::reverse(qr.blAxes.down.begin(), qr.blAxes.down.end());
    qr.moduleRight = a << 9;
    qr.moduleDown = b << 9;
    qr.tl = qr.tlAxes.right[3];
    qr.tr = qr.trAxes.right[3];
    qr.bl = qr.blAxes.right[3];
    return ReadFormatAroundCorner(qr, frames, along.first, beside.first);
  }
  // The missing finder is the bottom-left one.
  qr.stepA = QvoStepVector(qr.tlInner, qr.trInner);
  qr.stepB = QvoStepVector(corners[0], corners[3]);
  along = QvoQrWalkTiming(qr, frames, qr.tlInner, qr.stepA);
  qr.stepA = Refined(qr.stepA, along);
  beside = QvoQrWalkTiming(qr, frames, qr.tlInner, qr.stepB);
  qr.stepB = Refined(qr.stepB, beside);
  qr.blInner = beside.last + Modules(qr.stepB, beside.spacing, n - beside.count - 2);
  qr.stepB = QvoStepVector(qr.tlInner, qr.blInner);
  const int a = along.spacing, b = beside.spacing;
  // Here the inner corner is row 0 and column 6 of the missing finder, so the down axis starts in
  // its row, three modules to the left.
  for (int i = 0; i < 7; ++i)
    qr.blAxes.down[size_t(i)] = qr.blInner - Modules(qr.stepA, a, 3) + Modules(qr.stepB, b, i);
  qr.blAxes.right[6] = qr.blInner + Modules(qr.stepB, b, 3);
  // Has to run from high to low, since each centre is taken from its neighbour one index up.
  for (int j = 5; j >= 0; --j) qr.blAxes.right[size_t(j)] = qr.blAxes.right[size_t(j + 1)] - Modules(qr.stepA, a, 1);
  qr.moduleRight = a << 9;
  qr.moduleDown = b << 9;
  qr.tl = qr.tlAxes.right[3];
  qr.tr = qr.trAxes.right[3];
  qr.bl = qr.blAxes.right[3];
  return ReadFormatAroundCorner(qr, frames, along.first, beside.first);
}

}  // namespace kestro::qvo
