/*
 * Follows a step of the search across a boundary, traces the outline there, and picks readers by
 * how many straight sides it has: none may be a circle, one side or two opposite ones a bar, and
 * up to four a polygon. Results travel through ctx.result.state, which several steps test for
 * Nothing before they go on. The dot search comes last, after a read symbol has been masked and
 * the state cleared.
 */
#include "decoders/corvexa/twod/candidate.h"

#include <cmath>

#include "decoders/corvexa/core/symbol_area.h"
#include "decoders/corvexa/matrix/datamatrix/datamatrix.h"
#include "decoders/corvexa/matrix/dots/dot_lattice.h"
#include "decoders/corvexa/matrix/gridmatrix/gridmatrix.h"
#include "decoders/corvexa/matrix/maxicode/maxicode.h"
#include "decoders/corvexa/ocr/ocr.h"
#include "decoders/corvexa/report/reference_target.h"
#include "decoders/corvexa/twod/bar_pairs.h"
#include "decoders/corvexa/twod/square_finder.h"
#include "decoders/corvexa/twod/trace.h"

namespace kestro {
namespace {

// The outline of a bull's eye, or of the ring of a reference chart.
void TryCircle(CorvexaContext& ctx, const CvxTracedOutline& outline) {
  constexpr int kMinSteps = 60;
  if (!outline.circleCentre || outline.steps < kMinSteps) return;
  const CvxPoint centre = *outline.circleCentre;
  if (CvxBitAt(ctx, centre.x, centre.y) == 0) {
    CvxDecodeMaxiCode(ctx, centre);
  } else if (ctx.menu.On(MenuTag::ReferenceTargetOn)) {
    CvxRefTargetReport(ctx, centre);
  }
}

// Whether the second side begins within an eighth of both sides' length from where the first ends.
bool LeadsInto(const CvxSide& first, const CvxSide& second) {
  constexpr int kGapParts = 8;
  // The gap is cut to whole pixels and the limit is too: sides of 40 and 44 give 84 / 8 = 10, so a
  // gap of 9.9 passes and one of 10 does not.
  const int gap = static_cast<int>(std::sqrt(CvxDistSq(first.end, second.start)));
  return gap < (first.length + second.length) / kGapParts;
}

void CvxTryDataMatrixCorners(CorvexaContext& ctx, const CvxSides& sides) {
  constexpr int kAngleTolerance = 4;
  ctx.result.state = CvxState::Nothing;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kDataMatrix)) return;
  for (int i = 1; i < sides.Count(); ++i) {
    // Visits each pair of sides once. After a read, this test also ends the inner loop at once for
    // the remaining values of i.
    for (int j = 0; j < i && CvxNothingRead(ctx); ++j) {
      if (!CvxPerpendicular(sides[i].angle, sides[j].angle, kAngleTolerance)) continue;
      // The order of the arguments matters: the side that ends at the corner goes first, the one
      // that starts there second.
      if (LeadsInto(sides[j], sides[i])) {
        CvxTryDataMatrix(ctx, sides[j], sides[i]);
      } else if (LeadsInto(sides[i], sides[j])) {
        CvxTryDataMatrix(ctx, sides[i], sides[j]);
      }
    }
  }
}

bool AreEdgesOfOneBar(const CvxSides& sides) {
  constexpr int kAngleTolerance = 4;
  // Followed round one outline, the two long edges of a bar run in opposite directions, so they
  // differ by half a turn and not by zero.
  return sides.size() == 2 && CvxAbs(CvxTurnBetween(sides[0].angle, sides[1].angle) - kCvxHalfTurn) <= kAngleTolerance;
}

// Two to four sides that meet at corners.
void TryPolygon(CorvexaContext& ctx, const CvxTracedOutline& outline) {
  const CvxSides& sides = outline.sides;
  if (!outline.Closed()) {
    CvxTryDataMatrixCorners(ctx, sides);
  } else if (sides.size() == 4) {
    CvxTrySquareFinder(ctx, outline, CvxSeedKind::Any);
  }
  // Three sides count only while the outline is open, since a closed one has no room for a fourth.
  const bool framesMacromodule = sides.size() == 4 || (sides.size() == 3 && !outline.Closed());
  if (framesMacromodule && CvxNothingRead(ctx)) CvxDecodeGridMatrix(ctx, sides);
  if (ctx.menu[MenuTag::Vigour] < kCvxFullVigour) return;
  for (const CvxSide& side : sides) {
    // CvxSideToLinear may set the state back to Nothing, so without this test a later side could
    // wipe out what an earlier one has read.
    if (CvxNothingRead(ctx)) CvxSideToLinear(ctx, side);
  }
}

void TryByShape(CorvexaContext& ctx, const CvxTracedOutline& outline) {
  const CvxSides& sides = outline.sides;
  if (sides.empty()) {
    TryCircle(ctx, outline);
  } else if (sides.size() == 1 || AreEdgesOfOneBar(sides)) {
    // With a single side, front and back are the same element, so one expression serves both
    // cases.
    CvxSideToLinear(ctx, sides.front().length > sides.back().length ? sides.front() : sides.back());
  } else if (sides.size() <= 4) {
    TryPolygon(ctx, outline);
  }
}

