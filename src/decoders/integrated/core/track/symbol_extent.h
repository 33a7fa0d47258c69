// The geometry of a linear candidate around its scan segment: where the bars end on either side (two corners of the
// candidate quad), a segment square across the bars for the trackers to start on, and the far corners once a
// character has been read. The core is an edge-pattern follower: the strongest stretch of edges on the segment is
// taken as a template and followed sideways, line by line, both ways until it fades; where it fades the bars end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/context.h"

namespace kestro {

// Which corners a bar-end trace writes and how its segment is lengthened first.
struct IntgEdgeTraceSpec {
  int slot = 0;                // k: corners ck and ck+1, and side points k and k + 1
  int moduleCount = 0;         // denominator of the extension; 0 moves nothing
  bool useEnd = false;         // the corners come from the end points of the traced lines, else from their starts
  bool extendEnd = false;      // the extension moves the end, else the start
  int extendBy = 0;            // numerator of the extension; cleared once applied to an input segment
  int traceSteps = 0;          // for IntgRefineBarEdges
  bool extendInput = false;    // the extension moves the input segment; else the chosen traced points, and only when
                               // useEnd equals extendEnd
  bool sameValueOnly = false;  // IntgLatticeRows uses only cells that hold the column's result
  std::optional<IntgLineF> lineOut;  // IntgLatticeRows: the line of the cell whose trace succeeded
};

// Both ends of the bars that seg crosses, into corners (first the end on the left of the scan direction, rows growing
// downward; exchanged when the layout word is set). False when no template was found: corners then get a stub pair
// two pixels apart across the scan line.
bool IntgFindSymbolExtent(const IntgDecodeContext& ctx, const IntgScanSegment& seg, std::span<Point, 2> corners,
                          int window, int minEnergy, int maxSteps);
// Whether the candidate is to be skipped: inside a found region, without a template, or with bars shorter than 10
// pixels. Writes c0 and c1.
bool IntgIsRegionDecoded(IntgDecodeContext& ctx, int window);

// Result bits of the corner refinement: the first refinement's moved ends, plus 2 for the cross segment, plus the
// second refinement's.
inline constexpr int kIntgCrossSegmentMade = 2;
// The scan segment as floats and the cross segment square to c0-c1 through its middle, each end refined onto its
// edge when refine is set.
int IntgRefineCorners(IntgDecodeContext& ctx, bool refine, float factor);
// The same with the cross segment turned by angle (radians), always refined.
int IntgRefineCornersRotated(IntgDecodeContext& ctx, float factor, float angle);

// Corners ck, ck+1 from a search segment of the scan segment's length, centred on the middle of a read cell's line;
// out gets the search segment. False when the follower failed.
bool IntgMapModuleToImage(IntgDecodeContext& ctx, const IntgLineF& line, IntgScanSegment& out, int k);
// Corners c2, c3 from a search segment ending at (or starting from) p.
bool IntgMapModuleToImage2(IntgScanSegment& out, IntgPointF p, IntgDecodeContext& ctx);

// Lengthens a 20.12 segment as trace asks, once.
void IntgExtendSegment(IntgLine& seg, IntgEdgeTraceSpec& trace);
// Corners of trace's pair from the traced edge lines.
void IntgStoreTracedCorners(IntgDecodeContext& ctx, const IntgEdgeTraceSpec& trace);
// Traces the bar ends from seg and stores trace's pair of side points; true when they lie more than a few pixels apart.
bool IntgStepAlongEdge(IntgDecodeContext& ctx, const IntgLineF& seg, IntgEdgeTraceSpec& trace);

}  // namespace kestro
