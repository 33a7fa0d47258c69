// From Code 128 data characters to the message, its AIM modifier and its flags.
#pragma once

#include <span>

#include "decoders/symbology/linear/code128.h"

namespace kestro {

struct CorvexaContext;

// The first three are those of the start characters; the others imply a first character or two.
enum class CvxCode128Start { A, B, C, Fnc1ThenB, Fnc1ThenC, OneInBThenC, TwoInBThenC };

// Bits of the AIM modifier, which counts from '0'.
inline constexpr int kCvxFnc1First = 1;
inline constexpr int kCvxFnc1Second = 2;
inline constexpr int kCvxLeadingBreak = 4;

// values: without the start and check characters. The code set in force at the end goes to the codeword store.
void CvxCode128Data(CorvexaContext& ctx, std::span<const int> values, CvxCode128Start start);

}  // namespace kestro
