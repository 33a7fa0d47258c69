/*
 * Moves the sides of a quadrilateral to the edge of the ink by sampling pixel classes along them.
 * CvxRunDominates judges one line. Retracting applies it to whole sides and only moves them
 * outwards, while fitting judges half sides and moves each end in or out every round.
 * CvxCornerWalkers holds the four corners and picks the neighbours for both operations. Moves stay
 * in the walkers even when an operation answers false, so the next call starts from there.
 */
#include "decoders/corvexa/shapes/corner_fit.h"

#include <algorithm>
#include <array>
#include <span>

#include "decoders/corvexa/core/pixels.h"

namespace kestro {
namespace {

using Leg = CvxWalkerPair::Leg;

// The runs that one fit has judged so far. Once its sides swing about the edge of the ink, the same runs come up
// again, and the image has not changed in the meantime.
class JudgedRuns {
 public:
  JudgedRuns(const CorvexaContext& ctx, int spacing) : ctx_(ctx), spacing_(spacing) {}

  bool Inked(CvxPoint from, CvxPoint to) {
    constexpr int kInkPercent = 10;
    // Only the first count_ entries have been filled; a default one would answer for a run from
    // the origin to itself.
    for (const Run& run : std::span(runs_).first(count_)) {
      if (run.from == from && run.to == to) return run.inked;
    }
    const bool inked = CvxRunDominates(ctx_, kInkPercent, from, to, spacing_);
    // Once the ring is full this replaces the oldest run. A fit asks for four runs a round, so 16
    // entries reach back at least four rounds.
    runs_[next_] = {from, to, inked};
    next_ = (next_ + 1) % runs_.size();
    count_ = std::min(count_ + 1, runs_.size());
    return inked;
  }

 private:
  struct Run {
    CvxPoint from;
    CvxPoint to;
    bool inked = false;
  };

  const CorvexaContext& ctx_;
  int spacing_;
  std::array<Run, 16> runs_{};  // the newest, round the ring
  size_t next_ = 0;
  size_t count_ = 0;
};

}  // namespace

bool CvxRunDominates(const CorvexaContext& ctx, int percent, CvxPoint from, CvxPoint to, int spacing) {
  const CvxLineWalker line = CvxWalkInit(from, to);
  // Rounded up, so that the start is sampled even on a line shorter than the spacing: 40 steps at
  // spacing 3 give 14 samples, of which 10 percent allows 1 of ink. The second ink sample then
  // answers true, the 13th of ground false. A line of no length has no samples and answers false.
  const int samples = (line.steps + spacing - 1) / spacing;
  CvxLineWalker walker = CvxWalkStrided(line, spacing);
  int inkAllowed = percent * samples / 100;
  int groundNeeded = samples - inkAllowed;
  const auto judge = [&](auto classOf) {
    for (int sample = 0; sample < samples; ++sample) {
      const int pixelClass = classOf(walker.at);
      if (pixelClass == 1 && --inkAllowed < 0) return true;
      if (pixelClass == 0 && --groundNeeded == 0) return false;
      CvxWalkStep(walker);
    }
    return false;
  };
  return CvxWithPixelClassifier(ctx, [&](const auto& classifier) {
    // The ends are tested once for the whole line, which relies on the area behind Contains being
    // convex.
    if (classifier.Contains(from) && classifier.Contains(to)) {
      return judge([&](CvxPoint p) { return classifier.ClassInside(p); });
    }
    return judge([&](CvxPoint p) { return classifier(p); });
  });
}

bool CvxWalkPairRetract(const CorvexaContext& ctx, CvxWalkerPair& previous, CvxWalkerPair& corner, CvxWalkerPair& next,
                        int rounds, int step) {
  constexpr int kInkPercent = 15;
  const auto pullBack = [&](CvxWalkerPair& neighbour, Leg side) {
    if (!CvxRunDominates(ctx, kInkPercent, corner.At(), neighbour.At())) return false;
    corner.Retreat(side, step);
    neighbour.Retreat(side, step);
    return true;
  };
  for (int round = 0; round < rounds; ++round) {
    // Both sides are tried in every round, the second after the first has moved the corner. Only a
    // round that moves neither answers true, so the moves of the last round are not judged again.
    const bool movedFirst = pullBack(previous, Leg::First);
    const bool movedSecond = pullBack(next, Leg::Second);
    if (!movedFirst && !movedSecond) return true;
  }
  return false;
}

bool CvxWalkPairFit(const CorvexaContext& ctx, CvxWalkerPair& previous, CvxWalkerPair& corner, CvxWalkerPair& next,
                    int rounds, int step, int spacing) {
  constexpr int kSwingsToSettle = 3;
  constexpr unsigned kAllFourWalkers = 0b1111;
  JudgedRuns runs(ctx, spacing);

  // Answers a bit for each end that moved inwards.
  const auto fitSide = [&](CvxWalkerPair& neighbour, Leg side) {
    // Taken before either end moves, so that both halves are judged against the same point.
    const CvxPoint middle = CvxPointDivRound(corner.At() + neighbour.At(), 2);
    unsigned advanced = 0;
    for (CvxWalkerPair* end : {&corner, &neighbour}) {
      const bool clear = !runs.Inked(end->At(), middle);
      if (clear) {
        end->Advance(side, step);
      } else {
        end->Retreat(side, step);
      }
      advanced = advanced << 1 | clear;
    }
    return advanced;
  };

  unsigned lastRound = 0;
  for (int round = 0, swings = 0; round < rounds; ++round) {
    unsigned advanced = fitSide(previous, Leg::First) << 2;
    advanced |= fitSide(next, Leg::Second);
    // A swing is a round in which all four ends turn round, as from 0101 to 1010; any other change
    // starts the count again. Three in a row need four rounds, so fewer rounds can never answer
    // true.
    swings = round > 0 && (advanced ^ lastRound) == kAllFourWalkers ? swings + 1 : 0;
    if (swings == kSwingsToSettle) return true;
    lastRound = advanced;
  }
  return false;
}

CvxCornerWalkers::CvxCornerWalkers(const Quad& corners) {
  for (int k = 0; k < 4; ++k) pairs_[k] = CvxWalkPairInit(corners[k], corners[AlongFirst(k)], corners[AlongSecond(k)]);
}

Quad CvxCornerWalkers::Corners() const { return {pairs_[0].At(), pairs_[1].At(), pairs_[2].At(), pairs_[3].At()}; }

void CvxCornerWalkers::StepBack(int step) {
  for (CvxWalkerPair& pair : pairs_) {
    pair.Retreat(Leg::First, step);
    pair.Retreat(Leg::Second, step);
  }
}

// For corner 0 the neighbours are 3 and 1, and the sides 3-0 and 0-1 move; corner 2 moves the
// other two.
bool CvxCornerWalkers::Retract(const CorvexaContext& ctx, int corner, int rounds, int step) {
  return CvxWalkPairRetract(ctx, pairs_[AlongSecond(corner)], pairs_[corner], pairs_[AlongFirst(corner)], rounds, step);
}

bool CvxCornerWalkers::Fit(const CorvexaContext& ctx, int corner, int rounds, int step, int spacing) {
  return CvxWalkPairFit(ctx, pairs_[AlongSecond(corner)], pairs_[corner], pairs_[AlongFirst(corner)], rounds, step,
                        spacing);
}

}  // namespace kestro
