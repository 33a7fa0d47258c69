/*
 * Checks the whole-number geometry that the decoder's sampling rests on, from rounding and line
 * walking to angles, crossings, quads and grey lookups. The walkers are tested by running two ways
 * to the same place side by side, such as one jump against many single steps, and the rest against
 * values worked out by hand or in floating point.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <set>
#include <utility>

#include "decoders/corvexa/geometry/grey256.h"
#include "decoders/corvexa/geometry/quad.h"
#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {
namespace {

TEST(Rounding, HalvesGoAwayFromZero) {
  EXPECT_EQ(CvxDivRound(5, 2), 3);
  EXPECT_EQ(CvxDivRound(-5, 2), -3);
  EXPECT_EQ(CvxDivRound(7, -4), -2);
  EXPECT_EQ(CvxDivRound(1, 0), 0);
  // A quarter of the way. The product 160000 * 25000 is 4,000,000,000, more than a signed 32-bit
  // number holds.
  EXPECT_EQ(CvxPointLerp({0, 160000}, {160000, 0}, 25000, 100000), (CvxPoint{40000, 120000}));
}

TEST(Walker, ReachesItsTargetAndJumpsAsItSteps) {
  for (const CvxPoint target : {CvxPoint{17, 5}, {-5, 17}, {-9, -9}, {0, -8}, {4, -12}, {12, 0}}) {
    CvxLineWalker stepping = CvxWalkInit({}, target);
    CvxLineWalker jumping = stepping;
    for (int step = 0; step < stepping.steps; ++step) CvxWalkStep(stepping);
    CvxWalkAdvance(jumping, jumping.steps);
    EXPECT_EQ(stepping.at, target);
    EXPECT_EQ(jumping.at, target);
    // Going back up to 29 steps passes the starting point, so the walk must also hold on the far
    // side of it.
    for (int back = 1; back < 30; ++back) {
      CvxWalkStepBack(stepping);
      CvxLineWalker retreating = jumping;
      CvxWalkRetreat(retreating, back);
      EXPECT_EQ(retreating.at, stepping.at);
    }
  }
}

TEST(Walker, StridedLandsWhereAsManyStepsWould) {
  for (const CvxPoint target : {CvxPoint{117, 35}, {-35, 117}, {-90, -90}, {0, -80}, {40, -121}, {3, 100}}) {
    for (const int stride : {1, 2, 7, 8, 16}) {
      CvxLineWalker line = CvxWalkInit({}, target);
      CvxLineWalker strided = CvxWalkStrided(line, stride);
      // The last jump may overshoot the target, and both walkers must still agree there.
      for (int jump = 0; jump * stride < line.steps; ++jump) {
        CvxWalkAdvance(line, stride);
        CvxWalkStep(strided);
        ASSERT_EQ(strided.at, line.at) << target.x << ", " << target.y << " by " << stride;
      }
    }
  }
}

TEST(Dda, CarriesItsRoundingBothWays) {
  for (const auto& [step, back] : {std::pair{&CvxDdaStep, &CvxDdaStepBack}, {&CvxDdaStepDiv, &CvxDdaStepBackDiv}}) {
    CvxDda dda = CvxDdaInit({}, {10, -5});
    // Thirds of 10 are 3.33 and 6.67, rounded to 3 and 7. The remainder is carried from step to
    // step, so the third lands on 10 exactly.
    for (const CvxPoint expected : {CvxPoint{3, -2}, {7, -3}, {10, -5}}) {
      step(dda, 3);
      EXPECT_EQ(dda.at, expected);
    }
    for (const CvxPoint expected : {CvxPoint{7, -3}, {3, -2}, {0, 0}, {-3, 2}}) {
      back(dda, 3);
      EXPECT_EQ(dda.at, expected);
    }
  }
}

TEST(Spiral, FinishesEachRingBeforeTheNext) {
  CvxSpiral spiral = CvxSpiralInit(1, 100);
  CvxPoint cell;
  // Holds the centre from the start, so a return to it or to any other cell makes the insert below
  // fail.
  std::set<int> offsets{0};
  int offset = 0;
  for (int ring = 1; ring <= 4; ++ring) {
    for (int step = 0; step < 8 * ring; ++step) {
      offset += CvxSpiralStep(spiral, cell);
      EXPECT_EQ(std::max(std::abs(cell.x), std::abs(cell.y)), ring);
      // The returned steps add up to a memory offset, here with 1 to the column and 100 to the
      // row.
      EXPECT_EQ(offset, cell.x + 100 * cell.y);
      EXPECT_TRUE(offsets.insert(offset).second);
    }
  }
}

TEST(Angles, FollowTheTrueOnes) {
  for (int step = 0; step < kCvxSineTurn; ++step) {
    const double radians = 2 * std::numbers::pi * step / kCvxSineTurn;
    EXPECT_EQ(CvxSine(step), std::lround(256 * std::sin(radians)));
    EXPECT_EQ(CvxCosine(step), std::lround(256 * std::cos(radians)));
    // Zero points up and angles grow clockwise, with y downwards. The pseudo angle may stray up to
    // 5 from the true one.
    EXPECT_NEAR(CvxPseudoAngle({}, {CvxSine(step), -CvxCosine(step)}, 90), 360.0 * step / kCvxSineTurn, 5);
  }
  EXPECT_EQ(CvxPseudoAngle({}, {1, 1}, 90), 135);
  EXPECT_EQ(CvxPseudoAngle({3, 3}, {3, 3}, 90), -1);
}

TEST(Lines, CrossUnlessParallel) {
  const CvxIntersection crossing = CvxIntersectLines({0, 0}, {160000, 120000}, {0, 120000}, {160000, 0});
  EXPECT_TRUE(crossing.found);
  EXPECT_EQ(crossing.point, (CvxPoint{80000, 60000}));
  const CvxIntersection parallel = CvxIntersectLines({0, 0}, {8, 0}, {0, 4}, {8, 4});
  EXPECT_FALSE(parallel.found);
  // Without a crossing the point is the mean of the four ends: x = (0 + 8 + 0 + 8) / 4.
  EXPECT_EQ(parallel.point, (CvxPoint{4, 2}));
}

TEST(Quads, GrowOnlyWhenClockwise) {
  Quad quad{{{0, 0}, {10, 0}, {10, 5}, {0, 5}}};
  // The left side moves out by 1/10 of the width and the right by 2/10; the height stays. Swapping
  // two corners below reverses the turn, and the quad is then cleared.
  EXPECT_TRUE(CvxQuadGrow(quad, 1, 10, 2));
  EXPECT_EQ(quad, (Quad{{{-1, 0}, {12, 0}, {12, 5}, {-1, 5}}}));
  std::swap(quad[1], quad[3]);
  EXPECT_FALSE(CvxQuadGrow(quad, 1, 10, 1));
  EXPECT_EQ(quad, Quad{});
}

TEST(Grey256, InterpolatesAndStaysInside) {
  Image image(2, 2, 0);
  image.At(1, 1) = 200;
  // Half a pixel in both directions lies between all four pixels: 200 / 4 = 50.
  EXPECT_EQ(CvxGreyBilinear256(std::as_const(image).View(), {128, 128}), 50);
  // The column far outside is held at the last one, and half a row rounds up to row 1.
  EXPECT_EQ(CvxGreyNearest256(std::as_const(image).View(), {9000, 128}), 200);
}

}  // namespace
}  // namespace kestro
