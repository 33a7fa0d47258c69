// The X'-' finders and the fine scan behind them: a stretch of a scan line that ends in one wide element followed by
// three very narrow ones is registered as a 30-sample candidate window, which is sampled again at four times the
// density and handed to the symbologies that look for their own start or stop patterns in it (Code 39, PDF417,
// Code 128, UPC/EAN).
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/handoff.h"
#include "decoders/integrated/core/session/request.h"

namespace kestro {

struct IntgDecodeContext;

// Walk `pairs` bar-space pairs of a crossing list down from its end, stopping at the sentinels before it.
void IntgFindXDashForward(const int16_t* edgesEnd, int32_t pairs, IntgDecodeContext& ctx);
void IntgFindXDashBackward(const int16_t* edgesEnd, int32_t pairs, IntgDecodeContext& ctx);

// The fine scan of the current scan segment, read along the scan line (direction +1) or against it (-1).
void IntgXDashFineScan(IntgDecodeContext& ctx, int direction);

// The contrast of the edges along the whole current line, as threshold x 256 + 1; -1 when it has none to speak of.
int32_t IntgLineContrast(IntgDecodeContext& ctx);

// Otsu's method over the magnitudes of the values, in 101 bins between their smallest and largest: the threshold, or
// -1 for fewer than ten values or equal ones.
int32_t IntgOtsuThreshold(std::span<const int32_t> values);

// Set up from the request's option words at the scan pattern's init (false when memory is exhausted), and released.
bool IntgFineScanSetup(const IntgDecodeParams& request);
void IntgFineScanRelease();
// Sizes the buffers for frames up to width x height, so that their decodes allocate nothing.
void IntgFineScanReserve(int32_t width, int32_t height);

}  // namespace kestro
