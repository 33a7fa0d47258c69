// Code 93 through the tracked pass: the first character read is a start/stop character, each row of the lattice is
// followed from end to end and proved by its check characters before the columns are voted.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;
struct IntgScanTracker;

void IntgScanCode93Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanCode93Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeCode93(IntgDecodeContext& ctx, bool fromStart);

// The character at the tracker's first edge, 0..54, or -1.
int IntgCode93ReadChar(IntgScanTracker& t);
// The value of five pair widths in modules (each 2..5, the first pair first), or -1.
int IntgCode93ValueOfPairs(std::span<const int32_t, 5> pairs);

// Check characters C and K after the data values (start/stop characters end the data on the left).
bool IntgCode93CheckChars(std::span<const int32_t> values, int modulus, int extra);

void IntgInstallCode93(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
