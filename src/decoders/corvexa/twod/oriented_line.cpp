#include "decoders/corvexa/twod/oriented_line.h"

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/linear/scan.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/shapes/linear_outline.h"
#include "decoders/corvexa/twod/candidate.h"
#include "decoders/corvexa/twod/completion/completion.h"
#include "imaging/bars/orientation.h"

namespace kestro {
namespace {

// The stretch of the line in which the scan saw something like a symbol around the point of interest.
struct Suspect {
  CvxPoint from;
  CvxPoint to;
  int elements = 0;
};

std::optional<Suspect> DecodeAndWatch(CorvexaContext& ctx, CvxPoint point) {
  const CvxRestore reference(ctx.line.referencePoint, std::optional(point));
  ctx.linear.probedRange.reset();
  CvxDecodeLineAndComplete(ctx);
  const EdgeList& edges = ctx.line.edges;
  const auto range = ctx.linear.probedRange;
  if (!range || range->end >= edges.Count()) return std::nullopt;
  return Suspect{CvxLinePosToPoint(ctx, edges[range->start]), CvxLinePosToPoint(ctx, edges[range->end]),
                 range->Elements()};
}

// At half the resolution and with blunt thresholds, for large and rough print.
void DecodeSmoothed(CorvexaContext& ctx, CvxPoint through, CvxPoint direction) {
  constexpr CvxEdgeParams kBlunt{
      .maximumShift = 2, .minimumShift = 2, .level = 110, .upperBand = 128, .lowerBand = 127};
  const CvxRestore refit(ctx.menu[MenuTag::Refit], 0);
  const CvxRestore hull(ctx.line.hullEnvelopes, true);
  CvxSampleLineOriented(ctx, through, direction);
  ctx.linesToKeepEdgeParams = 1;
  ctx.line.edgeParams = kBlunt;
  CvxDecodeLineAndComplete(ctx);
}

// As CvxDecodeLineByEdges, but a line that the last attempt of the reading found empty is not sampled again: the
// records kept from it meet the readers once more and leave the result as a fresh reading would.
void DecodeByEdgesOnce(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxFruitlessDistantLine& fruitless = ctx.search.fruitlessDistantLine;
  CvxLineState& line = ctx.line;
  const bool mayKeep = fruitless.remembering && !line.readByElements;  // else the narrow width is not measured afresh
  if (mayKeep && fruitless.kept && fruitless.from == from && fruitless.to == to) {
    line.elements = fruitless.elements;
    line.elementsStart = from;
    line.elementsEnd = to;
    return CvxDecode(ctx, line.elements);
  }
  const int verdicts = ctx.fruitlessLines.Verdicts();
  CvxDecodeLineByEdges(ctx, from, to);
  const bool judged = ctx.fruitlessLines.Verdicts() == verdicts + 1;  // not so if the line could not be sampled
  if (mayKeep && judged && ctx.fruitlessLines.LastFruitless()) {
    fruitless.kept = true;
    fruitless.from = from;
    fruitless.to = to;
    fruitless.elements = line.elements;
  }
}

// Through element records, for a Code 128 or UPC/EAN symbol that is too far away for its edges to be found.
void DecodeDistant(CorvexaContext& ctx, Suspect suspect) {
  constexpr int kMinElements = 10;
  constexpr int kMaxUpcElements = 95;
  constexpr int kTrackingLimit = 4;
  const bool mayBeUpc = ctx.menu.On(MenuTag::UpcFar) && suspect.elements <= kMaxUpcElements;
  if (suspect.elements < kMinElements || !(ctx.menu.On(MenuTag::Code128Far) || mayBeUpc)) return;
  CvxSegmentExtend(suspect.from, suspect.to, 1, 10, 1);
  DecodeByEdgesOnce(ctx, suspect.from, suspect.to);
  if (ctx.result.Is(CvxState::Read)) {
    CvxLinearOutline(ctx, ctx.linear.FirstEntry(), ctx.linear.LastEntry(), kTrackingLimit);
    CvxCommitResult(ctx);
  }
  CvxCompletePartial(ctx);
}

}  // namespace

void CvxDecodeLineAndComplete(CorvexaContext& ctx) {
  CvxDecode(ctx, ctx.line.samples);
  CvxCompletePartial(ctx);
}

void CvxReadOrientedLine(CorvexaContext& ctx, CvxPoint through, CvxPoint direction) {
  CvxSampleLineOriented(ctx, through, direction);
  if (ctx.linesToKeepEdgeParams != 0) return CvxDecodeLineAndComplete(ctx);
  const auto suspect = DecodeAndWatch(ctx, through);
  if (CvxNothingRead(ctx) && ctx.menu.On(MenuTag::Vigour)) DecodeSmoothed(ctx, through, direction);
  if (CvxNothingRead(ctx) && suspect) DecodeDistant(ctx, *suspect);
}

void CvxReadAtAimPoint(CorvexaContext& ctx, CvxPoint aim) {
  if (const auto across = CvxBarOrientation(ctx, aim)) CvxReadOrientedLine(ctx, aim, *across);
}

std::optional<CvxPoint> CvxBarOrientation(const CorvexaContext& ctx, CvxPoint point) {
  return bars::DirectionAt(ctx.View(), point);
}

}  // namespace kestro
