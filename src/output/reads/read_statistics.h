// Read rate and decode times of continuous mode, reported to the host every five frames.
#pragma once

#include <span>

#include "frontend/decode_result.h"

namespace kestro {

void ResetReadStatistics();

// Switches the "Dec.Succ." line, which no command does. The line of the test mode has a setting of its own.
void SetStatisticsReport(bool wanted);

// Counts one frame of continuous mode; the caller has checked the scan mode. Does nothing unless a report is wanted.
void UpdateReadStatistics(std::span<const DecodeResult> results);

}  // namespace kestro
