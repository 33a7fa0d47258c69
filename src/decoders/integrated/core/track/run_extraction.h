// Edges of a tracker's grey profile taken from its extremes rather than from one threshold: every swing from a light
// extreme to a dark one, or back, becomes one edge where the profile crosses a level chosen for that swing. So narrow
// and faint elements survive that a fixed threshold would lose. Positions are in 1/64 sample, as the tracker's edges.
#pragma once

#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

// Finds the extremes by curvature and keeps the swings whose level lies in a band around the global level. Always
// leaves an even count; leaves the edges as they were when the profile is longer than its work buffer.
void IntgExtractRuns(IntgScanTracker& t);

// Finds the extremes in one pass with hysteresis; also fills the amplitudes when edgeValues is set.
void IntgExtractRunsMerged(IntgScanTracker& t);

}  // namespace kestro
