/*
 * Finds the four corners of a linear symbol by following the outer edges of its first and last
 * bar. The scan line gives one point on each edge, the contour follower learns the edge's
 * direction there, and tracking extends it both ways in steps of about a quarter module. This runs
 * on a finer grid than the line's, and the corners are brought back to whole pixels. Until a
 * convex outline is found, all four corners stay at the aim.
 */
#include "decoders/corvexa/shapes/linear_outline.h"

#include "decoders/corvexa/geometry/bits.h"
#include "decoders/corvexa/geometry/class_walk.h"
#include "decoders/corvexa/geometry/quad.h"
#include "decoders/corvexa/lines/grey_requests.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {
namespace {

using enum CvxClassEdge;

// Where the scan line crosses the edge of an outer bar, and how the class changes there in reading direction.
struct LineEnd {
  CvxPoint point;
  CvxClassEdge kind;
};

// The stretch of that edge found so far; the top lies to the left of the reading direction.
struct BarEdge {
  CvxPoint top;
  CvxPoint bottom;
  CvxClassEdge kind;
  int steps = 2;  // that it is long
};

std::array<LineEnd, 2> EndsOnLine(const CorvexaContext& ctx, int firstEntry, int lastEntry) {
  const bool reversed = ctx.linear.reversed;
  if (ctx.line.readByElements) {
    const int last = static_cast<int>(ctx.line.elements.records.size()) - 1;
    const auto point = [&](int record, bool atLineEnd) {
      return CvxRecordPosToPoint(ctx, record >= 0 && record <= last ? record : atLineEnd ? last : 0);
    };
    return {{{point(firstEntry, reversed), ZeroToOne}, {point(lastEntry, !reversed), OneToZero}}};
  }
  const EdgeList& edges = ctx.line.edges;
  const auto end = [&](int entry, bool atLineEnd) {
    // The outermost entries of the list are not used as bar edges. With 10 entries, anything
    // outside 1 to 8 becomes 1, or 8 at the line's end. Read in reverse, 8 is the first edge, and
    // as an even entry it then turns from background to ink.
    if (entry < 1 || entry >= edges.Count() - 1) entry = atLineEnd ? edges.Count() - 2 : 1;
    return LineEnd{CvxLinePosToPoint(ctx, edges[entry]), (entry % 2 != 0) != reversed ? ZeroToOne : OneToZero};
  };
  return {end(firstEntry, reversed), end(lastEntry, !reversed)};
}

std::optional<CvxContour> StartOnEdge(const CorvexaContext& ctx, const LineEnd& end, CvxPoint module) {
  const int startClass = CvxPixelClass(ctx, end.point);
  // The point may lie on either side of the edge. Where ink should begin, class 0 means that the
  // edge is still ahead and class 1 that it has been passed. The search goes one module at most,
  // so as not to reach a distant bar.
  const bool edgeIsAhead = startClass == (end.kind == ZeroToOne ? 0 : 1);
  CvxLineWalker walker = CvxWalkInit(end.point, edgeIsAhead ? end.point + module : end.point - module);
  for (int step = 0; step < walker.steps; ++step) {
    const CvxPoint before = walker.at;
    CvxWalkStep(walker);
    if (CvxPixelClass(ctx, walker.at) == startClass) continue;
    const auto [ground, ink] = CvxCrossing::Of(before, startClass, walker.at);
    return CvxContourStart(ctx, ground, ink);
  }
  return std::nullopt;
}

// Follows the edge a quarter of a module each way, to learn its direction.
std::optional<BarEdge> CvxFindBarEnds(const CorvexaContext& ctx, const LineEnd& end, CvxPoint module) {
  const auto start = StartOnEdge(ctx, end, module);
  if (!start) return std::nullopt;
  const int reach = (CvxLengthL1(module) + 2) / 4;
  const auto follow = [&](CvxContour contour, auto turn) {
    // The limit on turns ends the walk on a contour that winds about without getting away from the
    // start.
    for (int i = 0; i < 2 * reach && CvxDistL1(contour.at, start->at) < reach; ++i) turn(ctx, contour);
    return contour.at;
  };
  CvxContour facingAhead = *start;
  CvxContourStep(ctx, facingAhead);
  const CvxPoint forwards = follow(*start, CvxContourTurn);
  const CvxPoint backwards = follow(facingAhead, CvxContourTurnMirror);
  // On a straight edge the two ends lie about twice the reach apart. For a module of 32 units the
  // reach is 8, and ends 10 units apart or less are refused as a corner or a speck.
  if (CvxDistL1(forwards, backwards) <= 5 * reach / 4) return std::nullopt;
  // The follower keeps the ink on its left. Where ink begins in reading direction it therefore
  // walks towards the bottom, and where ink ends towards the top.
  return end.kind == ZeroToOne ? BarEdge{backwards, forwards, end.kind} : BarEdge{forwards, backwards, end.kind};
}

// Moves one end along the edge until that has been missed `limit` times in a row.
void CvxTrackBarEdge(const CorvexaContext& ctx, BarEdge& edge, CvxPoint BarEdge::* end, int limit) {
  // The copy runs on over gaps, while the edge itself only takes over positions where the right
  // change of class was found. Its step count includes the gaps, which keeps the mean step right.
  BarEdge ahead = edge;
  for (int missed = 0; missed < limit;) {
    const CvxPoint upwards = ahead.top - ahead.bottom;
    const CvxPoint step = CvxPointDivRound(end == &BarEdge::top ? upwards : -upwards, ahead.steps);
    // There are at least two steps, so the halved count is never zero. The search line is about
    // two steps long.
    const CvxPoint across = CvxPointPerp(CvxPointDivRound(upwards, ahead.steps / 2));
    ahead.*end += step;
    ++ahead.steps;
    const CvxClassEdge found = CvxFindClassEdge(ctx, ahead.*end, across, edge.kind);
    // A step that rounds to nothing counts as a miss; otherwise the same place could be found for
    // ever.
    if (found == edge.kind && step != CvxPoint{}) {
      edge = ahead;
      missed = 0;
    } else if (found == (edge.kind == ZeroToOne ? OneToZero : ZeroToOne)) {
      return;
    } else {
      ++missed;
    }
  }
}

BarEdge MeasureBar(const CorvexaContext& ctx, const LineEnd& end, CvxPoint module, int limit) {
  auto edge = CvxFindBarEnds(ctx, end, module);
  // Without a direction the edge shrinks to the point on the line, top and bottom alike.
  if (!edge) return {end.point, end.point, end.kind};
  CvxTrackBarEdge(ctx, *edge, &BarEdge::bottom, limit);
  // The second call starts from the stretch already lengthened by the first, which gives it a
  // steadier direction.
  CvxTrackBarEdge(ctx, *edge, &BarEdge::top, limit);
  return *edge;
}

}  // namespace

