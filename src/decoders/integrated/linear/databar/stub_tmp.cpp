#include "decoders/integrated/linear/databar/databar.h"
#include "decoders/integrated/linear/databar/expanded.h"
namespace kestro {
void IntgDecodeDataBarExpandedLinked(IntgDecodeContext&, bool) {}
void IntgScanDataBarLimitedForward(const int16_t*, uint32_t, IntgDecodeContext&) {}
void IntgScanDataBarLimitedBackward(const int16_t*, uint32_t, IntgDecodeContext&) {}
}  // namespace kestro
