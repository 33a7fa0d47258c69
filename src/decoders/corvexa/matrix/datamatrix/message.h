// From the corrected data codewords of a Data Matrix ECC 200 symbol to its message.
#pragma once

#include <span>

#include "decoders/corvexa/core/result.h"

namespace kestro {

// Writes and labels the result; a malformed stream leaves it empty and unread. The three codewords of a structured
// append stay at the front of the message, for the commit.
bool CvxDmDecodeData(std::span<const int> dataWords, MxResult& result);

}  // namespace kestro
