// Turning a rough L corner into a fitted quadrilateral: the solid finder legs are traced and their ends found, the
// timing corner is constructed or fitted, the module spacing along the timing sides gives size hypotheses, and the
// timing-side lines are refined for the size chosen. 20.12 unless a float line is named.
#pragma once

#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// The edge width of one leg, from four profiles across it, into legWidth.
void IntgDmLegWidth(IntgDmContext& ctx, IntgPoint corner, int leg, int scale);

// Traces leg 0 (towards P1) or 1 (towards P3), or, in the raw variant, side 2 or 3, from start; fills the leg's
// line, its traced points and the quad's leg end.
bool IntgDmTraceLeg(IntgDmContext& ctx, IntgPoint start, int leg);

struct IntgDmLegEnd {
  IntgPoint end;
  IntgPoint offset;  // half a module along the timing side that starts there
};
// Where the traced leg ends, walking along it. Polls the host.
std::optional<IntgDmLegEnd> IntgDmFindLegEnd(IntgDmContext& ctx, int leg);
// Back from the first inner module onto the leg's edge; nothing when the offset is too short to trust.
std::optional<IntgPoint> IntgDmAdjustLegEnd(const IntgDmLegEnd& legEnd);

// The fourth corner from the two leg ends and their offsets, by following both timing sides.
bool IntgDmCornerFromLegEnds(IntgDmContext& ctx, const IntgDmLegEnd& e1, const IntgDmLegEnd& e3);

// 0 when the quad looks like a Data Matrix symbol (dark share and edge count on seven segments), nonzero when not.
int IntgDmQuadPlausible(const IntgDmContext& ctx, const std::array<IntgPoint, 4>& corners);
// P2 and the two leg ends moved onto the edges; false when a search fails.
bool IntgDmAlignCorners(IntgDmContext& ctx);
// The corners from the four side lines; true when they make a simple quadrilateral.
bool IntgDmQuadValid(IntgDmQuad& quad);

struct IntgDmSpacing {
  IntgPoint moduleStep;
  int32_t modules = 0;
};
// The module spacing along the side s0-s1, from lines laid inside it; s2 and s3 are the band's far corners.
std::optional<IntgDmSpacing> IntgDmTimingSpacing(IntgDmContext& ctx, IntgPoint s0, IntgPoint s1, IntgPoint s2,
                                                 IntgPoint s3);

// Up to three sizes, best first; none is a failure.
int IntgDmSizeHypotheses(IntgDmContext& ctx, std::span<IntgDmHypothesis, kIntgDmMaxHypotheses> out);
int IntgDmCountCrossings(IntgDmContext& ctx, IntgPoint a, IntgPoint b, int32_t moduleScale);

// Refits timing side 2 (top, with the columns) or 3 (right, with the rows) from the edges of its dark modules.
bool IntgDmRefineTimingLine(IntgDmContext& ctx, int side, int modules);

// Fits points given in 20.12; accepted when their mean squared distance from the line is small.
std::optional<IntgLineF> IntgDmFitLineChecked(const int32_t* x, const int32_t* y, int n);

}  // namespace kestro