void TryCharacter(CorvexaContext& ctx, CvxCrossing seed) {
  constexpr int kMaxSteps = 360;
  constexpr int kMinContrast = 17;
  CvxSearchState& search = ctx.search;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kOcr) || !ctx.menu.On(MenuTag::OcrFont)) return;
  if (search.ocrCandidates.Full() || search.ocrAllowance == 0) return;
  const auto box = CvxTraceBlot(ctx, seed, kMaxSteps);
  if (!box) return;

  const CvxPoint centre{(box->left + box->right) / 2, (box->top + box->bottom) / 2};
  const int width = box->right - box->left;
  // The box includes its right column, hence the extra pixel: left 100 and right 119 give a width
  // of 19 but 20 pixels to compare.
  const auto [darkest, lightest] = std::ranges::minmax(ctx.View().Row(centre.y).subspan(box->left, width + 1));
  if (lightest - darkest < kMinContrast) return;
  search.ocrCandidates.Push({centre, width + box->bottom - box->top});
  CvxReadOcr(ctx);
}

// When the host wants more after a symbol, the search goes on around it.
void LeaveReadSymbol(CorvexaContext& ctx) {
  // If the search has been stopped, the Read state stays, and TryDot then returns at its first
  // test.
  if (!ctx.result.Is(CvxState::Read) || ctx.Stopped()) return;
  CvxMaskSymbolArea(ctx);
  ctx.result.state = CvxState::Nothing;
  ctx.search.stop = false;
}

void TryDot(CorvexaContext& ctx, const CvxTracedOutline& outline) {
  constexpr int kMaxSteps = 256;
  constexpr int kMaxSampleStep = 16;  // no image is as large as the margin that this asks for
  if (!CvxNothingRead(ctx) || ctx.perImage.dotLatticeTries == 0 || !outline.Closed() || outline.steps > kMaxSteps)
    return;
  const CvxMenu& menu = ctx.menu;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kDotLattice)) return;
  if (!menu.On(MenuTag::AztecOn) && !menu.On(MenuTag::DataMatrixOn) && !menu.On(MenuTag::QrOn)) return;
  // The try is spent before the margin is checked, so a dot too near the border uses one up as
  // well.
  --ctx.perImage.dotLatticeTries;

  const Rect& box = outline.box;
  const CvxPoint centre{(box.left + box.right + 1) / 2, (box.top + box.bottom + 1) / 2};
  // A quarter of the mean side, rounded up: a box with sides of 10 gives 27 / 8 = 3, and so a
  // margin of 16 << 3 = 128 pixels. The cap applies to the shift alone, to keep it within an int;
  // the reader gets the full step.
  const int step = (box.right - box.left + box.bottom - box.top + 7) / 8;
  const int margin = 16 << std::min(step, kMaxSampleStep);
  if (!Rect{margin, margin, ctx.View().width - margin, ctx.View().height - margin}.Contains(centre)) return;

  const CvxFrameGuard guard(ctx.frame);
  CvxSetClasses(ctx, outline.shape == CvxTracedOutline::Shape::Hole);
  // The centre reaches the lattice reader through the context, as only the step is passed to it.
  ctx.probe.point = centre;
  CvxReadDotLattice(ctx, step);
}

}  // namespace

void CvxTraceCandidate(CorvexaContext& ctx, CvxCrossing seed, CvxSeedKind kind) {
  // Bounds come first, so that the visited map is not asked about a pixel outside the view.
  if (!ctx.View().Contains(seed.ground.x, seed.ground.y) || ctx.bits.visited.Get(seed.ground.x, seed.ground.y)) return;
  const auto outline = CvxTraceOutline(ctx, seed, kind == CvxSeedKind::Any);
  if (!outline) return;
  if (outline->measured) {
    if (kind == CvxSeedKind::Any) {
      TryByShape(ctx, *outline);
      TryCharacter(ctx, seed);
    } else if (outline->Closed() && outline->sides.size() == 4) {
      CvxTrySquareFinder(ctx, *outline, kind);
    }
    LeaveReadSymbol(ctx);
  }
  // Stands outside the branch above, so outlines that were not measured get here too, with either
  // kind of seed.
  TryDot(ctx, *outline);
}

void CvxStepAndTrace(CorvexaContext& ctx, CvxLineWalker& walker, CvxSeedKind kind) {
  const CvxPoint before = walker.at;
  // The walker moves on whether or not a boundary is crossed, so a caller can repeat this call to
  // advance along its line.
  CvxWalkStep(walker);
  const int classBefore = CvxBitAt(ctx, before.x, before.y);
  const int classAfter = CvxBitAt(ctx, walker.at.x, walker.at.y);
  if (classBefore == classAfter || classBefore == kCvxOutside || classAfter == kCvxOutside) return;
  CvxTraceCandidate(ctx, CvxCrossing::Of(before, classBefore, walker.at), kind);
}

}  // namespace kestro
