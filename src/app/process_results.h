// The step between decoding and output: service barcodes, rewrites, setting barcodes, and data on its way to the queue.
#pragma once

#include <span>

#include "frontend/decode_result.h"

namespace kestro {

struct ProcessOutcome {
  bool rejected = false;  // the settings turned a result away: the frame does not count as a read
  bool outputQueued = false;
};

// Takes the results of one frame, in the scan task, and changes them in place.
ProcessOutcome ProcessResults(std::span<DecodeResult> results);

}  // namespace kestro
