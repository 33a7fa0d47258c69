/*
 * Carries out the steps of the divided vector and the spiral, and sets up fans of rays. The four
 * divided steps share one routine for both axes and differ in how they settle the remainder. They
 * all keep it from -(parts / 2) to below (parts + 1) / 2, so they can be mixed while parts stays
 * the same.
 */
#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {
namespace {

// unitsToMove(remainder, extent) settles the remainder of one axis and answers how far that axis moves.
template <typename AxisStep>
void StepBothAxes(CvxDda& dda, int parts, AxisStep unitsToMove) {
  if (parts <= 0) return;
  // Remainders count in 1/parts of a unit, so those of another division mean nothing here.
  if (parts != dda.parts) {
    dda.parts = parts;
    dda.remainder = {};
  }
  dda.at.x += dda.heading.sign.x * unitsToMove(dda.remainder.x, dda.heading.extent.x);
  dda.at.y += dda.heading.sign.y * unitsToMove(dda.remainder.y, dda.heading.extent.y);
}

}  // namespace

void CvxDdaStep(CvxDda& dda, int parts) {
  StepBothAxes(dda, parts, [parts](int& remainder, int extent) {
    int units = 0;
    // An extent of 10 in 4 parts moves 3, 2, 3 and 2 units, leaving remainders of -2, 0, -2 and 0.
    for (remainder += extent; remainder >= (parts + 1) / 2; remainder -= parts) ++units;
    return units;
  });
}

void CvxDdaStepBack(CvxDda& dda, int parts) {
  StepBothAxes(dda, parts, [parts](int& remainder, int extent) {
    int units = 0;
    for (remainder -= extent; remainder < -(parts / 2); remainder += parts) --units;
    return units;
  });
}

void CvxDdaStepDiv(CvxDda& dda, int parts) {
  StepBothAxes(dda, parts, [parts](int& remainder, int extent) {
    // The remainder is at least -(parts / 2), so the dividend is not negative and the division
    // rounds down.
    const int units = (remainder + extent + parts / 2) / parts;
    remainder += extent - units * parts;
    return units;
  });
}

void CvxDdaStepBackDiv(CvxDda& dda, int parts) {
  StepBothAxes(dda, parts, [parts](int& remainder, int extent) {
    const int units = ((parts - 1) / 2 + extent - remainder) / parts;
    remainder += units * parts - extent;
    return -units;
  });
}

int CvxSpiralStep(CvxSpiral& spiral, CvxPoint& cell) {
  static constexpr std::array<CvxPoint, 4> kMoves{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  // The leg upwards leads one cell out into the next ring, which the leg to the right then need not cover.
  static constexpr std::array<int, 4> kExtraSteps{1, -1, 0, 0};

  const CvxPoint move = kMoves[spiral.direction];
  cell += move;
  if (--spiral.stepsLeft == 0) {
    if (spiral.direction == CvxSpiral::kUp) spiral.legLength += 2;
    spiral.direction = (spiral.direction + 1) % 4;
    // With a legLength of 2 the legs are 1 right, 2 down, 2 left and 3 up, the last step up
    // entering the next ring.
    spiral.stepsLeft = spiral.legLength + kExtraSteps[spiral.direction];
  }
  return move.x * spiral.columnStep + move.y * spiral.rowStep;
}

std::optional<CvxRayFan> CvxRayFanInit(CvxPoint centre, int tag, int count) {
  if (count > static_cast<int>(CvxDirTable.size())) return std::nullopt;
  CvxRayFan fan;
  for (int ray = 0; ray < count; ++ray) fan.Push({CvxWalkInit(centre, centre + CvxDirTable[ray]), tag});
  return fan;
}

}  // namespace kestro
