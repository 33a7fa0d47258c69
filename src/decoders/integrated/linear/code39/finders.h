// Where a Code 39 symbol is found: the scan wrappers look for its start or stop character with a quiet zone on each
// crossing list, and every find that the registration accepts is decoded.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/handoff.h"

#include "decoders/integrated/linear/code39/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

// mode 0 plain Code 39, 1 the same without a quiet zone required, 2 the dollar variant, 3 it without a quiet zone.
void IntgScanCode39Forward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx);
void IntgScanCode39Backward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx);

// The fine scan's tests. Peaks: index in quarter samples, signed by polarity; value the edge strength. Extremes: the
// minima and maxima of the profile, value negated for a minimum. direction is +1 or -1 along the scan line.
void IntgCode39PatternTest(std::span<const IntgFinePeak> peaks, int32_t strengthThreshold, int direction,
                           IntgDecodeContext& ctx);
// True when a triple of long elements was used.
bool IntgCode39LongBarTest(IntgDecodeContext& ctx, int direction, std::span<const IntgFineExtreme> minima,
                           std::span<const IntgFineExtreme> maxima);

// Decodes the candidate of the current scan segment, then asks for a linked composite component.
void IntgDecodeCode39Candidate(IntgDecodeContext& ctx, IntgCode39Side side, bool variant, bool fromSubEngine);

void IntgInstallCode39(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
