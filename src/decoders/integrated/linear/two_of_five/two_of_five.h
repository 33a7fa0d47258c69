// Straight 2 of 5: each digit five bars, two of them wide, with narrow spaces between. One reader serves the variant
// with three-bar start and stop patterns (Industrial, letter 'S') and the one with two-bar patterns (IATA, letter
// 'R'); the registration's letter tells them apart.
#pragma once

#include <cstdint>

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;
struct IntgScanTracker;

void IntgScanTwoOfFiveSStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveSStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveSStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveSStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveRStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveRStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveRStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanTwoOfFiveRStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeTwoOfFive(IntgDecodeContext& ctx, bool fromStart);

// The digit at the tracker's first edge, 0..9, 255 for two wide bars that make no digit, or -1 when the two widest
// bar pairs do not stand clear of the rest.
int IntgTwoOfFiveReadChar(IntgScanTracker& t);

void IntgInstallTwoOfFive(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