void CvxLinearOutline(CorvexaContext& ctx, int firstEntry, int lastEntry, int limit) {
  constexpr int kUnitsPerModule = 32;
  const int modules = ctx.linear.modules;
  ctx.outline.corners.fill(ctx.aim);
  ctx.outline.scale = 0;
  ctx.outline.modules = modules;
  // No modules would mean a division by zero below, and an edge list needs three entries to have
  // one between its outermost two.
  if (modules == 0 || (ctx.line.readByElements ? ctx.line.elements.records.empty() : ctx.line.edges.Count() < 3))
    return;

  auto ends = EndsOnLine(ctx, firstEntry, lastEntry);
  const CvxFrameGuard guard(ctx.frame);
  const int lineBits = ctx.frame.fractionBits;
  const int bits = CvxShiftToCover(CvxDistL1(ends[0].point, ends[1].point) >> lineBits, kUnitsPerModule * modules);
  // The points were made with the line's fraction bits, so they must be converted before the frame
  // takes the new ones.
  for (LineEnd& end : ends) end.point = (end.point << bits) >> lineBits;
  ctx.frame.fractionBits = bits;
  CvxSetClasses(ctx);

  const CvxPoint module = CvxPointDivRound(ends[1].point - ends[0].point, modules);
  const BarEdge first = MeasureBar(ctx, ends[0], module, limit);
  const BarEdge last = MeasureBar(ctx, ends[1], module, limit);
  Quad corners{first.top, last.top, last.bottom, first.bottom};
  for (CvxPoint& corner : corners) corner = CvxPointDivRound(corner, 1 << bits);
  if (CvxQuadIsConvex(corners)) ctx.outline.corners = corners;
}

}  // namespace kestro
