#include "decoders/corvexa/twod/square_finder.h"

#include <bit>

#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/matrix/aztec/aztec.h"
#include "decoders/corvexa/matrix/qr/qr.h"

namespace kestro {
namespace {

// The five elements that a line through the centre crosses.
constexpr int kSectionElements = 5;
constexpr int kMiddleElement = 2;
constexpr int kRatioScale = 40;  // the outer four are four modules, so the ratio gives the middle in tenths of one

struct CrossSection {
  CvxPoint rings;  // the length of the outer four, which is four modules in both symbologies
  int ratio = 0;   // the middle one against those, in fortieths
};

struct RatioRange {
  int low;
  int high;
};
constexpr RatioRange kAztecRatios{2, 18};  // one module: 10
constexpr RatioRange kQrRatios{22, 38};    // three modules: 30

struct Core {
  CvxProbeFrame frame;
  std::array<int, 2> ratios;

  bool Fits(RatioRange range) const {
    return std::ranges::all_of(ratios, [=](int ratio) { return ratio >= range.low && ratio <= range.high; });
  }
};

bool IsSquarish(const CvxSides& sides) {
  const auto [shortest, longest] = std::ranges::minmax(sides, {}, &CvxSide::length);
  int perimeter = 0;
  for (const CvxSide& side : sides) perimeter += side.length;
  return longest.length <= 4 * shortest.length && 3 * longest.length <= perimeter;
}

// Looks `reach` quarter sides each way, and shortens the reach to what it finds.
std::optional<CrossSection> MeasureAcross(CorvexaContext& ctx, CvxPoint centre, CvxPoint quarterSide, int& reach) {
  const int magnitude = std::bit_width(static_cast<unsigned>(CvxHeading::Of(quarterSide).Major())) - 1;
  CvxScanLineEdges(ctx, centre - quarterSide * reach, centre + quarterSide * reach, std::clamp(6 - magnitude, 0, 4));
  const EdgeList& edges = ctx.line.edges;
  if (edges.Count() <= 4) return std::nullopt;

  const int position = CvxPointToLinePos(ctx, centre);
  const auto beyond = std::ranges::find_if(edges.positions, [=](int edge) { return edge >= position; });
  // The middle element is the one that holds the centre.
  const int first = static_cast<int>(beyond - edges.positions.begin()) - (kMiddleElement + 1);
  if (first < 0 || first + kSectionElements >= edges.Count()) return std::nullopt;
  const int total = edges.Width(first, kSectionElements);
  const int middle = edges.Width(first + kMiddleElement);
  if (total <= 0 || total == middle) return std::nullopt;

  reach = std::max(CvxMulDiv(2 * reach, total, edges.Length()), 3);
  const CvxPoint span = CvxLinePosToPoint(ctx, edges[first + kSectionElements]) - CvxLinePosToPoint(ctx, edges[first]);
  return CrossSection{CvxPointScale(span, total - middle, total), kRatioScale * middle / (total - middle)};
}

std::optional<Core> MeasureCore(CorvexaContext& ctx, const CvxSides& sides) {
  const CvxRestore bits(ctx.frame.fractionBits, kCvxFinderBits);
  const CvxPoint centre = CvxSumOfEnds(sides);
  int reach = 12;
  const auto first = MeasureAcross(ctx, centre, sides[2].Vector() - sides[0].Vector(), reach);
  if (!first) return std::nullopt;
  const auto second = MeasureAcross(ctx, centre, sides[3].Vector() - sides[1].Vector(), reach);
  if (!second) return std::nullopt;
  if (first->ratio < second->ratio) return Core{{centre, first->rings, -second->rings}, {second->ratio, first->ratio}};
  return Core{{centre, second->rings, first->rings}, {first->ratio, second->ratio}};
}

void TryReader(CorvexaContext& ctx, const Core& core, void (*reader)(CorvexaContext&)) {
  const CvxFrameGuard guard(ctx.frame);
  const CvxRestore probe(ctx.probe, core.frame);
  reader(ctx);
}

void TryAnyReader(CorvexaContext& ctx, const CvxTracedOutline& outline, const Core& core) {
  const bool aztecOn = ctx.menu.On(MenuTag::Matrix) || ctx.menu.On(MenuTag::AztecOn);
  if (aztecOn && core.Fits(kAztecRatios)) TryReader(ctx, core, CvxDecodeAztec);
  if (CvxNothingRead(ctx) && core.Fits(kQrRatios)) {
    TryReader(ctx, core, CvxTryQrCode);
    // A bull's eye whose middle has run together looks like a QR Code finder.
    if (aztecOn && CvxNothingRead(ctx)) TryReader(ctx, core, CvxDecodeAztec);
  }
  if (CvxNothingRead(ctx) && CvxSymbologyEnabled(ctx, cvx_class::kQrCode) && ctx.menu.On(MenuTag::QrOn)) {
    CvxSeekQrFinders(ctx, outline);
  }
}

}  // namespace

void CvxTrySquareFinder(CorvexaContext& ctx, const CvxTracedOutline& outline, CvxSeedKind kind) {
  if (!IsSquarish(outline.sides) || !CvxSymbologyEnabled(ctx, cvx_class::kBullsEye)) return;
  const auto core = MeasureCore(ctx, outline.sides);
  if (!core) return;
  if (kind == CvxSeedKind::Any) {
    TryAnyReader(ctx, outline, *core);
  } else if (core->Fits(kQrRatios)) {
    TryReader(ctx, *core, CvxTryQrCode);
  }
  if (outline.shape != CvxTracedOutline::Shape::Blot) ++ctx.line.centringMisses;
}

}  // namespace kestro
