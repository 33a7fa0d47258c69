// GS1 DataBar in engine I: the scan wrappers of Omnidirectional (with its stacked forms), Limited and Expanded (with
// Expanded Stacked), which find a finder pattern or Limited's check character on a scan line and start the decoder.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

void IntgScanDataBarOmniForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanDataBarOmniBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanDataBarExpandedForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanDataBarExpandedBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanDataBarLimitedForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanDataBarLimitedBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgInstallDataBar(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
