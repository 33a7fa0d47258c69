// Two 2 of 5 codes whose digits are five elements, bar space bar space bar, two of them wide, with a narrow space
// between digits: COOP 2 of 5 (reported as X'5', weights 7, 4, 2, 1, 0, with an optional check digit) and China Post
// 2 of 5 (X'9', weights 1, 2, 4, 7, 0). Both follow the symbol on the tracked template pass; they differ in their
// digit tables, start and stop patterns, side tests and identifiers.
#pragma once

#include <cstdint>

#include "decoders/integrated/linear/template/pass.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

// Option bits of both option words.
namespace five_element_option {
inline constexpr uint32_t kCheckBits = 3;  // X'5' only: 0 none, 1 verified and sent, 2 or 3 verified and removed
inline constexpr int kStripCheckBit = 1;
inline constexpr int kTwoDigitsBit = 29;
inline constexpr int kOneDigitBit = 30;
}  // namespace five_element_option

void IntgScanX5StartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX5StopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX5StartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX5StopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX9StartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX9StopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX9StartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX9StopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeX5(IntgDecodeContext& ctx, bool fromStart);
void IntgDecodeX9(IntgDecodeContext& ctx, bool fromStart);

// The digit whose six edges start at the tracker's first edge, 0..9, or -1.
int IntgX5ReadDigit(IntgScanTracker& t);
int IntgX9ReadDigit(IntgScanTracker& t);

// The start or stop pattern beside the digit on the side tracker's line.
IntgSideCheck IntgX5CheckStart(IntgTemplateState& s, IntgScanTracker& side);
IntgSideCheck IntgX5CheckStop(IntgTemplateState& s, IntgScanTracker& side);
IntgSideCheck IntgX9CheckStart(IntgTemplateState& s, IntgScanTracker& side);
IntgSideCheck IntgX9CheckStop(IntgTemplateState& s, IntgScanTracker& side);

void IntgInstallFiveElement(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
