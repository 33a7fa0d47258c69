// Ways of moving over the image in integer steps. No walker knows its end: the user bounds the walk.
#pragma once

#include <algorithm>
#include <optional>

#include "base/static_vector.h"
#include "decoders/corvexa/geometry/angles.h"
#include "decoders/corvexa/geometry/point.h"

namespace kestro {

// A vector taken apart into its size and its sense on each axis.
struct CvxHeading {
  CvxPoint extent;
  CvxPoint sign{1, 1};

  static constexpr CvxHeading Of(CvxPoint v) {
    return {{CvxAbs(v.x), CvxAbs(v.y)}, {v.x < 0 ? -1 : 1, v.y < 0 ? -1 : 1}};
  }
  constexpr bool XMajor() const { return extent.x >= extent.y; }
  constexpr int Major() const { return std::max(extent.x, extent.y); }
  constexpr int Minor() const { return std::min(extent.x, extent.y); }
  constexpr CvxPoint MajorStep() const { return XMajor() ? CvxPoint{sign.x, 0} : CvxPoint{0, sign.y}; }
  constexpr CvxPoint MinorStep() const { return sign - MajorStep(); }
};

// Bresenham's line: every step moves one unit on the major axis.
struct CvxLineWalker {
  CvxPoint at;
  int remainder = 0;
  int steps = 1;  // from the start to the target; the extent on the major axis
  int minorExtent = 0;
  CvxPoint majorStep;
  CvxPoint minorStep;

  constexpr bool XMajor() const { return majorStep.x != 0; }
};

// A walk of no length becomes one diagonal step.
constexpr CvxLineWalker CvxWalkInit(CvxPoint from, CvxPoint to) {
  const CvxHeading heading = CvxHeading::Of(from == to ? CvxPoint{1, 1} : to - from);
  return {from, heading.Major() / 2, heading.Major(), heading.Minor(), heading.MajorStep(), heading.MinorStep()};
}

// From p0 at a right angle to p0-p1, `factor` times as far.
constexpr CvxLineWalker CvxWalkInitPerp(CvxPoint p0, CvxPoint p1, int factor) {
  return CvxWalkInit(p0, p0 + CvxPointPerp(p1 - p0, factor));
}

constexpr void CvxWalkStep(CvxLineWalker& walker) {
  walker.at += walker.majorStep;
  walker.remainder += walker.minorExtent;
  if (walker.remainder >= walker.steps) {
    walker.remainder -= walker.steps;
    walker.at += walker.minorStep;
  }
}

// Not quite the inverse of a step: a steep walker moves sideways already at a remainder of 0. Corner fitting relies
// on the positions that this gives.
constexpr void CvxWalkStepBack(CvxLineWalker& walker) {
  walker.at -= walker.majorStep;
  walker.remainder -= walker.minorExtent;
  if (walker.remainder < (walker.XMajor() ? 0 : 1)) {
    walker.remainder += walker.steps;
    walker.at -= walker.minorStep;
  }
}

constexpr void CvxWalkAdvance(CvxLineWalker& walker, int count) {
  const int64_t total = walker.remainder + int64_t{count} * walker.minorExtent;
  const int wraps = total < walker.steps ? 0 : static_cast<int>(total / walker.steps);
  walker.at += walker.majorStep * count + walker.minorStep * wraps;
  walker.remainder = static_cast<int>(total - int64_t{wraps} * walker.steps);
}

// The same line, each step of the result `count` steps of the given walker.
constexpr CvxLineWalker CvxWalkStrided(CvxLineWalker walker, int count) {
  const int sideways = count * walker.minorExtent;
  walker.majorStep = walker.majorStep * count + walker.minorStep * (sideways / walker.steps);
  walker.minorExtent = sideways % walker.steps;
  return walker;
}

constexpr void CvxWalkRetreat(CvxLineWalker& walker, int count) {
  const int64_t total = walker.remainder - int64_t{count} * walker.minorExtent;
  const int64_t shortfall = (walker.XMajor() ? 0 : 1) - total;
  const int wraps = shortfall <= 0 ? 0 : static_cast<int>((shortfall + walker.steps - 1) / walker.steps);
  walker.at -= walker.majorStep * count + walker.minorStep * wraps;
  walker.remainder = static_cast<int>(total + int64_t{wraps} * walker.steps);
}

// Two directions from one moving point.
struct CvxWalkerPair {
  enum class Leg { First, Second };

  CvxLineWalker first;
  CvxLineWalker second;

  constexpr CvxPoint At() const { return first.at; }

  // Moves along one leg; the walker of the other leg comes along to the new point.
  constexpr void Advance(Leg leg, int count) {
    CvxWalkAdvance(Along(leg), count);
    Rejoin(leg);
  }
  constexpr void Retreat(Leg leg, int count) {
    CvxWalkRetreat(Along(leg), count);
    Rejoin(leg);
  }

 private:
  constexpr CvxLineWalker& Along(Leg leg) { return leg == Leg::First ? first : second; }
  constexpr void Rejoin(Leg moved) { (moved == Leg::First ? second : first).at = Along(moved).at; }
};

constexpr CvxWalkerPair CvxWalkPairInit(CvxPoint from, CvxPoint firstTarget, CvxPoint secondTarget) {
  return {CvxWalkInit(from, firstTarget), CvxWalkInit(from, secondTarget)};
}

// A walker over a pixel buffer.
struct CvxStrideWalker : CvxLineWalker {
  int stride = 0;
};

constexpr CvxStrideWalker CvxStrideWalkInit(CvxPoint from, CvxPoint to, int stride) {
  return {CvxWalkInit(from, to), stride};
}

// Answers by how much the offset into the buffer changes.
constexpr int CvxStrideWalkStep(CvxStrideWalker& walker) {
  const CvxPoint before = walker.at;
  CvxWalkStep(walker);
  const CvxPoint moved = walker.at - before;
  return moved.x + moved.y * walker.stride;
}

// Moves by one nth of a vector at a time, carrying the rounding error.
struct CvxDda {
  CvxPoint at;
  CvxHeading heading;
  CvxPoint remainder;
  int parts = 0;  // of the last step; a change forgets the remainders

  constexpr int Extent() const { return heading.Major(); }
};

constexpr CvxDda CvxDdaInit(CvxPoint from, CvxPoint to) { return {from, CvxHeading::Of(to - from)}; }

// Nothing moves unless parts is positive. The forms that divide are quicker for steps of many units.
void CvxDdaStep(CvxDda& dda, int parts);
void CvxDdaStepBack(CvxDda& dda, int parts);
void CvxDdaStepDiv(CvxDda& dda, int parts);
void CvxDdaStepBackDiv(CvxDda& dda, int parts);

// Visits the rings around a cell one after the other, clockwise, beginning straight above it.
struct CvxSpiral {
  enum Direction { kUp, kRight, kDown, kLeft };

  int columnStep = 1;
  int rowStep = 0;
  int stepsLeft = 1;
  int direction = kUp;
  int legLength = 0;
};

constexpr CvxSpiral CvxSpiralInit(int columnStep, int rowStep) { return {columnStep, rowStep}; }

// Moves the cell and answers by how much its offset changes.
int CvxSpiralStep(CvxSpiral& spiral, CvxPoint& cell);

struct CvxRay : CvxLineWalker {
  int tag = 0;  // the user's
};

using CvxRayFan = StaticVector<CvxRay, CvxDirTable.size()>;

// Rays in the first `count` directions of CvxDirTable; none when there are not so many.
std::optional<CvxRayFan> CvxRayFanInit(CvxPoint centre, int tag, int count);

}  // namespace kestro
