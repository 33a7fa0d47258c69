/*
 * One Grid Matrix read runs from the sides of a macromodule to the committed result. Tracing,
 * orientation and message must succeed in turn, and each failure ends the attempt before the
 * outline is set or anything is reported or committed.
 */
#include "decoders/corvexa/matrix/gridmatrix/gridmatrix.h"

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/matrix/gridmatrix/report.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {

void CvxDecodeGridMatrix(CorvexaContext& ctx, const CvxSides& sides) {
  if (!ctx.menu.On(MenuTag::GridMatrixOn) || !CvxSymbologyEnabled(ctx, cvx_class::kGridMatrix)) return;
  const CvxFrameGuard guard(ctx.frame);
  ctx.frame.fractionBits = kCvxGmFractionBits;
  CvxSetClasses(ctx);

  const auto map = CvxGmTraceCorners(ctx, sides);
  auto symbol = map ? CvxGmOrient(ctx, *map) : std::nullopt;
  if (!symbol || !CvxGmReadMessage(ctx, *symbol)) return;
  if (!ctx.menu.Allows(ctx.result.Length(), MenuTag::GridMatrixMin, MenuTag::GridMatrixMax)) {
    // The message has been written by now, so a length the menu forbids must withdraw it.
    ctx.result.state = CvxState::Nothing;
    return;
  }

  ctx.outline.corners = symbol->Outline();
  ctx.outline.scale = kCvxGmFractionBits;
  ctx.outline.modules = symbol->format.Side() * gridmatrix::kMacromodule;
  CvxGmReport(ctx, *symbol);
  CvxCommitResult(ctx);
}

}  // namespace kestro
