// Engine I's PDF417 reader. A scan line that crosses a row of the symbol shows its start or stop pattern; the row
// finders look for them on the crossing lists of the linear scan and on the peak lists of its fine scan, and the
// decode pass turns one crossing into the whole symbol.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/handoff.h"

namespace kestro {

struct IntgDecodeContext;

// Scan wrappers of the linear dispatcher: the start finder reads the list forwards, the stop finder backwards; the
// flag chooses the pattern looked for (set: the start pattern, clear: the stop pattern).
void IntgFindPdf417Start(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, bool startPattern);
void IntgFindPdf417Stop(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, bool startPattern);

// Finders on the fine scan's peaks; contrast is the line's, direction +1 or -1 along it.
void IntgFindPdf417StopInPeaks(std::span<const IntgFinePeak> peaks, int32_t contrast, int direction,
                               IntgDecodeContext& ctx);
void IntgFindPdf417StartInPeaks(std::span<const IntgFinePeak> peaks, int32_t contrast, int direction,
                                IntgDecodeContext& ctx);

// The pass from the pattern that ctx's scan segment covers. True when a grid was built or the symbol was dealt with
// (decoded, reported as misencoded, or given up as lying mostly outside the frame).
bool IntgDecodePdf417(IntgDecodeContext& ctx, bool startSeen);

// Installs the finders into the linear dispatcher and the fine scan.
void IntgInstallPdf417();

}  // namespace kestro
