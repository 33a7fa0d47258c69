// From the corrected data codewords of a Grid Matrix symbol to its message.
#pragma once

#include <span>

#include "decoders/corvexa/core/result.h"

namespace kestro {

// Writes and labels the result; a stream that is malformed or has no end code leaves it empty and unread. The header
// of a structured append stays at the front of the message, for the commit.
bool CvxGmDecodeData(std::span<const int> dataWords, MxResult& result);

}  // namespace kestro
