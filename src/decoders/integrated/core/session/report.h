// Results go to the host once per decode: a repeat of what this decode has reported is dropped, and after a result
// with data the host is asked whether to go on.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "decoders/integrated/core/session/quad.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgResult;

// What this decode has reported, so that a repeat can be dropped.
struct IntgReportedResult {
  uint32_t letter = 0;  // with its flags
  Bytes data;
  Point centre;
};

// Reports the result unless it repeats an earlier one; a stop from the host leaves the decode at once.
void IntgReportResult(IntgDecodeContext& ctx, IntgResult& result);

// The result's corners from ctx's quad, in the order that its symbology and orientation ask for, then the band
// offset added to its rows.
void IntgSymbolCornersToResult(const IntgDecodeContext& ctx, IntgResult& result, uint32_t orientation);
// The same from a given quad, without the offset.
void IntgPlaceResultCorners(const CandidateQuad& quad, IntgResult& result, uint32_t orientation);

}  // namespace kestro
