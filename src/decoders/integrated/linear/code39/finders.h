// Where a Code 39 symbol is found: the scan wrappers look for its start or stop character with a quiet zone on each
// crossing list, and every find that the registration accepts is decoded.
#pragma once

#include <cstdint>

#include "decoders/integrated/linear/code39/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

// mode 0 plain Code 39, 1 the same without a quiet zone required, 2 the dollar variant, 3 it without a quiet zone.
void IntgScanCode39Forward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx);
void IntgScanCode39Backward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx);

// Decodes the candidate of the current scan segment, then asks for a linked composite component.
void IntgDecodeCode39Candidate(IntgDecodeContext& ctx, IntgCode39Side side, bool variant, bool fromSubEngine);

void IntgInstallCode39(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
