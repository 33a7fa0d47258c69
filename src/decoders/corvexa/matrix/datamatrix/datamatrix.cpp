/*
 * Turns two perpendicular sides into a committed Data Matrix read. A rough outline is fitted to a
 * frame, traced into a lattice, then sampled and decoded; the first stage that yields nothing ends
 * the attempt before the commit. The stages share ctx: the fit sets the fractionBits that the
 * outline later reports as its scale.
 */
#include "decoders/corvexa/matrix/datamatrix/datamatrix.h"

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/matrix/datamatrix/report.h"
#include "decoders/corvexa/matrix/datamatrix/sampling.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {
namespace {

// The outline of an inverted finder is that of a hole in the ink, and runs the other way round.
std::optional<Quad> RoughOutline(const CvxSide& first, const CvxSide& second, bool inverted) {
  const CvxIntersection corner = CvxIntersectLines(first.start, first.end, second.start, second.end);
  if (!corner.found) return std::nullopt;
  // Swapping the ends for an inverted finder keeps the corners in the order that CvxDmCorner
  // indexes.
  const CvxPoint topLeft = inverted ? second.end : first.start;
  const CvxPoint bottomRight = inverted ? first.start : second.end;
  // The unseen corner completes a parallelogram: (0,0), (10,10) and a finder corner at (0,10) give
  // (10,0). Perspective makes this a guess, which the frame fit corrects.
  return Quad{topLeft, topLeft + bottomRight - corner.point, bottomRight, corner.point};
}

// A report always grades the more exact grid.
std::optional<CvxDmSymbol> ReadModules(CorvexaContext& ctx, const CvxDmLattice& lattice) {
  const auto readOn = [&](CvxDmGrid grid) -> std::optional<CvxDmSymbol> {
    if (!CvxDmSampleModules(ctx, lattice, grid)) return std::nullopt;
    return CvxDataMatrixDecode(ctx, lattice.Columns(), lattice.Rows());
  };
  if (!ctx.menu.On(MenuTag::QualityReport)) {
    // A failed decode here is not final: the symbol is sampled again at the crossings.
    if (const auto symbol = readOn(CvxDmGrid::EvenRows)) return symbol;
  }
  return readOn(CvxDmGrid::Crossings);
}

void SetOutline(CorvexaContext& ctx, const CvxDmLattice& lattice, const CvxDmSymbol& symbol) {
  // The reference is to the copy in ctx, so the swap below leaves the lattice as traced.
  Quad& corners = ctx.outline.corners = lattice.corners;
  const auto* const ecc200 = std::get_if<CvxDmEcc200Symbol>(&symbol);
  if (ecc200 != nullptr && ecc200->mirrored) std::swap(corners[kDmTopLeft], corners[kDmBottomRight]);
  ctx.outline.scale = ctx.frame.fractionBits;
  ctx.outline.modules = lattice.Columns();
}

void CvxDataMatrixGrid(CorvexaContext& ctx, const Quad& rough) {
  const auto frame = CvxDmFitFrame(ctx, rough);
  if (!frame) return;
  const auto lattice = CvxDmTraceLattice(ctx, *frame);
  if (!lattice) return;
  const auto symbol = ReadModules(ctx, *lattice);
  if (!symbol) return;
  SetOutline(ctx, *lattice, *symbol);
  CvxDmReport(ctx, *lattice, *symbol);
  CvxCommitResult(ctx);
}

}  // namespace

void CvxTryDataMatrix(CorvexaContext& ctx, const CvxSide& first, const CvxSide& second) {
  constexpr int kAngleTolerance = 2;
  if (!ctx.menu.On(MenuTag::DataMatrixOn) || !CvxPerpendicular(first.angle, second.angle, kAngleTolerance)) return;
  const bool inverted = CvxTurnBetween(second.angle, first.angle) > kCvxHalfTurn;
  const CvxFrameGuard guard(ctx.frame);
  // Must come before the fit, which expects the symbol's foreground as class 1.
  CvxSetClasses(ctx, inverted);
  if (const auto rough = RoughOutline(first, second, inverted)) CvxDataMatrixGrid(ctx, *rough);
}

}  // namespace kestro
