#include "decoders/corvexa/twod/passes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/twod/candidate.h"
#include "decoders/corvexa/twod/oriented_line.h"
#include "decoders/corvexa/twod/qr_sweep.h"

namespace kestro {
namespace {

constexpr int kMinBlockScore = 6;

void BeginPass(CorvexaContext& ctx) {
  constexpr int kOcrLinesPerPass = 6;
  CvxLocateRegions(ctx);
  ctx.bits.ForgetTiles();
  ctx.frame = {};
  CvxSetClasses(ctx);
  ctx.result.state = CvxState::Nothing;
  ctx.search.stop = false;
  ctx.search.sideHistory.Clear();
  ctx.search.ocrCandidates.Clear();
  ctx.search.ocrAllowance = kOcrLinesPerPass;
  ctx.times.lastPoll = ctx.Now();
}

void AlternatePolarity(CorvexaContext& ctx) {
  using enum CvxThresholds;
  if (!ctx.menu.On(MenuTag::BothPolarities)) return;
  ctx.image.darkOnLight = !ctx.image.darkOnLight;
  ctx.frame.thresholds = ctx.frame.thresholds == Primary ? Alternative : Primary;
  CvxSetClasses(ctx);
  ctx.bits.ForgetTiles();  // an outline cannot be followed across tiles of different polarities
}

// Every second pair of rounds begins with a step of the sweep, until it has made this many.
void SweepEarly(CorvexaContext& ctx, CvxQrSweep& sweep, int roundsLeft) {
  constexpr int kEarlySteps = 60;
  if (sweep.Active() && sweep.StepsMade() < kEarlySteps && (roundsLeft & 2) != 0) sweep.Step(ctx);
}

struct Block {
  CvxPoint cell;
  int score = 0;
};

Block Highest(const CvxGrid& grid) {
  const auto best = std::ranges::max_element(grid.cells);
  const int index = static_cast<int>(best - grid.cells.begin());
  return {{index % grid.Columns(), index / grid.Columns()}, *best};
}

// The region and the contrast take turns when both are searched.
Block PickBlock(const CorvexaContext& ctx, int round) {
  const bool byRegion = CvxSymbologyEnabled(ctx, cvx_class::kRegionSearch);
  const bool byContrast = CvxSymbologyEnabled(ctx, cvx_class::kBlockSearch);
  if (byRegion && (!byContrast || round % 2 == 0)) {
    const Block block = Highest(ctx.regions.region);
    return {block.cell, block.score / 2};
  }
  return byContrast ? Highest(ctx.regions.contrast) : Block{};
}

// Along two short lines that cross at the grid point, slanted so that no upright edge runs along them.
void CvxSeedBlockLines(CorvexaContext& ctx, CvxPoint cell) {
  const Rect image{0, 0, ctx.View().width - 1, ctx.View().height - 1};
  const CvxPoint centre = cell * kCvxCell;
  for (const CvxPoint reach : {CvxPoint{10, 6}, CvxPoint{6, -10}}) {
    const CvxPoint from = CvxClipPoint(centre + reach, centre - reach, image);
    CvxLineWalker walker = CvxWalkInit(from, CvxClipPoint(centre - reach, from, image));
    for (int step = 0; step < walker.steps && !ctx.Stopped(); ++step) {
      ctx.FeedTheDog();
      CvxStepAndTrace(ctx, walker, CvxSeedKind::Any);
    }
  }
}

// Lowers the scores around the cell, so that the next pick lies elsewhere.
void Consume(CvxRegions& regions, CvxPoint cell) {
  constexpr int kBesideCost = 12;
  constexpr int kCornerCost = 6;
  for (int row = cell.y - 1; row <= cell.y + 1; ++row) {
    for (int column = cell.x - 1; column <= cell.x + 1; ++column) {
      const bool diagonal = row != cell.y && column != cell.x;
      if (regions.contrast.Contains(column, row))
        regions.contrast.At(column, row) -= diagonal ? kCornerCost : kBesideCost;
    }
  }
  regions.contrast.At(cell.x, cell.y) = 0;
  regions.region.At(cell.x, cell.y) = 1;
}

void SearchBlock(CorvexaContext& ctx, const Block& block) {
  if (block.score < kMinBlockScore) return;
  CvxSeedBlockLines(ctx, block.cell);
  Consume(ctx.regions, block.cell);
}

// The staggered starts spread the first seeds over the neighbourhood of the aim point: the first four rays start at
// once, the next four some way out and the rest further still.
CvxRayFan StaggeredRays(CvxPoint aim) {
  constexpr int kRaysPerStart = 4;
  constexpr std::array kHeadStarts = {1, 32, 64};  // steps
  CvxRayFan rays = *CvxRayFanInit(aim, 0, CvxRayFan::capacity());
  for (int i = 0; i < rays.Count(); ++i) {
    CvxWalkAdvance(rays[i], kHeadStarts[std::min<size_t>(i / kRaysPerStart, kHeadStarts.size() - 1)]);
  }
  return rays;
}

struct Rounds {
  int first = 0;
  int end = 0;
};

// A limit of a few rounds leaves most corners of even a centred symbol unvisited, and a scanner at rest would miss the
// same ones in every image. So images without a read take turns. Of every five, two do the first and most promising
// rounds and three go on through the rest; five is odd, so it cannot fall in step with alternating polarities.
Rounds RoundsOfThisImage(const CorvexaContext& ctx, int allRounds) {
  constexpr int kNearTurns = 2;
  constexpr int kFarTurns = 3;
  const int limit = ctx.menu[MenuTag::MaxRounds];
  if (limit <= 0) return {0, allRounds};
  const int farShares = allRounds / limit - kNearTurns;
  if (farShares <= 0) return {0, std::min(limit, allRounds)};

  const auto [cycle, turn] = std::div(std::max(ctx.times.images - 1, 0), kNearTurns + kFarTurns);
  const int share = turn < kNearTurns ? turn : kNearTurns + (cycle * kFarTurns + turn - kNearTurns) % farShares;
  return {share * limit, (share + 1) * limit};
}

void SkipRound(CorvexaContext& ctx, CvxRayFan& rays, int round) {
  for (CvxRay& ray : rays) CvxWalkStep(ray);
  if (const Block block = PickBlock(ctx, round); block.score >= kMinBlockScore) Consume(ctx.regions, block.cell);
}

void ReadAimLine(CorvexaContext& ctx) {
  constexpr int kOrientationMargin = 35;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kLineSearch)) return;
  if (ctx.perImage.aimLineRead || ctx.menu.On(MenuTag::NoLinearSearch)) return;
  if (CvxInImageMargin(ctx, ctx.aim, kOrientationMargin)) {
    CvxReadAtAimPoint(ctx, ctx.aim);
  } else {
    CvxReadOrientedLine(ctx, ctx.aim, {1, 0});
  }
}

}  // namespace

