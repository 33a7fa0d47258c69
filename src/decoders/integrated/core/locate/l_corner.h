// The Data Matrix L-corner check: one near-vertical and one near-horizontal edge segment of matching slope are tested
// as the two outer edges of a finder L; the corner and the two arm directions are refined on the image, both arms
// must be solid and bordered by a quiet zone, and the corner goes to the Data Matrix readers.
#pragma once

#include <cstdint>
#include <optional>

#include "decoders/integrated/core/locate/grid_scan.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

struct IntgDecodeContext;

// Pairs each segment of an outer list (the current call's segments of one axis and bucket) with the perpendicular
// segments of the grid's other slope table in `bucket` whose slope differs by at most one. s is the spacing of the
// lines that made them. True ends the run call: the host said stop, or a reader asked to give up.
bool IntgPairSegments(IntgDecodeContext& ctx, IntgGridScanState& scan, IntgScanAxis outerAxis,
                      const IntgSegmentList& outer, IntgSegmentGrid& grid, int bucket, int32_t s, float reach);

// Grey samples are XOR-ed with the mask, so that every test sees a dark L on a light ground.
inline constexpr int kIntgDarkOnLight = 0;
inline constexpr int kIntgLightOnDark = 255;

// Moves q back against d onto the steepest dark-to-light step of n samples; false when none is strong enough.
bool IntgFindStepAlong(IntgDecodeContext& ctx, IntgPointF& q, IntgPointF d, int n, int mask);

// Refines the corner p and the arm directions a and b in place and checks both arms; the score is the contrast
// between the quiet zone and the arms, 0 when rejected.
int IntgRefineDmCorner(IntgDecodeContext& ctx, IntgPointF& p, IntgPointF& a, IntgPointF& b, int mask, float reach);

// True when this corner was tried already in the run call, or the list is full; else remembers it.
bool IntgRememberCorner(IntgGridScanState& scan, IntgPointF p);

// Where the line p0 + t a meets the line p1 + u b; the two directions are exchanged when b turns clockwise
// from a on the screen. Nothing for parallel directions.
std::optional<IntgPointF> IntgIntersectArms(IntgPointF p0, IntgPointF& a, IntgPointF p1, IntgPointF& b);

}  // namespace kestro
