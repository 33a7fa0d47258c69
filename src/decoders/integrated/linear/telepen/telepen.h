// Telepen on the tracked template pass: the reader finds each character's extent itself, since the number of elements
// varies, and whole rows are proved by the modulo 127 check before the columns vote.
#pragma once

#include <cstdint>

#include "decoders/integrated/linear/template/pass.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

void IntgScanTelepenForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTelepenBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeTelepen(IntgDecodeContext& ctx, bool fromStart);

// The character from the tracker's first edge (or back from its last), 0..133, or a negative value.
int IntgTelepenReadChar(IntgScanTracker& t);

void IntgInstallTelepen(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
