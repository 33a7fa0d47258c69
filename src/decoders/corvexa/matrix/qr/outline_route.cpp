// From one finder to the outline of the ink, and from the finders at its corners to the kind and size of the symbol.
#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/matrix/qr/finder.h"
#include "decoders/corvexa/matrix/qr/symbol.h"
#include "decoders/corvexa/shapes/corner_fit.h"
#include "decoders/corvexa/shapes/side.h"

namespace kestro::qr {
namespace {

constexpr int kFinderCorner = 0;
constexpr int kFarCorner = 2;

// In whole pixels: the square grows until its two inner sides have left the symbol, and then closes in on it.
std::optional<Quad> FitCoarsely(CorvexaContext& ctx, const Quad& square) {
  constexpr int kRetractRounds = 100;
  constexpr int kFitRounds = 20;
  const CvxRestore thresholds(ctx.frame.thresholds, CvxThresholds::Matrix);
  const int stride = std::max((CvxLengthL1(ctx.probe.u + ctx.probe.v) + 16) / 32, 2);
  CvxCornerWalkers walkers(square);
  walkers.StepBack(stride);
  if (!walkers.Retract(ctx, kFarCorner, kRetractRounds, stride)) return std::nullopt;
  for (int step = stride / 2; step > 0; step /= 2) {
    for (const int corner : {kFinderCorner, kFarCorner}) walkers.Fit(ctx, corner, kFitRounds, step);
  }
  return walkers.Corners();
}

std::optional<Quad> FitFinely(const CorvexaContext& ctx, Quad corners) {
  for (CvxPoint& corner : corners) corner = corner << ctx.frame.fractionBits;
  constexpr int kFinderRounds = 40;
  constexpr int kFarRounds = 50;
  constexpr int kStep = 1;
  CvxCornerWalkers walkers(corners);
  if (!walkers.Fit(ctx, kFinderCorner, kFinderRounds, kStep) || !walkers.Fit(ctx, kFarCorner, kFarRounds, kStep)) {
    return std::nullopt;
  }
  return walkers.Corners();
}

// So that a module is about 20 to 40 units.
int FractionBitsFor(CvxPoint fourModulesInEighths) {
  constexpr int kShortFourModules = 75;  // eighths of a pixel
  constexpr int kLongFourModules = 2 * kShortFourModules;
  const int length = CvxLengthL1(fourModulesInEighths);
  return length < kShortFourModules ? 4 : length < kLongFourModules ? 3 : 2;
}

// From both six-module spans between like edges of the finder, which ink spread does not change. The axis is two
// modules long.
CvxPoint Remeasured(CorvexaContext& ctx, CvxPoint centre, CvxPoint axis) {
  constexpr int kAxisModules = 2;
  constexpr int kSpanModules = 6;
  constexpr int kEndParts = 8;  // the outer edges lie within an eighth of the line from its ends
  CvxScanLineEdges(ctx, centre - axis * 2, centre + axis * 2, 1);
  const EdgeList& edges = ctx.line.edges;
  const bool inverted = (ctx.frame.dark == 1) != ctx.image.darkOnLight;
  const int first = inverted ? 2 : 1;  // a line that begins in a bar has an empty first element
  const int last = edges.Count() - 2;
  const int length = edges.Length();
  if (last - first < 2 || kEndParts * edges[first] > length || kEndParts * edges[last] < (kEndParts - 1) * length) {
    return axis;
  }
  const auto at = [&](int entry) { return CvxLinePosToPoint(ctx, edges[entry]); };
  const CvxPoint bothSpans = at(last - 1) - at(first) + at(last) - at(first + 1);
  return CvxPointDivRound(bothSpans, 2 * kSpanModules / kAxisModules);
}

// What was seen at the four corners of the outline, clockwise from the candidate's.
struct Corners {
  std::array<QrFinder, 4> finders;  // where there is none, as it would lie
  std::array<bool, 4> found{};
  int fortieths = 0;  // of a module, from one finder's centre to the next: the symbol's size less seven

