// A probe that settles on an edge by grey-level interpolation, with a threshold of its own, and follows it.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// How the grey changes across a probe, from the left of its step to the right as seen on the image.
enum class CvxProbeCrossing { AllLight, Falling, Rising, AllDark, Outside };

// Positions and the step are in 1/256 pixel.
struct CvxProbe {
  int threshold = 0;
  CvxProbeCrossing kind = CvxProbeCrossing::AllLight;  // to follow; after tracking, what was met last
  CvxPoint at;
  CvxPoint start;
  CvxPoint middle;  // of the tracked stretch, in whole pixels
  CvxPoint step;    // along the edge
  int steps = 0;    // taken so far
};

// From the greys around the probe.
void CvxProbeThreshold(const CorvexaContext& ctx, CvxProbe& probe);

// Moves the probe sideways onto the nearest crossing of its threshold; with `only`, onto one of that kind.
CvxProbeCrossing CvxProbeFindCrossing(const CorvexaContext& ctx, CvxProbe& probe,
                                      std::optional<CvxProbeCrossing> only = std::nullopt);

// Follows the edge until it bends, reverses, or is missed so many times in a row. Leaves the probe on the last point
// found and answers its step count.
int CvxProbeTrack(const CorvexaContext& ctx, CvxProbe& probe, int misses);

}  // namespace kestro
