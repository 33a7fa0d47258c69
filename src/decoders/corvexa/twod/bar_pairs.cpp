#include "decoders/corvexa/twod/bar_pairs.h"

#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/matrix/datamatrix/datamatrix.h"
#include "decoders/corvexa/twod/candidate.h"
#include "decoders/corvexa/twod/oriented_line.h"
#include "decoders/corvexa/twod/passes.h"

namespace kestro {
namespace {

bool IsVigorous(const CorvexaContext& ctx) { return ctx.menu[MenuTag::Vigour] >= kCvxFullVigour; }

// Parallel, abreast, and far enough apart to give a good direction.
bool FaceEachOther(const CvxRememberedSide& earlier, const CvxSide& side) {
  constexpr int kAngleTolerance = 3;
  constexpr int kFarEnough = 100;  // pixels
  const int distance = CvxDistL1(earlier.Middle(), side.Middle());
  if (distance <= std::min(kFarEnough, earlier.length + side.length) * earlier.weight) return false;
  const int across = CvxPseudoAngle(earlier.Middle(), side.Middle(), kCvxQuarterTurn);
  return CvxParallel(earlier.angle, side.angle, kAngleTolerance) &&
         CvxPerpendicular(side.angle, across, kAngleTolerance) &&
         CvxPerpendicular(earlier.angle, across, kAngleTolerance);
}

void ReadAcross(CorvexaContext& ctx, const CvxSide& earlier, const CvxSide& side) {
  // A height that differs from pair to pair, so that the lines do not all cross the same flaw.
  const int eighths = (earlier.Middle().x + 4 * (earlier.length + side.length)) % 7 + 1;
  const CvxPoint through = CvxPointLerp(side.end, side.start, eighths, 8);
  CvxFruitlessDistantLine& fruitless = ctx.search.fruitlessDistantLine;
  const CvxRestore remembering(fruitless.remembering, true);
  fruitless.kept = false;
  for (int attempt = 0; attempt < 2 && !ctx.Stopped(); ++attempt) {
    CvxReadOrientedLine(ctx, through, earlier.Middle() - side.Middle());
  }
  fruitless.kept = false;  // a reading around this one may look in another frame
}

bool MayReadModuleProfile(const CorvexaContext& ctx) {
  return CvxSymbologyEnabled(ctx, cvx_class::kExtraLines) && CvxNothingRead(ctx) && ctx.menu.On(MenuTag::Refit) &&
         IsVigorous(ctx) && ctx.perImage.allowances.moduleProfiles != 0;
}

void TryBarPair(CorvexaContext& ctx, CvxRememberedSide& earlier, const CvxSide& side) {
  constexpr int kMinProfileLengths = 50;  // pixels, both sides together
  // How many times the difference of the lengths fits into both together, at the least.
  constexpr int kEqualLengths = 32;
  constexpr int kProfileLengths = 16;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kLineSearch) || !FaceEachOther(earlier, side)) return;
  const int lengths = earlier.length + side.length;
  const int difference = CvxAbs(earlier.length - side.length);
  const bool equallyLong = kEqualLengths * difference < lengths;
  if (equallyLong) ReadAcross(ctx, earlier, side);
  const bool profiled =
      MayReadModuleProfile(ctx) && std::max(kProfileLengths * difference, kMinProfileLengths) < lengths;
  if (profiled) CvxReadModuleProfile(ctx, earlier, side);
  if (equallyLong || profiled) earlier.weight *= 2;
}

// The two legs of a finder whose outline is broken at the corner.
void TryCorner(CorvexaContext& ctx, const CvxSide& earlier, const CvxSide& side) {
  if (!CvxSymbologyEnabled(ctx, cvx_class::kDataMatrix) || !CvxNothingRead(ctx) || !IsVigorous(ctx)) return;
  constexpr int kAngleTolerance = 1;
  constexpr int kWiderGap = 3;  // times the gap at the corner, at the least
  if (!CvxPerpendicular(earlier.angle, side.angle, kAngleTolerance)) return;
  const int gapBefore = CvxDistL1(side.end, earlier.start);
  const int gapAfter = CvxDistL1(earlier.end, side.start);
  if (gapAfter < gapBefore / kWiderGap) {
    CvxTryDataMatrix(ctx, earlier, side);
  } else if (gapBefore < gapAfter / kWiderGap) {
    CvxTryDataMatrix(ctx, side, earlier);
  }
}

void CvxPairBarEdges(CorvexaContext& ctx, const CvxSide& side) {
  CvxSideHistory& history = ctx.search.sideHistory;
  ctx.result.state = CvxState::Nothing;
  if (ctx.Stopped() || history.Full()) return;
  for (CvxRememberedSide& earlier : history) {
    if (!CvxMayContinue2D(ctx)) break;
    TryBarPair(ctx, earlier, side);
    TryCorner(ctx, earlier, side);
  }
  history.Push({side});
}

}  // namespace

void CvxSideToLinear(CorvexaContext& ctx, const CvxSide& side) {
  constexpr int kMinLength = 5;
  constexpr int kMargin = 10;
  if (ctx.menu.On(MenuTag::NoLinearSearch)) return;
  if (side.length >= kMinLength && CvxInImageMargin(ctx, side.Middle(), kMargin)) CvxPairBarEdges(ctx, side);
}

}  // namespace kestro
