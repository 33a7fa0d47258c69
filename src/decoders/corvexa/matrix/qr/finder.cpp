#include "decoders/corvexa/matrix/qr/finder.h"

#include "decoders/corvexa/linear/elements.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/matrix/qr/qr.h"
#include "decoders/corvexa/shapes/contour.h"
#include "decoders/corvexa/shapes/corner_fit.h"
#include "decoders/corvexa/shapes/side.h"

namespace kestro {
namespace qr {
namespace {

// A line through the middle of a finder crosses five elements of 1, 1, 3, 1 and 1 modules.
constexpr int kFinderElements = 5;
constexpr int kMiddleElement = 2;

// Scans ten modules along the axis, which is two modules long. On success the centre and the axis are those measured.
bool CvxQrFinderCross(CorvexaContext& ctx, CvxPoint& centre, CvxPoint& axis) {
  constexpr int kLineModules = 10;
  constexpr int kAxisModules = 2;
  constexpr int kPrecision = 4;
  constexpr int kFewestEdges = 8;
  const CvxPoint reach = CvxPointScale(axis, kLineModules, 2 * kAxisModules);
  CvxScanLineEdges(ctx, centre - reach, centre + reach, kPrecision);
  const EdgeList& edges = ctx.line.edges;
  if (edges.Count() < kFewestEdges) return false;

  // The five elements whose middle one ends beyond the middle of the line.
  int first = 0;
  while (edges[first + kMiddleElement + 1] < edges.Length() / 2) ++first;
  if (first + kFinderElements >= edges.Count()) return false;
  // Pairs of neighbouring elements measure 2, 4, 4 and 2 modules; the inner pairs may come out a module short.
  constexpr int kOuterPair = 2;
  constexpr int kLeastInnerPair = 3;
  const auto pair = [&](int i) { return CvxPairWidthScaled({edges, first + i}, edges.Length(), kLineModules); };
  if (pair(0) != kOuterPair || pair(1) < kLeastInnerPair || pair(2) < kLeastInnerPair || pair(3) != kOuterPair) {
    return false;
  }

  int sum = 0;
  for (int entry = first; entry <= first + kFinderElements; ++entry) sum += edges[entry];
  centre = CvxLinePosToPoint(ctx, sum / (kFinderElements + 1));
  constexpr int kLastFourModules = 1 + 3 + 1 + 1;
  const CvxPoint lastFour =
      CvxLinePosToPoint(ctx, edges[first + kFinderElements]) - CvxLinePosToPoint(ctx, edges[first + 1]);
  axis = CvxPointDivRound(lastFour, kLastFourModules / kAxisModules);
  return true;
}

// Five modules from the centre, a side runs through the quiet zone or through the symbol. Clockwise.
Quad SquareAround(const CvxProbeFrame& finder) {
  const CvxPoint falling = CvxPointScale(finder.u + finder.v, 5, 4);
  const CvxPoint rising = CvxPointScale(finder.u - finder.v, 5, 4);
  Quad square{-falling, -rising, falling, rising};
  for (CvxPoint& corner : square) corner = CvxPointDivRound(finder.point + corner, 1 << kCvxFinderBits);
  return square;
}

// By the thresholds that reach into blocks without contrast: held close, the finder's middle covers whole blocks,
// whose own threshold is their grey, and would read as ground.
bool IsDarkOnItsGround(CorvexaContext& ctx) {
  const CvxRestore bits(ctx.frame.fractionBits, kCvxFinderBits);
  const CvxRestore thresholds(ctx.frame.thresholds, CvxThresholds::Matrix);
  return CvxPixelClass(ctx, ctx.probe.point) != 0;
}

// With that corner of the square taken as the one that points out of the symbol.
bool CvxQrTryOrientation(CorvexaContext& ctx, int outerCorner) {
  CvxProbeFrame turned = ctx.probe;
  for (int k = 0; k < outerCorner; ++k) turned = {turned.point, -turned.v, turned.u};
  return std::ranges::any_of(std::array{CvxQrFromFinder, CvxMicroQrDecode}, [&](auto route) {
    const CvxRestore probe(ctx.probe, turned);
    return route(ctx, SquareAround(turned));
  });
}

}  // namespace

bool CvxQrVerifyFinder(CorvexaContext& ctx, QrFinder& finder) {
  QrFinder refined = finder;
  for (CvxPoint* axis : {&refined.a, &refined.b, &refined.a, &refined.b}) {
    if (CvxQrFinderCross(ctx, refined.centre, *axis)) continue;
    finder.inner = finder.centre * 2 - finder.outer;
    return false;
  }
  finder = refined;
  const CvxPoint threeModules = CvxPointScale(finder.a + finder.b, 3, 2);
  finder.inner = finder.centre + threeModules;
  finder.outer = finder.centre - threeModules;
  CvxQrRecentreFinder(ctx, finder);
  return true;
}

void CvxQrRecentreFinder(CorvexaContext& ctx, QrFinder& finder) {
  const CvxPoint a = CvxPointDivRound(finder.a, 2);
  const CvxPoint b = CvxPointDivRound(finder.b, 2);
  CvxPoint& point = ctx.probe.point;
  point = finder.inner - a;
  CvxCentreOnRun(ctx, 1, b, 0);
  point += a - b;
  CvxCentreOnRun(ctx, 1, a, 0);
  finder.inner = point + b;
}

}  // namespace qr

void CvxTryQrCode(CorvexaContext& ctx) {
  constexpr int kInkPercent = 10;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kQrCode) || !ctx.menu.On(MenuTag::QrOn)) return;
  const CvxFrameGuard guard(ctx.frame);
  if (!qr::IsDarkOnItsGround(ctx)) CvxSetClasses(ctx, true);

  const Quad square = qr::SquareAround(ctx.probe);
  std::array<bool, 4> inked;
  for (int k = 0; k < 4; ++k) inked[k] = CvxRunDominates(ctx, kInkPercent, square[k], square[(k + 1) % 4]);

  ctx.result.state = CvxState::Nothing;
  for (const int outer : {3, 0, 1, 2}) {
    if (inked[(outer + 1) % 4] && inked[(outer + 2) % 4] && qr::CvxQrTryOrientation(ctx, outer)) return;
  }
}

}  // namespace kestro
