// Start and stop patterns found on the current scan line. A wrapper registers each find; the registration refuses
// what is too long to be a real pattern and what this line has found already, and makes an accepted find the current
// scan segment, from which the symbology's decoder starts.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgDecodeContext;

// True: decode it (it is now the current scan segment). False: skip it, too long or found already on this line.
// start and end are the pattern's first and last edge in reading order, positions along the line.
bool IntgRegisterLinearCandidate(IntgDecodeContext& ctx, int32_t start, int32_t end, uint8_t letter, uint8_t modifier);

}  // namespace kestro
