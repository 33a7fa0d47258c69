// Read rate and decode times of continuous mode, reported to the host every five frames.
#pragma once

#include <span>

#include "frontend/decode_result.h"

namespace kestro {

void ResetReadStatistics();

// Counts one frame of continuous mode; the caller has checked the scan mode. Does nothing unless a report is wanted.
void UpdateReadStatistics(std::span<const DecodeResult> results);

}  // namespace kestro
