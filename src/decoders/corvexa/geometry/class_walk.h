// Walking up to the next change of pixel class.
#pragma once

#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {

struct CorvexaContext;

// Takes at most the walker's full number of steps, wherever it stands, and stops on the first point that is not of
// pixelClass (a point outside the image never is). Answers the class of the point where it stopped.
int CvxWalkToChange(const CorvexaContext& ctx, CvxLineWalker& walker, int pixelClass);
int CvxWalkBackToChange(const CorvexaContext& ctx, CvxLineWalker& walker, int pixelClass);

// What lies along a direction, in pixel classes.
enum class CvxClassEdge { AllZero, ZeroToOne, OneToZero, AllOne };

// Looks for a change of class within +-reach and moves p a quarter of the way to it. The side on which an edge of
// the preferred kind would lie is searched first; without a preference the nearer change is taken.
CvxClassEdge CvxFindClassEdge(const CorvexaContext& ctx, CvxPoint& p, CvxPoint reach,
                              std::optional<CvxClassEdge> preferred = std::nullopt);

}  // namespace kestro
