/*
 * Walks the modules of a MaxiCode outwards from the centre and stores a class and a position for
 * each one it samples. Both walks carry state from ring to ring, so SampleUpTo takes the rings
 * strictly in order and never repeats one. The fast walk moves six corners outwards and draws
 * straight sides between them. The adaptive walk is one continuous spiral that predicts a module
 * from neighbours already stored, centres on it, and corrects its steps by what it found.
 */
#include "decoders/corvexa/matrix/maxicode/grid.h"

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/shapes/grid_step.h"

namespace kestro {

using maxicode::kDirections;
using maxicode::Module;

namespace {

constexpr int kSides = kCvxMaxiSides;
constexpr int kAxes = kSides / 2;  // of the lattice

// The direction that many sixths of a turn on.
constexpr int TurnedBy(int direction, int turns) { return (direction + turns) % kSides; }

}  // namespace

CvxMaxiGrid::CvxMaxiGrid(CorvexaContext& ctx, const CvxMaxiLattice& lattice, bool adaptive)
    : ctx_(ctx), lattice_(lattice), adaptive_(adaptive), steps_(lattice.steps) {
  positions_[IndexOf({})] = lattice.centre;
  corners_.fill({lattice.centre});
}

void CvxMaxiGrid::SampleUpTo(int ring) {
  while (ringsDone_ < ring) CvxMaxiSampleRing(++ringsDone_);
}

void CvxMaxiGrid::CvxMaxiSampleRing(int ring) {
  if (!adaptive_) {
    // Every corner must be moved before the sides are drawn, since a side also needs the corner at
    // its far end.
    for (int direction = 0; direction < kSides; ++direction) AdvanceCorner(direction, ring);
    if (ring >= maxicode::kOrientationRing) InterpolateRing(ring);
  } else if (ring == 1) {
    at_ = kDirections[0];
    CvxMaxiGridStep(at_, lattice_.centre + steps_[0]);
    for (const int modules : {0, 0, 0, 1}) CvxMaxiSpiralSide(modules);
  } else {
    // The spiral enters at the first module past corner 5 and ends on corner 5. Ring 2 walks 0, 1,
    // 1, 1, 1 and 2 modules plus six single steps, which makes its 12.
    for (const int modules : {ring - 2, ring - 1, ring - 1, ring - 1, ring - 1, ring}) CvxMaxiSpiralSide(modules);
  }
}

void CvxMaxiGrid::CvxMaxiGridStep(Module module, CvxPoint position) {
  constexpr int kTwoThirdsOfTheWay = 6;
  constexpr int kFourNinthsOfTheWay = 9;
  int moduleClass = maxicode::IsHexagon(module) ? CvxPixelClass(ctx_, position) : kCvxOutside;
  // A point outside the image has no run to centre on, so it keeps its predicted position.
  if (adaptive_ && moduleClass != kCvxOutside) {
    ctx_.probe.point = position;
    CvxCentreRunAlong(ctx_, moduleClass, steps_[TurnedBy(side_, 2)], kTwoThirdsOfTheWay);
    CvxCentreRunAlong(ctx_, moduleClass, steps_[side_], kFourNinthsOfTheWay);
    CvxCentreRunAlong(ctx_, moduleClass, steps_[TurnedBy(side_, 1)], kFourNinthsOfTheWay);
    position = ctx_.probe.point;
    // Centring may have moved the point, so the class is read again there.
    moduleClass = CvxPixelClass(ctx_, position);
  }
  classes_[IndexOf(module)] = moduleClass;
  positions_[IndexOf(module)] = position;
}

// Steps onto the corner, turns, and walks the next side. On side s the walk moves in direction s + 2, and each module
// lies in the directions s and s + 1 from its neighbours in the ring inside.
void CvxMaxiGrid::CvxMaxiSpiralSide(int modules) {
  const auto direction = [this](int turns) { return TurnedBy(side_, turns); };
  const auto neighbour = [&](int turns) { return PositionOf(at_ - kDirections[direction(turns)]); };
  const auto predicted = [&](int turns) { return neighbour(turns) + steps_[direction(turns)]; };

  at_ = at_ + kDirections[direction(2)];
  // On a corner a single neighbour lies in the ring inside, so the prediction uses that one and
  // the module just left.
  CvxMaxiGridStep(at_, CvxPointDivRound(predicted(1) + predicted(2), 2));
  side_ = direction(1);
  for (; modules > 0; --modules) {
    at_ = at_ + kDirections[direction(2)];
    CvxMaxiGridStep(at_, CvxPointDivRound(predicted(0) + predicted(1) + predicted(2), 3));
    const CvxPoint here = PositionOf(at_);
    for (const int turns : {0, 1})
      steps_[direction(turns)] = CvxPointDivRound(steps_[direction(turns)] + here - neighbour(turns), 2);
    CvxPoint& along = steps_[direction(2)];
    // Half is the old step. A quarter each comes from the module just left and from the two inner
    // neighbours, which lie one such step apart.
    along = CvxPointDivRound(along * 2 + (here - neighbour(2)) + (neighbour(0) - neighbour(1)), 4);
  }
}

// The fourth ring runs along the bull's eye's outer dark ring, and from the seventeenth on the corners leave the
// symbol.
void CvxMaxiGrid::AdvanceCorner(int direction, int ring) {
  constexpr int kFinderRing = 4;
  constexpr int kLastCentredRing = 16;
  constexpr int kEitherClass = kCvxOutside;
  Corner& corner = corners_[direction];
  corner.position += steps_[direction];
  if (ring < kFinderRing || ring > kLastCentredRing) return;

  ctx_.probe.point = corner.position;
  // The level measured here is where the next ring's centring starts, so this ring must come
  // first.
  if (ring == kFinderRing) {
    corner.level = CvxCentreOnRun(ctx_, kEitherClass, steps_[direction], 0);
  } else {
    int levels = 0;
    for (int axis = 0; axis < kAxes; ++axis)
      levels += CvxCentreOnRun(ctx_, kEitherClass, lattice_.steps[axis], corner.level);
    corner.level = levels / kAxes;
  }
  corner.position = CvxPointDivRound(corner.position + ctx_.probe.point, 2);
  // Dividing the whole way from the centre by the ring number spreads a corner's error over that
  // many steps.
  steps_[direction] = CvxPointDivRound(corner.position - lattice_.centre, ring);
}

void CvxMaxiGrid::InterpolateRing(int ring) {
  for (int side = 0; side < kSides; ++side) {
    // The far corner is left to the next side, so a ring gets 6 * ring modules without duplicates.
    for (int i = 0; i < ring; ++i) {
      CvxMaxiGridStep(kDirections[side] * ring + kDirections[TurnedBy(side, 2)] * i,
                      CvxPointLerp(corners_[side].position, corners_[TurnedBy(side, 1)].position, i, ring));
    }
  }
}

}  // namespace kestro
