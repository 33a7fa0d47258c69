#include "decoders/corvexa/matrix/datamatrix/frame.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/shapes/corner_fit.h"
#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro {
namespace {

// Clock tracks are measured with four samples to a pixel.
constexpr int kTrackPrecision = 2;
constexpr int kTrackUnitsPerPixel = kCvxSubsamples << kTrackPrecision;

CvxPoint Middle(CvxPoint a, CvxPoint b) { return CvxPointDivRound(a + b, 2); }

struct EdgeStats {
  int edges = 0;
  int barPercent = 0;  // summed over the lines
};

void CvxDmEdgeStats(CorvexaContext& ctx, CvxPoint from, CvxPoint to, EdgeStats& stats) {
  CvxScanLineEdges(ctx, from, to, 0);
  const EdgeList& edges = ctx.line.edges;
  const int length = edges.Length();
  if (length == 0) return;
  int bars = 0;
  for (int element = 1; element + 1 < edges.Count(); element += 2) bars += edges.Width(element);
  stats.edges += edges.Count();
  stats.barPercent += 100 * bars / length;
}

// The six lines cross ten module boundaries for each module of the symbol's side: two across the diagonals, one and a
// half across each of the other four. Ordinary data changes colour at about every second boundary, so that a bound
// below ten to a module of the largest size turns the largest sizes away for their detail alone.
bool HasBusyInterior(CorvexaContext& ctx, const Quad& corners) {
  constexpr int kBoundariesPerModule = 10;
  constexpr int kMostEdges = kBoundariesPerModule * datamatrix::kMaxModules;
  constexpr EdgeStats kLeast{200, 48};
  constexpr EdgeStats kLeastForSmallSymbols{30, 10};

  const auto [topLeft, topRight, bottomRight, bottomLeft] = corners;
  EdgeStats stats;
  CvxDmEdgeStats(ctx, bottomLeft, topRight, stats);
  CvxDmEdgeStats(ctx, bottomRight, topLeft, stats);
  for (const CvxPoint end : {topLeft, bottomRight}) {
    CvxDmEdgeStats(ctx, bottomLeft, Middle(topRight, end), stats);
    CvxDmEdgeStats(ctx, topRight, Middle(bottomLeft, end), stats);
  }
  const EdgeStats& least = ctx.menu.On(MenuTag::DataMatrixSmall) ? kLeastForSmallSymbols : kLeast;
  return stats.edges >= least.edges && stats.edges <= kMostEdges && stats.barPercent >= least.barPercent;
}

// The sides of the upper and of the lower half, where they reach the middle of the symbol.
struct MidLine {
  CvxPoint upperLeft;
  CvxPoint upperRight;
  CvxPoint lowerLeft;
  CvxPoint lowerRight;

  CvxPoint Shift() const { return Middle(upperLeft - lowerLeft, upperRight - lowerRight); }
};

std::optional<Quad> FitCorners(const CorvexaContext& ctx, Quad corners) {
  constexpr int kFinderRounds = 30;
  constexpr int kClockRounds = 60;
  for (int attempt = 0; attempt < 2; ++attempt) {
    CvxCornerWalkers walkers(corners);
    if (walkers.Fit(ctx, kDmBottomLeft, kFinderRounds, 1) && walkers.Fit(ctx, kDmTopRight, kClockRounds, 1)) {
      return walkers.Corners();
    }
    // Perspective, or print next to the symbol, may have put the guessed corner too far out.
    corners[kDmTopRight] = CvxPointLerp(corners[kDmTopRight], corners[kDmBottomLeft], 1, 10);
  }
  return std::nullopt;
}

MidLine FitMidLine(const CorvexaContext& ctx, const Quad& corners) {
  constexpr int kRounds = 20;
  const auto [topLeft, topRight, bottomRight, bottomLeft] = corners;
  const CvxPoint left = Middle(topLeft, bottomLeft);
  const CvxPoint right = Middle(topRight, bottomRight);
  const auto fitEnd = [&](CvxPoint end, CvxPoint otherEnd, CvxPoint corner, CvxPoint otherCorner) {
    CvxWalkerPair atEnd = CvxWalkPairInit(end, otherEnd, corner);
    CvxWalkerPair atCorner = CvxWalkPairInit(corner, otherCorner, end);
    CvxWalkerPair atOtherCorner = CvxWalkPairInit(otherCorner, corner, otherEnd);
    CvxWalkPairFit(ctx, atEnd, atCorner, atOtherCorner, kRounds, 1);
    return atEnd.At();
  };
  return {fitEnd(left, right, topLeft, topRight), fitEnd(right, left, topRight, topLeft),
          fitEnd(left, right, bottomLeft, bottomRight), fitEnd(right, left, bottomRight, bottomLeft)};
}

// A stretch of a side that moves into the symbol a pixel at a time.
struct SlidingLine {
  CvxLineWalker from;
  CvxLineWalker to;