  int Found() const { return static_cast<int>(std::ranges::count(found, true)); }
};

// Nothing when the finder that the route began with is not at its corner, which neither kind of symbol can do without.
std::optional<Corners> InspectCorners(CorvexaContext& ctx, const Quad& outline, CvxPoint down, CvxPoint right) {
  Corners corners;
  for (int k = 0; k < 4; ++k) {
    QrFinder& finder = corners.finders[k];
    finder.a = CvxPointRescaleL1(outline[(k + 3) % 4] - outline[k], k % 2 == 0 ? down : right);
    finder.b = CvxPointRescaleL1(outline[(k + 1) % 4] - outline[k], k % 2 == 0 ? right : down);
    finder.centre = outline[k] + CvxPointScale(finder.a + finder.b, 7, 4);
    finder.outer = CvxPointLerp(outline[k], finder.centre, 1, 7);
    corners.found[k] = CvxQrVerifyFinder(ctx, finder);
    if (k == kFinderCorner && !corners.found[k]) return std::nullopt;
  }
  for (int k = 0; k < 4; ++k) {
    const QrFinder& from = corners.finders[k];
    const QrFinder& to = corners.finders[(k + 1) % 4];
    corners.fortieths += CvxMulDiv(CvxDistL1(from.centre, to.centre), 40, CvxLengthL1(from.b - to.a));
  }
  return corners;
}

Placement PlaceFrom(const Corners& corners, int topLeft, int size) {
  Placement placement{.size = size};
  for (int k = 0; k < 4; ++k) {
    placement.outer[k] = corners.finders[(topLeft + k) % 4].outer;
    placement.inner[k] = corners.finders[(topLeft + k) % 4].inner;
  }
  return placement;
}

bool DecodeAsMicro(CorvexaContext& ctx, const Corners& corners) {
  const int size = (corners.fortieths + 40) / 80 * 2 + kFinderSize;
  if (corners.Found() != 1 || size < kMicroSymbols.front().Size() || size > kMicroSymbols.back().Size()) return false;
  return CvxMicroQrDecodeSymbol(ctx, PlaceFrom(corners, kFinderCorner, size));
}

// Any corner can be the top left one unless a finder lies opposite.
bool DecodeAsQr(CorvexaContext& ctx, const Corners& corners) {
  const int size = corners.fortieths / 160 * 4 + 9;
  const bool onlyDiagonal = corners.Found() == 2 && corners.found[kFarCorner];
  for (const int topLeft : onlyDiagonal ? std::array{3, 0, 1} : std::array{1, 0, 3}) {
    if (!corners.found[(topLeft + 2) % 4] && CvxQrDecodeSymbol(ctx, PlaceFrom(corners, topLeft, size))) return true;
  }
  return false;
}

}  // namespace

bool CvxMicroQrDecode(CorvexaContext& ctx, const Quad& square) {
  const auto coarse = FitCoarsely(ctx, square);
  if (!coarse) return false;
  const CvxRestore bits(ctx.frame.fractionBits, FractionBitsFor(ctx.probe.u));
  const auto outline = FitFinely(ctx, *coarse);
  if (!outline) return false;

  const auto twoModules = [&](CvxPoint axis) {
    return CvxPointScale(axis, 1 << ctx.frame.fractionBits, 2 << kCvxFinderBits);
  };
  const CvxPoint down = twoModules(ctx.probe.u);
  const CvxPoint right = twoModules(ctx.probe.v);
  const CvxPoint centre = (*outline)[kFinderCorner] + CvxPointScale(down + right, 7, 4);
  const auto corners = InspectCorners(ctx, *outline, Remeasured(ctx, centre, down), Remeasured(ctx, centre, right));
  if (!corners || !(DecodeAsMicro(ctx, *corners) || DecodeAsQr(ctx, *corners))) return false;
  CvxCommitResult(ctx);
  return true;
}

}  // namespace kestro::qr
