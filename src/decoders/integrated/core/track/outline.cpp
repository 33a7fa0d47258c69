/*
 * Turns measured geometry into quadrilaterals and per-module vectors. One entry point fits a ring
 * of edge points and divides the fitted sides by the module count. The other is called repeatedly
 * on one state: the first call takes four corners, traced from two lattice columns or supplied by
 * the caller, and forms the side and end lines. That call also moves the phase on, so later calls
 * reuse the stored corners and lines to place a target and two step vectors for a chosen column.
 */
#include "decoders/integrated/core/track/outline.h"

#include <cmath>

#include "decoders/integrated/core/locate/quad_fit.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

// (a - b) / 2 + (c - d) / 2, each halving an arithmetic shift.
IntgPoint HalfDifferences(IntgPoint a, IntgPoint b, IntgPoint c, IntgPoint d) {
  return IntgPointAdd(IntgPointShr(1, IntgPointSub(a, b)), IntgPointShr(1, IntgPointSub(c, d)));
}

// Truncates towards zero; k must not be 0, which IntgRefineQuadEdges checks before calling.
IntgPoint Divided(IntgPoint p, int k) { return {p.x / k, p.y / k}; }

IntgPointF AsFloat(Point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

bool Visited(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited; }

const IntgTrackCell* CellAt(const IntgOutlineState& s, int row, int col) {
  const int64_t index = static_cast<int64_t>(row) * s.rowStride + col;
  // The column is checked on its own because a col past rowStride could still give an index inside
  // the lattice, in the next row.
  if (col < 0 || col >= s.rowStride || index < 0 || index >= static_cast<int64_t>(s.lattice.size())) return nullptr;
  return &s.lattice[static_cast<size_t>(index)];
}

// The bar ends at the first cell of col holding value whose trace gives two corners far enough apart.
bool TraceColumnEnds(IntgOutlineState& s, int col, int value, int slot, bool useEnd, bool swapLine) {
  // Only failed traces count towards this limit; unvisited cells and cells with another value are
  // passed over freely.
  constexpr int kMostRefusals = 3;
  int refusals = 0;
  for (int row = 0; row < s.rowCount; ++row) {
    const IntgTrackCell* cell = CellAt(s, row, col);
    if (cell == nullptr || !Visited(*cell) || cell->value != value) continue;
    IntgEdgeTraceSpec trace{.slot = slot, .useEnd = useEnd, .traceSteps = 2 * s.moduleCount};
    const IntgLineF line = s.letter == 'E' && swapLine ? TrackLineReversed(cell->line) : cell->line;
    if (IntgStepAlongEdge(*s.ctx, line, trace)) return true;
    if (++refusals == kMostRefusals) return false;
  }
  return false;
}

bool TraceCorners(IntgOutlineState& s) {
  const bool fromEnds = !s.endFlag;
  // Both columns must succeed, from opposite line ends, before the four side points are read.
  if (!TraceColumnEnds(s, s.firstColumn, s.firstColumnValue, 0, fromEnds, s.swapFirstLine)) return false;
  if (!TraceColumnEnds(s, s.lastColumn, s.lastColumnValue, 2, !fromEnds, s.swapLastLine)) return false;
  const std::array<Point, 4>& p = s.ctx->edges.sidePoints;
  // The two orders are each other's reverse, and letter 'E' reads layout the opposite way to the
  // other letters: with layout set, 'E' gives p[0], p[2], p[3], p[1] and 'A' gives p[1], p[3],
  // p[2], p[0].
  const bool forward = s.letter == 'E' ? s.layout : !s.layout;
  s.corners = forward ? std::array<Point, 4>{p[0], p[2], p[3], p[1]} : std::array<Point, 4>{p[1], p[3], p[2], p[0]};
  return true;
}

// The sides run in the same sense, and both end lines run from side B to side A. Setting the phase
// here makes the next call fit a column.
void FormLines(IntgOutlineState& s) {
  const IntgPointF q0 = AsFloat(s.corners[0]), q1 = AsFloat(s.corners[1]);
  const IntgPointF q2 = AsFloat(s.corners[2]), q3 = AsFloat(s.corners[3]);
  s.sideA = {q0, q1};
  s.sideB = {q3, q2};
  s.endLine1 = {q3, q0};
  s.endLine2 = {q2, q1};
  s.phase = IntgOutlinePhase::FitSide;
}

bool FitSide(IntgOutlineState& s) {
  if (s.moduleCount == 0 || s.output == nullptr) return false;
  const IntgLineF& side = s.sideFlag ? s.sideA : s.sideB;
  const IntgPointF none{-1.0f, -1.0f};
  IntgPointF centre = none;
  const IntgTrackCell* kept = nullptr;
  float nearest = 0;
  for (int row = 0; row < s.rowCount; ++row) {
    const IntgTrackCell* cell = CellAt(s, row, s.column);
    if (cell == nullptr || !Visited(*cell) || cell->value != s.expectedValue) continue;
    centre = TrackPointScaled(TrackPointSum(cell->line.start, cell->line.end), 0.5f);
    const float cross = IntgPointLineCrossF(side, centre);
    if (kept == nullptr || cross < nearest) {
      kept = cell;
      nearest = cross;
    }
  }
  if (centre == none || kept == nullptr) return false;
  // The rows' direction at the kept cell, interpolated between the two end lines.
  const float d1 = IntgPointLineCrossF(s.endLine1, centre), d2 = IntgPointLineCrossF(s.endLine2, centre);
  if (d1 + d2 == 0) return false;
  // When d1 is 0, r is 1 and the direction is q0 - q3; when d2 is 0 it is q1 - q2. Distances 10
  // and 30 give r = 0.75.
  const float r = d2 / (d1 + d2);
  const IntgPointF q0 = AsFloat(s.corners[0]), q1 = AsFloat(s.corners[1]);
  const IntgPointF q2 = AsFloat(s.corners[2]), q3 = AsFloat(s.corners[3]);
  const IntgPointF rows = TrackPointSum(TrackPointScaled(TrackPointDifference(q1, q2), 1.0f - r),
                                        TrackPointScaled(TrackPointDifference(q0, q3), r));
  const IntgPointF towardSide = s.sideFlag ? rows : TrackPointScaled(rows, -1.0f);
  const auto onSide = [&](IntgPointF p) { return IntgIntersectLinesF({p, TrackPointSum(p, towardSide)}, side); };
  // Carries the kept line's ends along the row direction onto the side; either may have no
  // intersection.
  const auto a = onSide(kept->line.start), b = onSide(kept->line.end);
  if (!a || !b) return false;
  const IntgPointF module =
      TrackPointScaled(s.directionFlag ? TrackPointDifference(*a, *b) : TrackPointDifference(*b, *a),
                       1.0f / static_cast<float>(s.moduleCount));
  IntgPointF target = TrackPointSum(s.endFlag ? *a : *b, TrackPointScaled(module, s.firstOffset));
  const double rowsLength = std::sqrt(static_cast<double>(rows.x) * rows.x + static_cast<double>(rows.y) * rows.y);
  if (rowsLength == 0) return false;
  const double moduleLength =
      std::sqrt(static_cast<double>(module.x) * module.x + static_cast<double>(module.y) * module.y);
  // Points along the rows but is as long as one module: a module of 3 and a row vector of 60 give
  // a scale of 0.05.
  const IntgPointF sideVector = TrackPointScaled(rows, static_cast<float>(moduleLength / rowsLength));
  target = TrackPointSum(target, TrackPointScaled(sideVector, s.secondOffset));
  const auto fixed = [](IntgPointF p) {
    // Converts to 20.12 fixed point, so 2.5 becomes 10240.
    return IntgPoint{SaturatingTrunc(p.x * 4096.0f), SaturatingTrunc(p.y * 4096.0f)};
  };
  *s.output = {fixed(target), fixed(module), fixed(sideVector)};
  return true;
}

}  // namespace

