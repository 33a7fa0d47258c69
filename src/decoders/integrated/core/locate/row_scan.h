// The horizontal scan-line sub-engine: rows fanned out from the centre of the frame, each turned into a signed edge
// list and offered to the finders of the matrix symbologies that look along rows (QR Code, MaxiCode, Aztec, Han Xin).
//
// An edge list holds column positions minus 2, the centre convention of the wide row gradient: positive for a rising
// edge (dark to light, to the right), negative for a falling one.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/session.h"

namespace kestro {

struct IntgDecodeContext;

// Builds the scan plans for the request's image; false when the buffers cannot be had.
bool IntgRowScanInit(IntgDecodeParams& request);
// Up to 15 rows of the plans, continuing where the last call stopped; false once every plan is done.
bool IntgRowScanRun(IntgDecodeContext& ctx);
void IntgRowScanDestroy(IntgDecodeParams& request);
// Sizes the buffers for frames up to width x height, so that their decodes allocate nothing.
void IntgRowScanReserve(int32_t width, int32_t height);

extern const SubEngineTable kIntgHorizontalScanSubEngine;

// How strong a gradient value must be to make an edge.
enum class IntgEdgeMode {
  Normal = 0,
  Sharpened = 1,   // the sharpened row gradient, whose values run higher
  SmallRings = 2,  // the small bull's-eye rings
};

// The signed edge list of a gradient profile whose first value belongs to position x: a falling edge at each local
// maximum above the mode's threshold, a rising one at each local minimum below its negative, the first of equal
// values winning. gradient holds n + 1 values: the last is overwritten with the end mark. Returns the count written.
int IntgFindProfileEdges(int32_t* gradient, int32_t* out, int32_t x, int n, IntgEdgeMode mode);

// Which finders see an edge list.
struct IntgRowFinders {
  bool qr = false;
  bool hanXin = false;
  bool maxiCode = false;
  bool aztec = false;
};

// Offers one edge list to the chosen finders, in the order QR Code, MaxiCode, Aztec, Han Xin. Every finder sees the
// list as it was made.
void IntgRowFinderDispatch(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx, IntgRowFinders finders);

}  // namespace kestro
