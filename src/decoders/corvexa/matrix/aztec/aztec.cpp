/*
 * Reads the symbol around ctx.probe and follows a structured-append set from it to both sides.
 * ReadSymbol reads the core and the layers and commits the result; if that only stored a part,
 * ReadNeighbours predicts the next centres, puts each one it finds in ctx.probe and calls
 * ReadSymbol again, now in one direction only.
 */
#include "decoders/corvexa/matrix/aztec/aztec.h"

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/geometry/class_walk.h"
#include "decoders/corvexa/matrix/aztec/report.h"
#include "decoders/corvexa/shapes/contour.h"

namespace kestro {
namespace {

// The way in which a row of structured-append symbols is being followed.
enum class Heading { Both, Left, Right };

void ReadSymbol(CorvexaContext& ctx, Heading heading);

// The centre of the blot that the line through `near` meets first.
std::optional<CvxPoint> CentreOfBlot(const CorvexaContext& ctx, CvxPoint near, CvxPoint reach) {
  constexpr int kLongestOutline = 300 << kCvxAztecFractionBits;
  CvxLineWalker walker = CvxWalkInit(near - reach, near + reach);
  const int firstClass = CvxPixelClass(ctx, walker.at);
  if (CvxWalkToChange(ctx, walker, firstClass) == firstClass) return std::nullopt;
  const CvxPoint after = walker.at;
  // Back to the last point before the change, which together with the point after it tells on
  // which two sides the outline runs.
  CvxWalkRetreat(walker, 1);
  const CvxCrossing crossing = CvxCrossing::Of(walker.at, firstClass, after);
  auto contour = CvxContourStart(ctx, crossing.ground, crossing.ink);
  if (!contour || !CvxContourTurn(ctx, *contour)) return std::nullopt;

  // Taken after one turn, so that the walk can meet it again and close. It enters the sum once, at
  // the last step.
  const CvxPoint start = contour->at;
  CvxPoint sum;
  for (int steps = 1; steps <= kLongestOutline && CvxContourTurn(ctx, *contour); ++steps) {
    sum += contour->at;
    if (contour->at == start) return CvxPointDivRound(sum, steps);
  }
  return std::nullopt;
}

// The symbols of a set stand side by side, a module apart.
void ReadNeighbours(CorvexaContext& ctx, const Quad& corners, int size, Heading heading) {
  const CvxPoint centre = CvxPointDivRound(corners[0] + corners[1] + corners[2] + corners[3], 4);
  const CvxPoint twoWidths = corners[1] - corners[0] + corners[2] - corners[3];
  // Two corners are size - 1 modules apart, so for size 15 twoWidths holds 28 modules, and 16 / 28
  // of it is one symbol and the gap.
  const CvxPoint pitch = CvxPointScale(twoWidths, size + 1, 2 * (size - 1));
  const CvxPoint right = CvxPointDivRound(twoWidths, 2 * (size - 1));
  const CvxPoint down = CvxPointDivRound(corners[3] - corners[0] + corners[2] - corners[1], 2 * (size - 1));
  const auto tryAt = [&](CvxPoint predicted, Heading onwards) {
    if (ctx.Stopped() || ctx.result.Is(CvxState::Read) || !CvxInImageMargin(ctx, predicted, 1)) return;
    const auto found = CentreOfBlot(ctx, predicted, right);
    if (!found) return;
    ctx.probe = {*found, right, down};
    ReadSymbol(ctx, onwards);
  };

  // Copied now, as a nested read in the first tryAt may change ctx.appended before the second
  // test.
  const int index = ctx.appended.latestIndex;
  const int lastIndex = ctx.appended.lastIndex;
  if (index > 0 && heading != Heading::Right) tryAt(centre - pitch, Heading::Left);
  if (index < lastIndex && heading != Heading::Left) tryAt(centre + pitch, Heading::Right);
}

// ctx.probe holds the rough centre and one module along each axis.
void ReadSymbol(CorvexaContext& ctx, Heading heading) {
  const CvxFrameGuard frame(ctx.frame);
  // A return before the commit then leaves Nothing, not the PartStored of the symbol that led
  // here.
  ctx.result.state = CvxState::Nothing;
  const auto core = CvxAztecReadCore(ctx);
  if (!core) return;
  const CvxAztecGeometry geometry = CvxAztecSampleLayers(ctx, *core);
  if (!CvxAztecReadLayers(ctx, core->mode)) return;

  const int size = core->mode.shape.Size();
  ctx.outline.corners = geometry.corners;
  ctx.outline.scale = kCvxAztecFractionBits;
  ctx.outline.modules = size - 1;
  CvxAztecReport(ctx, *core, geometry);
  CvxCommitResult(ctx);
  if (ctx.result.Is(CvxState::PartStored)) ReadNeighbours(ctx, geometry.corners, size, heading);
}

}  // namespace

void CvxDecodeAztec(CorvexaContext& ctx) {
  const CvxFrameGuard frame(ctx.frame);
  ctx.frame.fractionBits = kCvxAztecFractionBits;
  // Brings the caller's probe to the scale that ReadSymbol expects; the probes from ReadNeighbours
  // are already in it and do not pass through here.
  ctx.probe = {ctx.probe.point * 2, CvxPointDivRound(ctx.probe.u, 2), CvxPointDivRound(ctx.probe.v, 2)};
  ReadSymbol(ctx, Heading::Both);
}

}  // namespace kestro
