// The outline of a decoded linear symbol: its first and last bar followed in both directions across the scan, the
// result checked by counting bar crossings just outside it, and corners that look wrong rebuilt along the long edges.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/geometry/lines.h"

namespace kestro {

// What one trace of a bar learnt.
struct QvoTraceRecord {
  int stepsPerIrregular = 0;  // 0 when every step was regular
  QvoPoint drift;             // accumulated crosswise drift of the irregular steps
  int meanDrift = 0;          // 0 marks a good corner
  QvoPoint direction;         // the trace's final 11-bit direction, out of the symbol
  int crossings = 0;          // bar crossings just outside the outline; 0 when few
  int threshold = 0;
  int meanDrift100 = 0;  // mean drift x 100
};

// The outline cache of the line-tracking state: at most three attempts per end, ends reused once traced.
struct QvoOutlineCache {
  std::array<uint8_t, 2> attempts{};  // start end, far end
  std::array<bool, 2> traced{};
  std::array<std::array<QvoPoint, 2>, 2> ends{};  // the traced points of each end, in full-image coordinates
  int bothDirectionsRequired = 0;                 // non-zero: a bar trace succeeds only when both its directions do
  int tracingStatus = 0;
};

// The tracer's own state, and the outline it stores when all four corners are good.
struct QvoOutlineTrace {
  std::array<QvoTraceRecord, 4> records{};  // 0, 1 the start end's two directions; 2, 3 the far end's
  std::vector<QvoPoint> edgePoints;         // of the last followed edge, at most 200
  std::optional<QvoQuad> stored;            // corners in the order start-first, far-first, start-second, far-second
};

struct QvoOutlineTracer {
  QvoImageFrames& frames;
  QvoOutlineCache& cache;
  QvoOutlineTrace& trace;
};

struct QvoBarTrace {
  QvoPoint end1;  // along (dy, -dx)
  QvoPoint end2;  // the other way; the start point when that pass failed but was not required
  int steps = 0;
};
// Follows the bar at (x, y) both ways across the scan direction d; slot 1 fills records 0 and 1, slot 0 records 2, 3.
std::optional<QvoBarTrace> QvoTraceBarEdge(QvoOutlineTracer& tracer, QvoPoint start, QvoPoint d, int limit,
                                           int gapLimit, int slot);
// Counts bar crossings just outside each corner into the records.
void QvoCountOutlineCrossings(QvoOutlineTracer& tracer, const QvoQuad& quad, int limit1, int limit2);
struct QvoEdgeFollow {
  QvoPoint a;
  QvoPoint b;
};
// Follows the line of bar ends along v, just outside the symbol (u points out of it along the bars).
std::optional<QvoEdgeFollow> QvoFollowOutlineEdge(QvoOutlineTracer& tracer, QvoPoint u, QvoPoint v, QvoPoint start,
                                                  int limit, const QvoQuad& quad);
bool QvoRepairLinearQuad(QvoOutlineTracer& tracer, QvoQuad& quad, int limit1, int limit2);

// The outline of the symbol decoded along p0-p1: points 0, 1 at the start end and 2, 3 at the far end. mode 0 answers
// working-image coordinates without repair; another mode converts to full-image coordinates, repairs and checks,
// and is also the traces' gap limit.
std::optional<QvoQuad> QvoLinearSymbolBounds(QvoOutlineTracer& tracer, QvoPoint p0, QvoPoint p1, int mode,
                                             int startLimit, int farLimit, bool eanUpc);

// The direction of the symbol's long sides, traced from the start end (or the far end) of the last decoded segment;
// (0, 0) when not found.
QvoPoint QvoTraceBarExtent(QvoOutlineTracer& tracer, QvoPoint start, QvoPoint far, int gapLimit, bool fromStart,
                           int limit);

}  // namespace kestro
