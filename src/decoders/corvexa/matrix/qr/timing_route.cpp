// From one finder along the timing patterns to the other two, and through the data to the fourth corner.
#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/matrix/qr/finder.h"
#include "decoders/corvexa/matrix/qr/symbol.h"
#include "decoders/corvexa/shapes/grid_step.h"
#include "decoders/corvexa/shapes/side.h"

namespace kestro::qr {
namespace {

constexpr int kEitherClass = -1;
constexpr int kFinderModulesWalked = 4;

using Axis = CvxPoint QrFinder::*;
constexpr Axis kAlongA = &QrFinder::a;
constexpr Axis kAlongB = &QrFinder::b;

constexpr Axis Other(Axis axis) { return axis == kAlongA ? kAlongB : kAlongA; }

void StandAtInnerPoint(CorvexaContext& ctx, const QrFinder& finder, Axis along) {
  ctx.probe = {
      .point = finder.inner, .u = CvxPointDivRound(finder.*Other(along), 2), .v = CvxPointDivRound(finder.*along, 2)};
}

// A dark module after a dark one is not centred: along the side of a finder there is no edge, only noise, to centre by.
int StepOnTimingLine(CorvexaContext& ctx, int expected, bool fromDark) {
  if (!fromDark || CvxPixelClass(ctx, ctx.probe.point + ctx.probe.v) != 1) return CvxGridStep(ctx, expected);
  ctx.probe.point += ctx.probe.v;
  return 1;
}

// Leaves the centres of the modules, from the separator on, in ctx.search.points.
bool FollowTimingPattern(CorvexaContext& ctx) {
  constexpr unsigned kLastTwelve = 0xFFF;
  constexpr unsigned kIntoFinder = 0b1010'1010'1111;
  constexpr int kMaxSteps = 720;
  constexpr int kMaxExtraDark = 4;
  constexpr int kMaxMissingDark = 1;

  CvxPointList& points = ctx.search.points;
  points.Clear();
  unsigned history = 1;  // the finder's own dark module
  for (int step = 0, extra = 0, missing = 0; step < kMaxSteps; ++step) {
    const int expected = step % 2;
    const int found = StepOnTimingLine(ctx, expected, (history & 1) != 0);
    if (found == kCvxOutside) return false;
    points.Push(ctx.probe.point);
    history = (history << 1 | found) & kLastTwelve;
    if (history == kIntoFinder) return true;
    if (found != expected) ++(found == 1 ? extra : missing);
    if (extra > kMaxExtraDark || missing > kMaxMissingDark) return false;
  }
  return false;
}

// The walk has ended on the side of the far finder.
QrFinder FinderAtEndOfWalk(CorvexaContext& ctx, const QrFinder& from, Axis along) {
  CvxPointList& points = ctx.search.points;
  const int inner = points.Count() - kFinderModulesWalked;
  for (int i = inner + 1; i < points.Count(); ++i) {
    ctx.probe.point = points[i];
    CvxCentreOnRun(ctx, 1, ctx.probe.u, 0);
    points[i] = ctx.probe.point;
  }
  // Seen from the next corner, the axes have changed places.
  QrFinder finder{.inner = points[inner]};
  finder.*Other(along) = points[inner + 1] - points.back();
  finder.*along = from.*Other(along);
  CvxQrRecentreFinder(ctx, finder);
  finder.outer = finder.inner - (finder.a + finder.b) * 3;
  finder.centre = CvxPointDivRound(finder.inner + finder.outer, 2);
  return finder;
}

struct Walk {
  QrFinder reached;
  int size = 0;  // of the symbol
};

std::optional<Walk> CvxQrTimingWalk(CorvexaContext& ctx, const QrFinder& from, Axis along) {
  StandAtInnerPoint(ctx, from, along);
  if (!FollowTimingPattern(ctx)) return std::nullopt;
  return Walk{FinderAtEndOfWalk(ctx, from, along), ctx.search.points.Count() - kFinderModulesWalked + 2 * kFinderSize};
}

struct Finders {
  QrFinder topLeft;
  QrFinder topRight;
  QrFinder bottomLeft;
  int size = 0;
};

// The candidate may be any of the three. Walks along b go clockwise around the symbol and walks along a anticlockwise.
std::optional<Finders> FindOtherFinders(CorvexaContext& ctx, const QrFinder& candidate) {
  const auto agreed = [](const Walk& first, const Walk& second, Finders finders) {
    finders.size = first.size;
    return first.size == second.size ? std::optional(finders) : std::nullopt;
  };
  const auto clockwise = CvxQrTimingWalk(ctx, candidate, kAlongB);
  if (clockwise) {
    if (const auto next = CvxQrTimingWalk(ctx, clockwise->reached, kAlongB)) {
      return agreed(*clockwise, *next, {clockwise->reached, next->reached, candidate});
    }
  }
  const auto anticlockwise = CvxQrTimingWalk(ctx, candidate, kAlongA);
  if (!anticlockwise) return std::nullopt;
  if (clockwise) return agreed(*clockwise, *anticlockwise, {candidate, clockwise->reached, anticlockwise->reached});
  const auto next = CvxQrTimingWalk(ctx, anticlockwise->reached, kAlongA);
  if (!next) return std::nullopt;
  return agreed(*anticlockwise, *next, {anticlockwise->reached, candidate, next->reached});
}

// Through data modules. The level is a running mean, since a stretch of one colour has none of its own.
CvxPoint CvxQrStepAlong(CorvexaContext& ctx, int modules, int& level) {
  for (int i = 0; i < modules; ++i) {
    ctx.probe.point += ctx.probe.v;
    for (const CvxPoint axis : {ctx.probe.u, ctx.probe.v}) {
      level = (CvxCentreOnRun(ctx, kEitherClass, axis, level) + 7 * level) / 8;
    }
  }
  return ctx.probe.point;
}

struct CornerEstimate {
  CvxPoint inner;
  CvxPoint outwards;  // from there to the edge of the symbol
};

CornerEstimate WalkToFourthCorner(CorvexaContext& ctx, const QrFinder& from, Axis along, int size) {
  const CvxPoint diagonal = CvxPointDivRound(from.a + from.b, 2);
  ctx.probe.point = from.inner - diagonal;
  int level = CvxCentreOnRun(ctx, kEitherClass, diagonal, 0);
  StandAtInnerPoint(ctx, from, along);
  const CvxPoint inner = CvxQrStepAlong(ctx, size - kFinderSize - kTimingLine, level);
  return {inner, CvxQrStepAlong(ctx, kTimingLine, level) - inner};
}

Placement Place(CorvexaContext& ctx, const Finders& finders) {
  const auto& [topLeft, topRight, bottomLeft, size] = finders;
  const CornerEstimate fromLeft = WalkToFourthCorner(ctx, bottomLeft, kAlongA, size);
  const CornerEstimate fromAbove = WalkToFourthCorner(ctx, topRight, kAlongB, size);
  const CvxPoint inner = CvxPointDivRound(fromLeft.inner + fromAbove.inner, 2);
  return {.size = size,
          .outer = {topLeft.outer, topRight.outer, inner + fromLeft.outwards + fromAbove.outwards, bottomLeft.outer},
          .inner = {topLeft.inner, topRight.inner, inner, bottomLeft.inner}};
}

}  // namespace

bool CvxQrFromFinder(CorvexaContext& ctx, const Quad& square) {
  const CvxRestore bits(ctx.frame.fractionBits, kCvxFinderBits);
  const auto twoModules = [](CvxPoint side) { return CvxPointScale(side, 1 << kCvxFinderBits, 5); };
  QrFinder candidate{ctx.probe.point, twoModules(square[2] - square[1]), twoModules(square[2] - square[3])};
  if (!CvxQrVerifyFinder(ctx, candidate)) return false;
  const auto finders = FindOtherFinders(ctx, candidate);
  if (!finders || finders->size > kMaxSize || !CvxQrDecodeSymbol(ctx, Place(ctx, *finders))) return false;
  CvxCommitResult(ctx);
  return true;
}

}  // namespace kestro::qr
