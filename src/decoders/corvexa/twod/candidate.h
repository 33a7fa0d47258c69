// One seed of the search: its outline is traced and offered to the readers that its shape suggests.
#pragma once

#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {

enum class CvxSeedKind {
  Any,
  QrFinder,  // where one is expected: only that reader is tried, and the outline is not marked as visited
};

// The seed is in pixels of the bit image. A reader commits what it reads.
void CvxTraceCandidate(CorvexaContext& ctx, CvxCrossing seed, CvxSeedKind kind);

// Takes one step on the bit image and traces the boundary that the step crosses, if any.
void CvxStepAndTrace(CorvexaContext& ctx, CvxLineWalker& walker, CvxSeedKind kind);

inline bool CvxNothingRead(const CorvexaContext& ctx) { return ctx.result.Is(CvxState::Nothing); }

}  // namespace kestro