  SlidingLine(CvxPoint start, CvxPoint end, CvxPoint inwards)
      : from(CvxWalkInit(start, start + inwards)), to(CvxWalkInit(end, end + inwards)) {}
  void Step() {
    CvxWalkStep(from);
    CvxWalkStep(to);
  }
};

bool CvxDmSolidEdgeFound(const CorvexaContext& ctx, SlidingLine line, int percent, int positions) {
  for (int position = 0; position < positions; ++position, line.Step()) {
    if (CvxRunDominates(ctx, percent, line.from.at, line.to.at)) return true;
  }
  return false;
}

bool HasFinderAndClockSides(const CorvexaContext& ctx, const Quad& corners, const MidLine& mid) {
  const auto [topLeft, topRight, bottomRight, bottomLeft] = corners;
  const CvxPoint right = bottomRight - bottomLeft;
  const CvxPoint up = topLeft - bottomLeft;
  const auto isSolid = [&](const SlidingLine& line) { return CvxDmSolidEdgeFound(ctx, line, 50, 4); };
  const auto isBroken = [&](const SlidingLine& line) { return !CvxDmSolidEdgeFound(ctx, line, 95, 3); };
  return isSolid({topLeft, mid.upperLeft, right}) && isSolid({mid.lowerLeft, bottomLeft, right}) &&
         isSolid({bottomLeft, bottomRight, up}) && isBroken({topLeft, topRight, -up}) &&
         isBroken({topRight, mid.upperRight, -right}) && isBroken({mid.lowerRight, bottomRight, -right});
}

// The pairs of neighbouring elements that are about as wide as most.
struct RegularPairs {
  int count = 0;
  int totalWidth = 0;
};

RegularPairs FindRegularPairs(const EdgeList& edges) {
  StaticVector<int, datamatrix::kMaxModules> widths;
  for (int element = 1; element + 3 < edges.Count(); ++element) widths.Push(edges.Width(element, 2));
  if (widths.empty()) return {};
  int* const middle = widths.begin() + widths.size() / 2;
  std::ranges::nth_element(widths, middle);
  RegularPairs pairs;
  for (const int width : widths) {
    if (4 * CvxAbs(width - *middle) <= *middle) pairs = {pairs.count + 1, pairs.totalWidth + width};
  }
  return pairs;
}

// The period of the clock track just inside a side, in track units on the side's longer axis; 0 when there is none.
int CvxDmPairWidth(CorvexaContext& ctx, SlidingLine line) {
  constexpr int kPositions = 3;
  RegularPairs best;
  for (int position = 0; position < kPositions; ++position) {
    line.Step();
    CvxScanLineEdges(ctx, line.from.at, line.to.at, kTrackPrecision);
    const RegularPairs pairs = FindRegularPairs(ctx.line.edges);
    if (pairs.totalWidth > best.totalWidth) best = pairs;
    // Each element counts in two pairs: this is a track that is regular over three quarters of the side.
    if (2 * best.totalWidth > 3 * ctx.line.edges.Length()) break;
  }
  return CvxDivRound(best.totalWidth, best.count);
}

// A side in pixels, with the period of its clock track.
struct ClockSide {
  CvxPoint vector;
  int pairWidth = 0;

  int PairUnits() const { return 2 * kTrackUnitsPerPixel * CvxHeading::Of(vector).Major(); }
  int Modules() const { return PairUnits() / pairWidth; }
  CvxPoint Module(int fractionBits) const { return CvxPointScale(vector << fractionBits, pairWidth, PairUnits()); }
};

Quad RefineCorners(const CorvexaContext& ctx, Quad corners) {
  constexpr int kRounds = 40;
  for (CvxPoint& corner : corners) corner = corner << ctx.frame.fractionBits;
  CvxCornerWalkers walkers(corners);
  // The sides move by fractions of a pixel, but the image has nothing new to show between two pixels along them.
  const int pixel = 1 << ctx.frame.fractionBits;
  for (const int corner : {kDmBottomLeft, kDmTopRight}) walkers.Fit(ctx, corner, kRounds, 1, pixel);
  return walkers.Corners();
}

std::optional<CvxDmFrame> MeasureModules(CorvexaContext& ctx, const Quad& corners, const MidLine& mid) {
  constexpr int kFinePairWidth = 200;  // track units
  const auto [topLeft, topRight, bottomRight, bottomLeft] = corners;
  const ClockSide top{topRight - topLeft, CvxDmPairWidth(ctx, {topLeft, topRight, bottomLeft - topLeft})};
  if (top.pairWidth == 0) return std::nullopt;

  const bool split = CvxAbs(top.Modules() - kDmSplitSize) <= 1;
  const CvxPoint shift = split ? mid.Shift() : CvxPoint{};
  const ClockSide side{topRight - bottomRight - shift,
                       CvxDmPairWidth(ctx, {bottomRight, split ? mid.lowerRight : topRight, bottomLeft - bottomRight})};
  if (2 * side.pairWidth < top.pairWidth || side.pairWidth > 2 * top.pairWidth) return std::nullopt;

  const int bits = ctx.frame.fractionBits = top.pairWidth < kFinePairWidth ? 4 : 3;
  return CvxDmFrame{RefineCorners(ctx, corners), top.Module(bits), side.Module(bits), shift << bits};
}

}  // namespace

std::optional<CvxDmFrame> CvxDmFitFrame(CorvexaContext& ctx, const Quad& rough) {
  ctx.frame.fractionBits = 0;
  // A block without contrast has its own grey as its threshold and so reads as light. Around a light-on-dark symbol
  // on a screen the flat dark ground would pass for ink and the corner fits would run out into it; the thresholds
  // that reach into such blocks see it as ground.
  const bool lightOnDark = ctx.frame.dark == 0;
  const CvxRestore thresholds(ctx.frame.thresholds, lightOnDark ? CvxThresholds::Matrix : ctx.frame.thresholds);
  if (!HasBusyInterior(ctx, rough)) return std::nullopt;
  const auto corners = FitCorners(ctx, rough);
  const auto isInImage = [&](CvxPoint corner) { return CvxInImageMargin(ctx, corner, 1); };
  if (!corners || !std::ranges::all_of(*corners, isInImage)) return std::nullopt;
  const MidLine mid = FitMidLine(ctx, *corners);
  if (!HasFinderAndClockSides(ctx, *corners, mid)) return std::nullopt;
  return MeasureModules(ctx, *corners, mid);
}

}  // namespace kestro