bool CvxMayContinue2D(CorvexaContext& ctx) {
  if (ctx.MayContinue() != CvxPermission::Search) return false;
  ctx.times.lastPoll = ctx.Now();
  return true;
}

void CvxMatrixPass(CorvexaContext& ctx) {
  constexpr int kSweepStepsPerRound = 15;
  BeginPass(ctx);
  ReadAimLine(ctx);
  if (ctx.result.Is(CvxState::Read) && ctx.Stopped()) return;

  CvxRayFan rays = StaggeredRays(ctx.aim);
  CvxQrSweep sweep(ctx);
  const int allRounds = ctx.View().width / 4 - 1;
  const Rounds rounds = RoundsOfThisImage(ctx, allRounds);
  for (int round = 0; round < rounds.first; ++round) SkipRound(ctx, rays, round);
  for (int round = rounds.first; round < rounds.end && CvxMayContinue2D(ctx) && !ctx.search.stop; ++round) {
    AlternatePolarity(ctx);
    SweepEarly(ctx, sweep, allRounds - round);
    for (CvxRay& ray : rays) {
      if (!CvxMayContinue2D(ctx)) return;
      CvxStepAndTrace(ctx, ray, CvxSeedKind::Any);
    }
    if (CvxMayContinue2D(ctx)) SearchBlock(ctx, PickBlock(ctx, round));
    for (int i = 0; i < kSweepStepsPerRound && sweep.Active() && CvxMayContinue2D(ctx); ++i) sweep.Step(ctx);
    ctx.FeedTheDog();
  }
}

void CvxBlockPass(CorvexaContext& ctx) {
  BeginPass(ctx);
  CvxQrSweep sweep(ctx);
  const CvxGrid& contrast = ctx.regions.contrast;
  const int cells = contrast.Columns() * contrast.Rows();
  for (int roundsLeft = cells - 1; roundsLeft > 0 && CvxMayContinue2D(ctx) && !ctx.search.stop; --roundsLeft) {
    AlternatePolarity(ctx);
    SweepEarly(ctx, sweep, roundsLeft);
    SearchBlock(ctx, Highest(contrast));
  }
}

}  // namespace kestro
