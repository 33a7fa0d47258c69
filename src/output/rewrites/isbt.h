// ISBT 128 blood-bank labels: two Code 128 symbols side by side are one message.
#pragma once

#include <span>

#include "frontend/decode_result.h"
#include "imaging/geometry.h"
#include "settings/profile.h"

namespace kestro::output {

// Edits the ISBT 128 results. When two of them are a configured pair, their join is the only result that remains.
std::span<DecodeResult> IsbtProcess(const SettingsProfile& profile, std::span<DecodeResult> results);

// Whether the two symbols stand side by side, in either order.
bool IsbtPairAdjacent(const Quad& first, const Quad& second);

}  // namespace kestro::output
