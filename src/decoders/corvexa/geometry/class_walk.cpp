/*
 * Steps a line walker over the image until the pixel class changes, and pairs two such walks to
 * find an edge on either side of a point. The single walks move the caller's walker; the edge
 * search runs its own two in opposite directions from one start and moves only the caller's point.
 */
#include "decoders/corvexa/geometry/class_walk.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/pixels.h"

namespace kestro {
namespace {

enum class Sense { Forwards, Backwards };

int WalkToChange(const CorvexaContext& ctx, CvxLineWalker& walker, int pixelClass, Sense sense, int steps) {
  for (int step = 0; step < steps; ++step) {
    sense == Sense::Forwards ? CvxWalkStep(walker) : CvxWalkStepBack(walker);
    if (const int found = CvxPixelClass(ctx, walker.at); found != pixelClass) return found;
  }
  return pixelClass;
}

}  // namespace

int CvxWalkToChange(const CorvexaContext& ctx, CvxLineWalker& walker, int pixelClass) {
  return WalkToChange(ctx, walker, pixelClass, Sense::Forwards, walker.steps);
}

int CvxWalkBackToChange(const CorvexaContext& ctx, CvxLineWalker& walker, int pixelClass) {
  return WalkToChange(ctx, walker, pixelClass, Sense::Backwards, walker.steps);
}

CvxClassEdge CvxFindClassEdge(const CorvexaContext& ctx, CvxPoint& p, CvxPoint reach,
                              std::optional<CvxClassEdge> preferred) {
  struct Search {
    CvxLineWalker walker;
    Sense sense;
    CvxClassEdge finds;
  };
  using enum CvxClassEdge;
  const int ownClass = CvxPixelClass(ctx, p);
  const CvxLineWalker start = CvxWalkInit(p, p + reach);
  // Edges are named along reach: from a point of class 1, a change ahead is OneToZero and a change
  // behind ZeroToOne.
  std::array searches{Search{start, Sense::Forwards, ownClass != 0 ? OneToZero : ZeroToOne},
                      Search{start, Sense::Backwards, ownClass != 0 ? ZeroToOne : OneToZero}};
  if (preferred == searches[1].finds) std::swap(searches[0], searches[1]);

  // A matching preference walks its whole side before the other; otherwise the sides take single
  // steps in turn, and forwards wins a tie.
  const int stepsPerTurn = preferred == searches[0].finds ? start.steps : 1;
  for (int walked = 0; walked < start.steps; walked += stepsPerTurn) {
    for (Search& search : searches) {
      if (WalkToChange(ctx, search.walker, ownClass, search.sense, stepsPerTurn) == ownClass) continue;
      p = CvxPointLerp(p, search.walker.at, 1, 4);
      return search.finds;
    }
  }
  return ownClass != 0 ? AllOne : AllZero;
}

}  // namespace kestro
