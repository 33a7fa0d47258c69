// Fitting the sides of a quadrilateral to the ink inside it. Points have the context's fraction bits.
#pragma once

#include <array>

#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {

struct CorvexaContext;

// Whether more than `percent` of the line, without its end, has class 1. It is looked at every `spacing` units.
bool CvxRunDominates(const CorvexaContext& ctx, int percent, CvxPoint from, CvxPoint to, int spacing = 1);

// Both move the two sides that meet at `corner`. The first walkers of `previous` and `corner` carry the side between
// those two, and the second walkers of `corner` and `next` the other side; all four must point inwards.
//
// Pulls the sides back until they are clear of ink; false when they are not after so many rounds.
bool CvxWalkPairRetract(const CorvexaContext& ctx, CvxWalkerPair& previous, CvxWalkerPair& corner, CvxWalkerPair& next,
                        int rounds, int step);
// Moves each half of a side in or out until all four swing about the edge of the ink; false when they do not.
bool CvxWalkPairFit(const CorvexaContext& ctx, CvxWalkerPair& previous, CvxWalkerPair& corner, CvxWalkerPair& next,
                    int rounds, int step, int spacing = 1);

// The four corners of a quadrilateral, with walkers set up for the two functions above.
class CvxCornerWalkers {
 public:
  explicit CvxCornerWalkers(const Quad& corners);

  Quad Corners() const;
  void StepBack(int step);  // all four sides
  bool Retract(const CorvexaContext& ctx, int corner, int rounds, int step);
  bool Fit(const CorvexaContext& ctx, int corner, int rounds, int step, int spacing = 1);

 private:
  // The first walkers run along the sides 0-1 and 2-3, the second along 1-2 and 3-0.
  static int AlongFirst(int corner) { return corner ^ 1; }
  static int AlongSecond(int corner) { return 3 - corner; }

  std::array<CvxWalkerPair, 4> pairs_;
};

}  // namespace kestro
