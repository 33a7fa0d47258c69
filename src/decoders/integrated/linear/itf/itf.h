// Interleaved 2 of 5: two digits to a character pair, one in the bars and one in the spaces, between a start of four
// narrow elements and a stop of a wide bar, a narrow space and a narrow bar. Read by the tracked pass.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/linear/template/pass.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

void IntgScanItfStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanItfStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanItfStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanItfStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeItf(IntgDecodeContext& ctx, bool fromStart);

// The pair's wide thresholds from its 11 edges (1/64 sample): 640 x a width above its class's threshold is wide.
struct IntgItfThresholds {
  int32_t bar = 0;
  int32_t space = 0;
};
std::optional<IntgItfThresholds> IntgItfPairThresholds(std::span<const int32_t> edges);
// The two digits of the pair at the tracker's first edge, 0..99, or -1.
int IntgItfReadPair(IntgScanTracker& t);

void IntgInstallItf(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
