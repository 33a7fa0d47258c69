// The ECC 200 data stage and the result: corrected data codewords through the encodation schemes into text that
// begins with the AIM identifier, then reported.
#pragma once

#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// Errors of the data stage, in errorCode.
inline constexpr int32_t kIntgDmZeroCodeword = 1000;
inline constexpr int32_t kIntgDmEciZero = 1001;
inline constexpr int32_t kIntgDmEciTooLarge = 1002;
inline constexpr int32_t kIntgDmCutOff = 1003;  // a pair, triple, ECI or length runs past the data codewords
inline constexpr int32_t kIntgDmTextFull = 1004;
inline constexpr int32_t kIntgDmProgrammingNotFirst = 1234;
inline constexpr int32_t kIntgDmUnassignedBase = 1100;  // plus the codeword

// Fills text, textLength, the flags, readerProgramming and the result's modifier from dataCount codewords.
void IntgDmDecodeData(IntgDmContext& ctx);

// Runs the data stage when the text is not yet there, then reports; decoded tells whether it did.
void IntgDmFinishResult(IntgDmContext& ctx);

}  // namespace kestro