bool IntgRefineQuadEdges(const ImageDescriptor& image, IntgQuadSearchState& state) {
  if (state.moduleCount < 1) return false;
  const IntgRingShape shape{
      .pointsPerSide = state.pointsPerSide, .samplesPerSide = state.moduleCount, .inverted = state.inverted};
  const auto fit = IntgFitRingQuad(image, state.ring, shape);
  if (!fit) return false;
  const std::array<IntgPoint, 4>& c = fit->corners;
  state.quad = c;
  state.origin = c[0];
  // Averages two opposite sides before dividing: x lengths of 400 and 420 over 10 modules give
  // (200 + 210) / 10 = 41.
  state.stepA = Divided(HalfDifferences(c[2], c[3], c[1], c[0]), state.moduleCount);
  state.stepB = Divided(HalfDifferences(c[2], c[1], c[3], c[0]), state.moduleCount);
  return true;
}

// A failed trace leaves the phase as it was, so the next call traces again. Once in FitSide the
// phase stays there, and the caller can change the column between calls.
bool IntgFitQuadSides(IntgOutlineState& state) {
  if (state.ctx == nullptr) return false;
  switch (state.phase) {
    case IntgOutlinePhase::TraceFromLattice:
      if (!TraceCorners(state)) return false;
      FormLines(state);
      return true;
    case IntgOutlinePhase::CornersGiven:
      FormLines(state);
      return true;
    case IntgOutlinePhase::FitSide:
      return FitSide(state);
  }
  return false;
}

}  // namespace kestro
