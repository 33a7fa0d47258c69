// The first outline of a symbol, found by following four edges of its start or stop pattern up and down.
#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/geometry/quad.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/shapes/edge_probe.h"
#include "decoders/corvexa/stacked/pdf417/area/area.h"

namespace kestro::cvx_pdf417 {
namespace {

constexpr int kProbeBits = 8;
constexpr int kOutlineBits = 1;
constexpr int kQuietModules = 8;

// Counted from the pattern's outer edge.
struct EdgePlace {
  int elements;
  int modules;
};
using EdgePlaces = std::array<EdgePlace, 4>;

constexpr EdgePlaces kStartEdges{{{0, 0}, {1, 8}, {7, 14}, {8, 17}}};
constexpr EdgePlaces kStopEdges{{{0, 0}, {5, 6}, {8, 11}, {9, 18}}};

// A pattern at one end of the line.
struct LineEnd {
  int outerEntry;
  int inwards;  // along the line: 1 or -1
  const EdgePlaces* places;
};

struct TrackedEdge {
  Segment line;    // from the left of the scan line to its right
  int length = 0;  // in probe steps
  int depth = 0;   // modules from the pattern's outer edge
};
using TrackedEdges = std::array<TrackedEdge, 4>;

int Follow(const CorvexaContext& ctx, CvxProbe& probe, bool fromStart) {
  constexpr int kMisses = 4;
  CvxProbeThreshold(ctx, probe);
  probe.kind = CvxProbeFindCrossing(ctx, probe);
  if (probe.kind != CvxProbeCrossing::Falling && probe.kind != CvxProbeCrossing::Rising) return 0;
  if (fromStart) probe.start = probe.at;
  return CvxProbeTrack(ctx, probe, kMisses);
}

TrackedEdge TrackEdge(const CorvexaContext& ctx, CvxPoint onLine, CvxPoint step) {
  CvxProbe up{.at = onLine, .step = step};
  int length = Follow(ctx, up, true);
  // The way down carries on from the way up, with the direction that it has learnt.
  CvxProbe down{.at = onLine, .start = up.at, .step = up.step * -1, .steps = up.steps};
  length += Follow(ctx, down, false);
  constexpr int kScale = 1 << (kProbeBits - kOutlineBits);
  return {{CvxPointDivRound(up.at, kScale), CvxPointDivRound(down.at, kScale)}, length};
}

// The outermost edge comes first.
TrackedEdges CvxPdf417TrackPatternEdges(const CorvexaContext& ctx, LineEnd end) {
  const EdgePlaces& places = *end.places;
  const auto pointOf = [&](EdgePlace place) {
    return CvxLinePosToPoint(ctx, ctx.line.edges[end.outerEntry + end.inwards * place.elements]) << kProbeBits;
  };
  const CvxPoint across = (pointOf(places.front()) - pointOf(places.back())) * end.inwards;
  const CvxPoint step = CvxPointPerp(across, 2) / (3 * places.back().modules);
  TrackedEdges edges;
  for (size_t i = 0; i < edges.size(); ++i) {
    edges[i] = TrackEdge(ctx, pointOf(places[i]), step);
    edges[i].depth = places[i].modules;
  }
  return edges;
}

int Mismatch(const TrackedEdge& a, const TrackedEdge& b) { return CvxAbs(a.length - b.length); }

// Two edges end alike when their lengths differ by less than this share of both together.
int Tolerance(const TrackedEdge& a, const TrackedEdge& b) {
  constexpr int kAlikeDivisor = 32;
  return (a.length + b.length) / kAlikeDivisor;
}

TrackedEdges LongestFirst(TrackedEdges edges) {
  std::ranges::sort(edges, {}, [](const TrackedEdge& edge) { return std::pair(-edge.length, edge.depth); });
  return edges;
}

// The far side of the quiet zone, given an edge at that depth and a parallel one so many modules further in.
Segment QuietZoneSide(Segment edge, int depth, Segment further, int modules) {
  CvxSegmentExtend(edge.start, further.start, kQuietModules + depth, modules, 0);
  CvxSegmentExtend(edge.end, further.end, kQuietModules + depth, modules, 0);
  return edge;
}

// The sides of the outline that the scan line meets.
struct Sides {
  Segment near;
  Segment far;
  int height;
};

// Two edges that end alike show the direction of the rows, even under perspective.
std::optional<Sides> FitToEdgePair(const CorvexaContext& ctx, const TrackedEdges& edges) {
  constexpr int kFarBetterDivisor = 64;  // an edge in between replaces an outer one that matches this much better
  const TrackedEdge* outer = &edges[0];
  const TrackedEdge* inner = &edges[3];
  if (const int mismatch = Mismatch(*outer, *inner); mismatch > Tolerance(*outer, *inner)) {
    if (Mismatch(*outer, edges[2]) < mismatch / kFarBetterDivisor) {
      inner = &edges[2];
    } else if (Mismatch(edges[1], *inner) < mismatch / kFarBetterDivisor) {
      outer = &edges[1];
    }
  }
  if (Mismatch(*outer, *inner) >= Tolerance(*outer, *inner)) return std::nullopt;
  return Sides{QuietZoneSide(outer->line, outer->depth, inner->line, inner->depth - outer->depth),
               {CvxExtendToBorder(ctx, inner->line.start, outer->line.start),
                CvxExtendToBorder(ctx, inner->line.end, outer->line.end)},
               outer->length};
}

// Failing that, the rows are taken to stand at right angles to the longest edge.
Sides FitToLongestEdge(const CorvexaContext& ctx, const TrackedEdges& edges, int inwards) {
  const TrackedEdges sorted = LongestFirst(edges);
  const TrackedEdge& longest = sorted[0];
  const CvxPoint alongRows = CvxPointPerp(longest.line.Vector(), -inwards);
  const auto toBorder = [&](CvxPoint from) {
    return CvxExtendToBorder(ctx, CvxClipLineToImage(ctx, from + alongRows, from), from);
  };
  const auto levelled = [&](const TrackedEdge& edge) {
    const auto crossing = [&](CvxPoint from) {
      return CvxIntersectLines(from, from + alongRows, edge.line.start, edge.line.end).point;
    };
    return Segment{crossing(longest.line.start), crossing(longest.line.end)};
  };
  const TrackedEdge& inner = longest.depth == 0 ? sorted[1] : longest;
  return {QuietZoneSide(levelled(edges[0]), 0, levelled(inner), inner.depth),
          {toBorder(longest.line.start), toBorder(longest.line.end)},
          longest.length};
}

Sides FitToOnePattern(const CorvexaContext& ctx, const TrackedEdges& edges, int inwards) {
  const auto sides = FitToEdgePair(ctx, edges);
  return sides ? *sides : FitToLongestEdge(ctx, edges, inwards);
}

// The longest edge, and the next too if the longest seems to have run on beyond the symbol.
std::span<const TrackedEdge> Candidates(const TrackedEdges& sorted) {
  constexpr int kOverrunDivisor = 8;  // the longest exceeds the next by more than an eighth of itself,
  constexpr int kAlikeDivisor = 16;   // the next two differ by less than a sixteenth of both together,
  constexpr int kMostOverrun = 2;     // and the longest is less than twice the next
  const int first = sorted[0].length;
  const int second = sorted[1].length;
  const int third = sorted[2].length;
  const bool outlier = first / kOverrunDivisor < first - second && second - third < (second + third) / kAlikeDivisor &&
                       first / kMostOverrun < second;
  return std::span(sorted).first(outlier ? 2 : 1);
}

// Takes the two edges that are most alike.
Sides FitToBothPatterns(const TrackedEdges& lowEdges, const TrackedEdges& highEdges, int rowModules) {
  const TrackedEdges lows = LongestFirst(lowEdges);
  const TrackedEdges highs = LongestFirst(highEdges);
  const TrackedEdge* low = &Candidates(lows).back();
  const TrackedEdge* high = &Candidates(highs).back();
  for (const TrackedEdge& a : Candidates(lows)) {
    for (const TrackedEdge& b : Candidates(highs)) {
      if (Mismatch(a, b) >= Mismatch(*low, *high)) continue;
      low = &a;
      high = &b;
    }
  }
  return {QuietZoneSide(low->line, low->depth, high->line, rowModules),
          QuietZoneSide(high->line, high->depth, low->line, rowModules), std::max(low->length, high->length)};
}

std::optional<TrackedEdges> TrackEither(const CorvexaContext& ctx, int startEdge, int stopEdge, int inwards) {
  const LineEnd end =
      startEdge != 0 ? LineEnd{startEdge, inwards, &kStartEdges} : LineEnd{stopEdge, inwards, &kStopEdges};
  const auto [first, last] = std::minmax({end.outerEntry, end.outerEntry + inwards * end.places->back().elements});
  if (first < 1 || last >= ctx.line.edges.Count()) return std::nullopt;
  return CvxPdf417TrackPatternEdges(ctx, end);
}

}  // namespace
}  // namespace kestro::cvx_pdf417

