// The periodic-texture sub-engine, which finds postal codes: rows of equally spaced bars. Each pass probes a square
// grid of short lines round the centre of the frame at one of four bar pitches and one of four orientations, measures
// how strongly each probe oscillates, pairs oscillating stretches of neighbouring probe columns into candidate lines
// across the bars, keeps the best, and hands the best new ones, with a sample spacing measured by the FFT, to the
// postal decoder.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/session/session.h"

namespace kestro {

struct IntgDecodeContext;

bool IntgPeriodicTextureInit(IntgDecodeParams& request);
// A pass over one scale and orientation; false from the seventeenth call on.
bool IntgPeriodicTextureRun(IntgDecodeContext& ctx);
void IntgPeriodicTextureDestroy(IntgDecodeParams& request);

extern const SubEngineTable kIntgPeriodicTextureSubEngine;

// How strongly sixteen samples a quarter pitch apart oscillate: the product of the clamped differences to both
// neighbours two samples away, summed; at most 11532.
int32_t IntgOscillationEnergy(const std::array<int32_t, 16>& s);

// The postal reference region of the settings, as a quadrilateral in the candidate order; resets the best score.
void IntgPostalRegion(IntgDecodeContext& ctx);

}  // namespace kestro
