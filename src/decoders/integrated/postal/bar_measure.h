// The measurement shared by every postal decoder: from the finder's line through a code to the list of its bars, each
// classed by the height zones it reaches.
//
// The line's ends are walked out to the ends of the code, the code is resampled into a strip of rows across the bars,
// a band search finds the tracker zone and the zones above and below it, and one grey profile per zone gives every
// bar's level. The bars themselves are the minima of the tracker profile after a band-pass filter around the bar
// frequency.
#pragma once

#include <optional>

#include "decoders/integrated/postal/postal.h"

namespace kestro {

// Fills ctx.bars (a count of 0 when the line holds no measurable code), ctx.refinedStart and ctx.refinedEnd, and
// the owner's candidate quadrilateral with the strip.
void IntgPostalMeasureBars(IntgPostalContext& ctx);

// The POSTNET and PLANET types are measured with two-bit coarse classes; the four-state codes with one bit.
bool IntgPostalUsesPostnetMeasurement(const IntgPostalContext& ctx);

// The walking direction along the line, corrected for the skew of the bars against it; 20.12 per profile sample.
IntgPoint IntgPostalEstimateSkew(const IntgPostalContext& ctx);

// Where a walk from the line's middle along direction leaves the code, in whole pixels. budget counts the steps that
// the two walks share.
Point IntgPostalWalkToEnd(const IntgPostalContext& ctx, IntgPoint middle, IntgPoint direction, int probeSpacing,
                          int& budget);

}  // namespace kestro
