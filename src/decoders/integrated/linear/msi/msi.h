// MSI on the tracked template pass: a digit is four bits, each a bar and a space, so the reader classes the digit's
// bar-space pairs rather than its elements and never needs a module size.
#pragma once

#include <cstdint>

#include "decoders/integrated/linear/template/pass.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

void IntgScanMsiStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanMsiStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanMsiStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanMsiStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeMsi(IntgDecodeContext& ctx, bool fromStart);

// The digit whose nine edges start at the tracker's first edge, 0..9, or -1.
int IntgMsiReadDigit(IntgScanTracker& t);

void IntgInstallMsi(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
