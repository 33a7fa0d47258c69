// Where a Code 128 symbol is found: the scan wrappers look for a start or stop pattern with its quiet zone on each
// crossing list, the fine-scan test looks for them among the peaks of a denser profile, and every find that the
// registration accepts is decoded.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/handoff.h"
#include "decoders/integrated/linear/code128/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

void IntgScanCode128Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanCode128Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanCode128ShortForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanCode128ShortBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

// The fine scan's peaks: index in quarter samples, signed by polarity; value the edge strength. direction is +1 or -1
// along the scan line.
void IntgCode128PatternTest(std::span<const IntgFinePeak> peaks, int32_t strengthThreshold, int direction,
                            IntgDecodeContext& ctx);

// Decodes the candidate of the current scan segment, then asks for a linked composite component.
void IntgDecodeCode128Candidate(IntgDecodeContext& ctx, IntgCode128Mode mode, bool fromSubEngine);

void IntgInstallCode128(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
