// From an alignment pattern out to the quiet zone, and from the corners of that in to the finders.
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/matrix/qr/qr.h"
#include "decoders/corvexa/shapes/corner_fit.h"
#include "decoders/corvexa/twod/square_finder.h"

namespace kestro {
namespace {

// The two axes of the symbol, one module each in eighths of a pixel: read as pixels, eight modules.
using Axes = std::array<CvxPoint, 2>;

// The ring is three modules wide.
Axes AxesOfRing(const CvxSides& sides) {
  Quad corners;
  for (int i = 0; i < 4; ++i) {
    const CvxSide& next = sides[(i + 1) % 4];
    corners[i] = CvxIntersectLines(sides[i].start, sides[i].end, next.start, next.end).point;
  }
  return {CvxPointScale(corners[1] - corners[0] + (corners[2] - corners[3]), 4, 3),
          CvxPointScale(corners[3] - corners[0] + (corners[2] - corners[1]), 4, 3)};
}

bool IsAlignmentPattern(CorvexaContext& ctx, CvxPoint centre, const Axes& axes) {
  const CvxRestore bits(ctx.frame.fractionBits, kCvxFinderBits);
  const auto fitsImage = [&](CvxPoint axis) { return CvxLengthL1(axis) < ctx.View().width << kCvxFinderBits; };
  return std::ranges::all_of(axes, fitsImage) && CvxQrAlignmentMismatches(ctx, centre, axes[0], axes[1]) == 0;
}

// Two probes, slanted a little either way, since one could lie in a light row of the symbol.
bool InQuietZone(const CorvexaContext& ctx, CvxPoint point, CvxPoint along, CvxPoint across) {
  constexpr int kInkPercent = 5;
  const CvxPoint slant = CvxPointDivRound(across, 4);
  const auto inked = [&](CvxPoint reach) { return CvxRunDominates(ctx, kInkPercent, point - reach, point + reach); };
  return !inked(along + slant) && !inked(along - slant);
}

// The first and the last point at which the quiet zone was reached beyond one side of the symbol.
struct Border {
  std::optional<CvxPoint> first;
  CvxPoint last;
};
using Borders = std::array<std::array<Border, 2>, 2>;  // by the axis that crosses it, then backwards or forwards

void WalkToQuietZone(const CorvexaContext& ctx, CvxPoint point, const Axes& axes, std::array<int, 2> heading,
                     Borders& borders) {
  constexpr int kMargin = 5;
  const CvxPoint step = CvxPointDivRound(axes[0] * heading[0] + axes[1] * heading[1], 4);
  if (step == CvxPoint{}) return;
  for (point += step; CvxInImageMargin(ctx, point, kMargin); point += step) {
    for (const int axis : {0, 1}) {
      if (heading[axis] == 0 || !InQuietZone(ctx, point, axes[1 - axis], axes[axis])) continue;
      Border& border = borders[axis][heading[axis] > 0];
      border = {border.first.value_or(point), point};
      return;
    }
  }
}

std::optional<Quad> FindQuietZone(const CorvexaContext& ctx, CvxPoint centre, const Axes& axes) {
  Borders borders;
  for (const int i : {-1, 0, 1}) {
    for (const int j : {-1, 0, 1}) WalkToQuietZone(ctx, centre, axes, {i, j}, borders);
  }
  constexpr std::array<std::array<int, 2>, 4> kAround{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  Quad corners;
  for (int k = 0; k < 4; ++k) {
    const Border& a = borders[0][kAround[k][0]];
    const Border& b = borders[1][kAround[k][1]];
    if (!a.first || !b.first) return std::nullopt;
    corners[k] = CvxIntersectLines(*a.first - axes[1], a.last + axes[1], *b.first - axes[0], b.last + axes[0]).point;
    if (!CvxInImageMargin(ctx, corners[k], -ctx.View().width)) return std::nullopt;
  }
  return corners;
}

std::optional<Quad> FindSymbolAround(CorvexaContext& ctx, const CvxTracedOutline& ring) {
  constexpr int kFitRounds = 20;
  constexpr int kFitStep = 5;
  const CvxFrameGuard guard(ctx.frame);
  CvxSetClasses(ctx, ring.shape == CvxTracedOutline::Shape::Blot);
  const CvxPoint centre = CvxSumOfEnds(ring.sides);
  const Axes axes = AxesOfRing(ring.sides);
  if (!IsAlignmentPattern(ctx, centre, axes)) return std::nullopt;
  const auto quietZone = FindQuietZone(ctx, CvxPointDivRound(centre, 1 << kCvxFinderBits), axes);
  if (!quietZone) return std::nullopt;
  CvxCornerWalkers walkers(*quietZone);
  for (int corner = 0; corner < 4; ++corner) walkers.Fit(ctx, corner, kFitRounds, kFitStep);
  return walkers.Corners();
}

}  // namespace

void CvxSeekQrFinders(CorvexaContext& ctx, const CvxTracedOutline& outline) {
  constexpr int kStepsInwards = 16;
  const auto corners = FindSymbolAround(ctx, outline);
  if (!corners) return;
  for (int k = 0; k < 4; ++k) {
    CvxLineWalker walker = CvxWalkInit((*corners)[k], (*corners)[(k + 2) % 4]);
    for (int step = 0; step < kStepsInwards && CvxNothingRead(ctx); ++step) {
      CvxStepAndTrace(ctx, walker, CvxSeedKind::QrFinder);
    }
  }
}

}  // namespace kestro