namespace kestro {

using namespace cvx_pdf417;

std::optional<CvxPdf417Outline> CvxPdf417FitOutline(CorvexaContext& ctx) {
  const auto& [start, stop] = ctx.pdf417.line;
  const auto low = TrackEither(ctx, start.forwardsEdge, stop.backwardsEdge, 1);
  const auto high = TrackEither(ctx, start.backwardsEdge, stop.forwardsEdge, -1);
  if (!low && !high) return std::nullopt;

  const CvxRestore halfPixels(ctx.frame.fractionBits, kOutlineBits);
  Sides sides = low && high ? FitToBothPatterns(*low, *high, ctx.linear.modules)
                : low       ? FitToOnePattern(ctx, *low, 1)
                            : FitToOnePattern(ctx, *high, -1);
  if (!low) std::swap(sides.near, sides.far);
  const Segment first = sides.near >> kOutlineBits;
  const Segment last = sides.far >> kOutlineBits;
  Quad corners{first.start, last.start, last.end, first.end};
  if (!CvxQuadIsConvex(corners)) return std::nullopt;
  if (start.backwardsEdge != 0 || stop.backwardsEdge != 0) std::ranges::rotate(corners, corners.begin() + 2);
  return CvxPdf417Outline{corners, sides.height};
}

}  // namespace kestro
