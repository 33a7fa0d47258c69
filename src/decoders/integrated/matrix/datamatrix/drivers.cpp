/*
 * Takes a candidate, either a corner with two arms or two leg segments that are intersected, to a
 * decoded symbol. The usual path traces both legs, completes a parallelogram, tries to replace its
 * timing corner by a measured or constructed one, checks the quad, then measures the module
 * spacing, forms size hypotheses and samples. The raw variant traces four sides and samples one
 * square size. All paths share one candidate record and the work buffers, so a read must be over
 * before the next begins. The result is 1 for a decode, otherwise 0, or -1 from the corner path
 * when neither timing side gave a spacing.
 */
#include "decoders/integrated/matrix/datamatrix/drivers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/image/threshold.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/buffers.h"
#include "decoders/integrated/matrix/datamatrix/codewords.h"
#include "decoders/integrated/matrix/datamatrix/fitting.h"
#include "decoders/integrated/matrix/datamatrix/geometry.h"
#include "decoders/integrated/matrix/datamatrix/grow.h"
#include "decoders/integrated/matrix/datamatrix/raw_variant.h"
#include "decoders/integrated/matrix/datamatrix/sample.h"

namespace kestro {
namespace {

inline constexpr int kFewTracedPoints = 10;
inline constexpr uint32_t kRectangularAllowed = 1U << 2;
inline constexpr int32_t kEdgeLegContrast = 20;  // grey levels; the edge-leg candidates come without one
inline constexpr int32_t kEdgeLegReach = 512;    // 2 max + min of the near ends' distances, pixels

// The candidate's record lives with the work buffers: it is too large for every stack the engine runs on.
IntgDmCandidate* FreshCandidate(IntgDecodeContext& dc, int mask, bool raw) {
  // The same record is handed out again and again: a call wipes the previous candidate, and after
  // Reset() the decode context and the quad have to be set anew.
  IntgDmCandidate* c = IntgDmWork().candidate.get();
  c->ctx.Reset();
  c->quad = {};
  c->ctx.decodeContext = &dc;
  c->ctx.quad = &c->quad;
  c->ctx.inverted = mask;
  c->ctx.inversionBase = mask != 0 ? mask * 256 + 255 : 0;
  c->ctx.needsDataStage = !raw;
  c->ctx.rawVariant = raw;
  return c;
}

IntgPoint Fixed(IntgPointF p) { return IntgPointFromFloat(p); }
IntgPoint UnitFixed(IntgPointF d) {
  const float l = std::hypot(d.x, d.y);
  // Written so that a NaN length is caught along with zero; both give a zero vector.
  if (!(l > 0)) return {};
  return IntgPointFromFloat({d.x / l, d.y / l});
}

bool RectangularAllowed(const IntgDecodeContext& dc) {
  return (static_cast<uint32_t>(dc.params->dataMatrixOptions) & kRectangularAllowed) != 0;
}

struct LegEnds {
  std::array<IntgDmLegEnd, 2> ends{};
  uint32_t found = 0;  // bit k: leg k's end was found and adjusted
  bool Both() const { return found == 3; }
};

// Traces both legs from the corner; false when either fails.
bool TraceLegs(IntgDmContext& ctx, IntgPoint corner, LegEnds& legs, int32_t startContrast, bool perLegWidth) {
  IntgDmQuad& quad = *ctx.quad;
  IntgDmBuffers& work = IntgDmWork();
  for (int leg = 0; leg < 2; ++leg) {
    if (perLegWidth) IntgDmLegWidth(ctx, corner, leg, 2);
    work.minEdgeContrast = startContrast;
    if (!IntgDmTraceLeg(ctx, corner, leg)) return false;
    // The bare end of the trace serves until an adjusted end replaces it. A leg without one is no
    // failure; its bit in found just stays clear.
    quad.corners[leg == 0 ? kP1 : kP3] = quad.legEnd;
    if (const auto end = IntgDmFindLegEnd(ctx, leg)) {
      if (const auto adjusted = IntgDmAdjustLegEnd(*end)) {
        legs.ends[static_cast<size_t>(leg)] = {*adjusted, end->offset};
        legs.found |= 1U << leg;
        quad.corners[leg == 0 ? kP1 : kP3] = *adjusted;
      }
    }
  }
  return true;
}

void CompleteParallelogram(IntgDmQuad& quad) {
  auto& p = quad.corners;
  // P0 (10, 50), P1 (10, 10) and P3 (50, 50) give P2 (50, 10). The two timing lines are renewed
  // with it, since the validity check works from lines, not corners.
  p[kP2] = IntgPointSub(IntgPointAdd(p[kP1], p[kP3]), p[kP0]);
  quad.lines[2] = ToLineF(p[kP1], p[kP2]);
  quad.lines[3] = ToLineF(p[kP3], p[kP2]);
}

// The legs' own lines meet at P0.
bool CornerFromLegLines(IntgDmQuad& quad) {
  // Without an intersection the quad stays as it was. Otherwise P2 and the timing lines no longer
  // fit the moved corners, so callers complete the parallelogram again.
  const auto p0 = IntgIntersectLinesF(quad.lines[0], quad.lines[1]);
  if (!p0) return false;
  quad.corners[kP0] = IntgPointFromFloat(*p0);
  quad.corners[kP1] = ProjectOnLine(quad.lines[0], quad.corners[kP1]);
  quad.corners[kP3] = ProjectOnLine(quad.lines[1], quad.corners[kP3]);
  return true;
}

// The fitted corner and the unit directions of the two legs, the vertical one second, as the grid scan gives them.
void WriteBack(const IntgDmQuad& quad, IntgDmCorner& corner) {
  const auto pixels = [](IntgPoint p) {
    return IntgPointF{static_cast<float>(p.x) / kIntgFixedOne, static_cast<float>(p.y) / kIntgFixedOne};
  };
  corner.corner = pixels(quad.corners[kP0]);
  corner.armB = pixels(quad.legDir[0]);
  corner.armA = pixels(quad.legDir[1]);
}

bool KeepCallersCorner() { return IntgEngineSettings().On(IntgSetting::DataMatrixKeepCorner); }

// The spacing on both timing sides, the legs exchanged for a long rectangle, the hypotheses and the refit sides.
// writeBack, when given, receives the fitted corner before the sampling.
int SizeAndRead(IntgDmContext& ctx, bool bothSpacingsNeeded, IntgDmCorner* writeBack = nullptr) {
  IntgDmQuad& quad = *ctx.quad;
  auto& p = quad.corners;
  auto top = IntgDmTimingSpacing(ctx, p[kP1], p[kP2], p[kP0], p[kP3]);
  auto right = IntgDmTimingSpacing(ctx, p[kP3], p[kP2], p[kP0], p[kP1]);
  if (!top && !right) return -1;
  if (bothSpacingsNeeded && (!top || !right)) return 0;
  // A side without a spacing borrows the module length of the other, along its own direction.
  if (!top) top = IntgDmSpacing{ScaledTo(IntgPointSub(p[kP2], p[kP1]), LengthOf(right->moduleStep)), 0};
  if (!right) right = IntgDmSpacing{ScaledTo(IntgPointSub(p[kP2], p[kP3]), LengthOf(top->moduleStep)), 0};
  quad.moduleStepTop = top->moduleStep;
  quad.moduleStepRight = right->moduleStep;
  // The right side must have more than one and a half times the modules of the top: 8 and 18 (24 <
  // 36) are exchanged, 12 and 18 (36 < 36) are not.
  if (RectangularAllowed(*ctx.decodeContext) && 3 * top->modules < 2 * right->modules) {
    // The long side is upright: the symbol is read with its legs the other way round.
    std::swap(quad.legDir[0], quad.legDir[1]);
    // Lines, corners and steps must change places together with the directions, or one index would
    // name different sides in different arrays. P0 and P2 stay.
    std::swap(quad.lines[0], quad.lines[1]);
    std::swap(quad.lines[2], quad.lines[3]);
    std::swap(p[kP1], p[kP3]);
    std::swap(quad.moduleStepTop, quad.moduleStepRight);
    quad.swapped = true;
  }
  std::array<IntgDmHypothesis, kIntgDmMaxHypotheses> hypotheses{};
  const int count = IntgDmSizeHypotheses(ctx, hypotheses);
  if (count == 0) return 0;
  // The first hypothesis sets the module counts for the refit, and the refitted quad then serves
  // for the others too.
  const bool refinedTop = IntgDmRefineTimingLine(ctx, 2, hypotheses[0].cols);
  const bool refinedRight = IntgDmRefineTimingLine(ctx, 3, hypotheses[0].rows);
  if (refinedTop || refinedRight) {
    const auto saved = quad.corners;
    // IntgDmQuadValid moves the corners to where the refined lines meet. If these make no proper
    // quad, the earlier corners serve.
    if (!IntgDmQuadValid(quad)) quad.corners = saved;
  }
  if (writeBack != nullptr) WriteBack(quad, *writeBack);
  return IntgDmSampleAndDecode(ctx, std::span(hypotheses).first(static_cast<size_t>(count))) ? 1 : 0;
}

int ReadCorner(IntgDmCorner& corner, IntgDecodeContext& dc, int mask, int minContrast, bool fineStep) {
  IntgDmBuffers& work = IntgDmWork();
  const IntgPoint at = Fixed(corner.corner);
  int32_t startContrast = minContrast;
  if (IntgEngineSettings().Bit(IntgSetting::DataMatrixLowContrast, 1)) {
    startContrast = IntgThresholdAt(dc.threshold, at.x >> kIntgFixedBits, at.y >> kIntgFixedBits);
  }
  work.fineStep = fineStep;
  const Point pixel = {at.x >> kIntgFixedBits, at.y >> kIntgFixedBits};
  // The region test takes its segment from dc; here it is a single pixel. A corner that hits a
  // region already found is dropped before the shared record is touched.
  dc.segment = {pixel, pixel};
  if (IntgLineHitsFoundRegion(dc, false)) return 0;

  auto candidate = FreshCandidate(dc, mask, false);
  IntgDmContext& ctx = candidate->ctx;
  IntgDmQuad& quad = candidate->quad;
  // The arms come with the vertical leg second.
  quad.legDir = {UnitFixed(corner.armB), UnitFixed(corner.armA)};
  quad.corners[kP0] = at;
  IntgDmLegWidth(ctx, at, 0, 1);
  // The second call overwrites legWidth, so the first is kept aside: 30 and 34 give 44.
  const int32_t firstWidth = quad.legWidth;
  IntgDmLegWidth(ctx, at, 1, 1);
  quad.legWidth += firstWidth - 20;

  LegEnds legs;
  if (!TraceLegs(ctx, at, legs, startContrast, false)) return 0;
  // The result can be ignored: on failure the given corner and the traced ends stand.
  CornerFromLegLines(quad);
  CompleteParallelogram(quad);
  const bool fewPoints = quad.tracedPoints[0] < kFewTracedPoints || quad.tracedPoints[1] < kFewTracedPoints;
  // With few points and both ends known, the corner is first built from the ends, then from the
  // timing edges; otherwise the timing edges come first. Both functions change the quad only when
  // they succeed, so one can follow the other.
  if (fewPoints && legs.Both()) {
    if (!IntgDmCornerFromLegEnds(ctx, legs.ends[0], legs.ends[1]) && !IntgDmAlignCorners(ctx)) return 0;
  } else if (!IntgDmAlignCorners(ctx)) {
    if (legs.Both() && !IntgDmCornerFromLegEnds(ctx, legs.ends[0], legs.ends[1])) return 0;
    if (!legs.Both()) CompleteParallelogram(quad);
  }
  const auto beforeCheck = quad.corners;
  if (!IntgDmQuadValid(quad)) return 0;
  // Just the verdict is wanted: the check replaced the corners by intersections of the lines, and
  // the earlier ones are put back.
  quad.corners = beforeCheck;
  return SizeAndRead(ctx, false, KeepCallersCorner() ? nullptr : &corner);
}

// The raw variant: all four sides traced, the size told from the border band.
int ReadRawGrid(IntgDmCorner& corner, IntgDecodeContext& dc, int mask, int minContrast, bool fineStep) {
  IntgDmBuffers& work = IntgDmWork();
  const IntgPoint at = Fixed(corner.corner);
  work.fineStep = fineStep;
  const Point pixel = {at.x >> kIntgFixedBits, at.y >> kIntgFixedBits};
  dc.segment = {pixel, pixel};
  if (IntgLineHitsFoundRegion(dc, false)) return 0;
  auto candidate = FreshCandidate(dc, mask, true);
  IntgDmContext& ctx = candidate->ctx;
  IntgDmQuad& quad = candidate->quad;
  quad.legDir = {UnitFixed(corner.armB), UnitFixed(corner.armA)};
  IntgDmLegWidth(ctx, at, 0, 1);
  const int32_t firstWidth = quad.legWidth;
  IntgDmLegWidth(ctx, at, 1, 1);
  quad.legWidth += firstWidth - 20;
  for (int leg = 0; leg < 2; ++leg) {
    work.minEdgeContrast = minContrast;
    if (!IntgDmTraceLeg(ctx, at, leg)) return 0;
    const IntgPoint farEnd = quad.legEnd;
    if (!IntgDmTraceLeg(ctx, farEnd, 2 + leg)) return 0;
  }
  // Here the check also supplies the corners, from the four traced lines, so nothing is put back.
  if (!IntgDmQuadValid(quad)) return 0;
  // The corner nearest the image origin becomes P1.
  auto& p = quad.corners;
  int nearest = 0;
  const auto norm = [](IntgPoint q) { return int64_t{q.x >> 8} * (q.x >> 8) + int64_t{q.y >> 8} * (q.y >> 8); };
  for (int k = 1; k < 4; ++k) {
    if (norm(p[static_cast<size_t>(k)]) < norm(p[static_cast<size_t>(nearest)])) nearest = k;
  }
  std::array<IntgPoint, 4> rotated{};
  // With nearest = 2, p[2] goes to place 1, p[3] to 2, p[0] to 3 and p[1] to 0; the cyclic order
  // is kept.
  for (int k = 0; k < 4; ++k) rotated[static_cast<size_t>((k + kP1) % 4)] = p[static_cast<size_t>((k + nearest) % 4)];
  p = rotated;
  const auto mean = [](IntgPoint a, IntgPoint b) {
    const int64_t x = (a.x + b.x) >> 7;
    const int64_t y = (a.y + b.y) >> 7;
    return x * x + y * y;
  };
  const int64_t m1 = mean(IntgPointSub(p[kP1], p[kP0]), IntgPointSub(p[kP2], p[kP3]));
  const int64_t m2 = mean(IntgPointSub(p[kP3], p[kP0]), IntgPointSub(p[kP2], p[kP1]));
  // These are squared lengths, so the quad is refused once one pair of sides is about 1.41 times
  // the other; the single hypothesis below is square.
  if (2 * std::min(m1, m2) <= std::max(m1, m2)) return 0;
  const auto [fewest, most] = std::ranges::minmax(quad.tracedPoints);
  // With 40 points on the best side, 28 on the poorest are too few (40 - 10 - 2) and 29 will do.
  if (fewest <= most - most / 4 - 2) return 0;
  const auto size = IntgDmRawGridSize(ctx);
  if (!size) return 0;
  const std::array<IntgDmHypothesis, 1> hypothesis = {{{*size, *size, 0}}};
  if (!KeepCallersCorner()) WriteBack(quad, corner);
  return IntgDmSampleAndDecode(ctx, hypothesis) ? 1 : 0;
}

}  // namespace

int IntgDecodeDataMatrixQuad(IntgDmCorner& corner, IntgDecodeContext& ctx, int mask, int minContrast, int fineStep,
                             int variant) {
  if (!IntgDmWork().Ready()) return 0;
  return variant == 1 ? ReadRawGrid(corner, ctx, mask, minContrast, fineStep != 0)
                      : ReadCorner(corner, ctx, mask, minContrast, fineStep != 0);
}

int IntgDecodeDataMatrixAtEdge(const IntgDmEdgeLeg& legA, const IntgDmEdgeLeg& legB, int mask, IntgDecodeContext& dc) {
  if (!IntgDmWork().Ready()) return 0;
  const auto fix = [](Point p) { return IntgPoint{p.x << kIntgFixedBits, p.y << kIntgFixedBits}; };
  IntgPoint a0 = fix(legA.cornerEnd);
  IntgPoint a1 = fix(legA.farEnd);
  IntgPoint b0 = fix(legB.cornerEnd);
  IntgPoint b1 = fix(legB.farEnd);
  const auto pixels = [](Point p) { return IntgPoint{p.x, p.y}; };
  const auto cornerAt =
      IntgIntersectLinesInt(pixels(legA.cornerEnd), pixels(legA.farEnd), pixels(legB.cornerEnd), pixels(legB.farEnd));
  if (!cornerAt) return 0;
  const IntgPoint corner = fix({cornerAt->x, cornerAt->y});
  const auto distance2 = [](IntgPoint p, IntgPoint q) {
    const int64_t x = (p.x - q.x) >> kIntgFixedBits;
    const int64_t y = (p.y - q.y) >> kIntgFixedBits;
    return x * x + y * y;
  };
  // Which end is near is settled by distance, not by the names; the gap and direction tests below
  // need a0 and b0 to be the near ends.
  if (distance2(a1, corner) < distance2(a0, corner)) std::swap(a0, a1);
  if (distance2(b1, corner) < distance2(b0, corner)) std::swap(b0, b1);
  const int32_t dx = std::abs(a0.x - b0.x) >> kIntgFixedBits;
  const int32_t dy = std::abs(a0.y - b0.y) >> kIntgFixedBits;
  // Gaps of 200 and 100 pixels give 500 and pass; 200 and 120 give 520 and do not.
  if (2 * std::max(dx, dy) + std::min(dx, dy) > kEdgeLegReach) return 0;
  // The corner lies beyond each segment's near end.
  const auto beyond = [&](IntgPoint near, IntgPoint far) {
    return Dot(IntgPointSub(corner, near), IntgPointSub(near, far)) >= 0;
  };
  if (!beyond(a0, a1) || !beyond(b0, b1)) return 0;

  auto candidate = FreshCandidate(dc, mask, false);
  IntgDmContext& ctx = candidate->ctx;
  IntgDmQuad& quad = candidate->quad;
  // The vertical leg is the one that turns the same way round as the corner driver's.
  const int64_t turn =
      int64_t{(a1.x - a0.x) >> 8} * ((b1.y - b0.y) >> 8) - int64_t{(a1.y - a0.y) >> 8} * ((b1.x - b0.x) >> 8);
  if (turn > 0) {
    std::swap(a0, b0);
    std::swap(a1, b1);
  }
  auto& p = quad.corners;
  p = {corner, a1, {}, b1};
  CompleteParallelogram(quad);
  // Tested on the rough quad before tracing and again below on the fitted one; p is a reference,
  // so it shows the corners as they then are. Nonzero means implausible.
  if (IntgDmQuadPlausible(ctx, p) != 0) return 0;
  quad.legDir = {ScaledTo(IntgPointSub(a1, a0), kIntgFixedOne), ScaledTo(IntgPointSub(b1, b0), kIntgFixedOne)};

  IntgDmBuffers& work = IntgDmWork();
  work.fineStep = false;
  LegEnds legs;
  const int32_t startContrast = kEdgeLegContrast;
  if (!TraceLegs(ctx, corner, legs, startContrast, true)) return 0;
  if (!CornerFromLegLines(quad)) return 0;
  CompleteParallelogram(quad);
  if (IntgDmQuadPlausible(ctx, p) != 0) return 0;
  // When the timing edges give no corner, both leg ends are needed; unlike in ReadCorner, there is
  // no falling back on the parallelogram.
  if (!IntgDmAlignCorners(ctx) && (!legs.Both() || !IntgDmCornerFromLegEnds(ctx, legs.ends[0], legs.ends[1]))) return 0;
  const auto beforeCheck = quad.corners;
  if (!IntgDmQuadValid(quad)) return 0;
  quad.corners = beforeCheck;
  // The -1 for no spacing becomes 0 here, and a spacing on one side alone is not enough.
  return SizeAndRead(ctx, true) > 0 ? 1 : 0;
}

// Fills the table of entries with these functions, so it must run before they are called through
// it. The two quad drivers still return 0 until the work buffers are ready.
void IntgInstallDataMatrix() {
  IntgDecoderEntries& entries = IntgEntries();
  entries.dmAllocBuffers = IntgDmAllocBuffers;
  entries.dmFreeBuffers = IntgDmFreeBuffers;
  entries.decodeDataMatrixQuad = IntgDecodeDataMatrixQuad;
  entries.decodeDataMatrixAtEdge = IntgDecodeDataMatrixAtEdge;
  entries.decodeDataMatrix = IntgDecodeDataMatrix;
  IntgDmPreparePlacement();
}

}  // namespace kestro
