#include "decoders/corvexa/twod/oriented_line.h"

#include <numeric>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/linear/scan.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/twod/candidate.h"
#include "decoders/corvexa/twod/completion/completion.h"
#include "decoders/corvexa/twod/linear_outline.h"

namespace kestro {
namespace {

constexpr int kDirections = 16;

// For directions from -1 to 16.
constexpr CvxPoint VectorOf(int direction) {
  constexpr std::array<int, 9> kQuarterSine{0, 49, 97, 142, 181, 212, 236, 251, 255};
  const auto sine = [&](int angle) {
    const int size = kQuarterSine[std::min(CvxAbs(angle), kDirections - CvxAbs(angle))];
    return angle < 0 ? -size : size;
  };
  return {sine(direction), -sine(kDirections / 2 - CvxAbs(direction))};
}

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

// Through element records, for a Code 128 or UPC/EAN symbol that is too far away for its edges to be found.
void DecodeDistant(CorvexaContext& ctx, Suspect suspect) {
  constexpr int kMinElements = 10;
  constexpr int kMaxUpcElements = 95;
  constexpr int kTrackingLimit = 4;
  const bool mayBeUpc = ctx.menu.On(MenuTag::UpcFar) && suspect.elements <= kMaxUpcElements;
  if (suspect.elements < kMinElements || !(ctx.menu.On(MenuTag::Code128Far) || mayBeUpc)) return;
  CvxSegmentExtend(suspect.from, suspect.to, 1, 10, 1);
  CvxDecodeLineByEdges(ctx, suspect.from, suspect.to);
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
  if (const auto orientation = CvxBarOrientation(ctx, aim)) CvxReadOrientedLine(ctx, aim, orientation->across);
}

int CvxDirContrast(const ImageView& image, CvxPoint point, int direction) {
  constexpr std::array<int, kDirections / 2> kSteps{21, 21, 20, 19, 15, 19, 20, 21};  // about equally long
  int change = 0;
  for (const int sense : {1, -1}) {
    CvxLineWalker walker = CvxWalkInit(point, point + VectorOf(direction) * sense);
    int previous = image.AtClamped(point.x, point.y);
    for (int step = 0; step < kSteps[direction % kSteps.size()]; ++step) {
      CvxWalkStep(walker);
      const int grey = image.AtClamped(walker.at.x, walker.at.y);
      change += CvxAbs(grey - std::exchange(previous, grey));
    }
  }
  return 8 * change;
}

std::optional<CvxOrientation> CvxBarOrientation(const CorvexaContext& ctx, CvxPoint point) {
  constexpr int kMinContrast = 1001;
  constexpr int kQuarterTurn = kDirections / 2;
  std::array<int, kDirections> contrast;
  for (int direction = 0; direction < kDirections; ++direction) {
    contrast[direction] = CvxDirContrast(ctx.View(), point, direction);
  }
  const auto [weakest, strongest] = std::ranges::minmax(contrast);
  if (strongest < kMinContrast || weakest >= strongest / 2) return std::nullopt;

  // The contrast is symmetric about the direction of the bars: turn until two neighbouring quarters balance.
  const auto middle = contrast.begin() + kQuarterTurn;
  int imbalance = (std::accumulate(contrast.begin(), middle, 0) - std::accumulate(middle, contrast.end(), 0)) >> 1;
  int sixteenths = 16;  // of a direction step
  for (int along = 0; along <= kDirections; ++along) {
    const int across = (along + kQuarterTurn) % kDirections;
    const int change = contrast[across] - contrast[along % kDirections];
    if (imbalance <= 0 && imbalance + change > 0) {
      sixteenths = 16 * across + std::max((16 * imbalance + 8) / -change, 0);
      break;
    }
    imbalance += change;
  }
  // A quarter begins half a step before its first direction.
  const int next = (sixteenths + 8) / 16;
  const int share = (sixteenths + 8) % 16;
  return CvxOrientation{VectorOf(next) * share + VectorOf(next - 1) * (16 - share), strongest};
}

}  // namespace kestro
