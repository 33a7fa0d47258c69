// From the corrected data codewords of an Aztec symbol to its message.
#pragma once

#include <span>

#include "decoders/corvexa/core/result.h"

namespace kestro {

// Writes and labels the result. The header of a structured append stays in the message, for the commit.
// A stream that breaks off leaves what it had given until then.
void CvxAztecDecodeData(std::span<const int> dataWords, int wordBits, MxResult& result);

void CvxAztecDecodeRune(int value, MxResult& result);

// Of the structured-append header at the start of a message, as far as the message has come.
size_t CvxAztecHeaderLength(std::string_view message);

}  // namespace kestro
