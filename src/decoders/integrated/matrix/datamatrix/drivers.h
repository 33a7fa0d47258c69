// The doors of the Data Matrix reader for the grid scan's candidates: an L corner with its two leg directions, or two
// leg segments whose corner could not be refined.
#pragma once

#include "decoders/integrated/core/session/handoff.h"

namespace kestro {

struct IntgDecodeContext;

// Above 0 decoded, 0 not, -1 when neither timing side gives a module spacing. mask: 0 dark on light, 255 light on
// dark. variant 1 reads the raw 17 x 17 or 21 x 21 module grid. Once the symbol's outline is fitted, the fitted corner
// and unit leg directions replace the caller's, unless the caller's corner is to be kept (IntgSetting::
// DataMatrixKeepCorner).
int IntgDecodeDataMatrixQuad(IntgDmCorner& corner, IntgDecodeContext& ctx, int mask, int minContrast, int fineStep,
                             int variant);
int IntgDecodeDataMatrixAtEdge(const IntgDmEdgeLeg& legA, const IntgDmEdgeLeg& legB, int mask, IntgDecodeContext& ctx);

// Fills the decoder entries of the Data Matrix reader.
void IntgInstallDataMatrix();

}  // namespace kestro
