#include "decoders/corvexa/matrix/maxicode/finder.h"

#include <algorithm>
#include <bit>

#include "decoders/corvexa/shapes/contour.h"
#include "decoders/symbology/maxicode/layout.h"

namespace kestro {
namespace {

constexpr int kMostDirections = 360;

// The outer edges of the two light rings, where the walk down from the centre meets them.
struct RingEdges {
  CvxContour inner;
  CvxContour outer;
  int distance = 0;
};

std::optional<RingEdges> WalkDownThroughRings(const CorvexaContext& ctx, CvxPoint centre) {
  constexpr CvxPoint kDown{0, 1};
  constexpr int kReachDivisor = 7;  // the rings lie within a seventh of the image's height below the centre
  const int height = ctx.View().height << ctx.frame.fractionBits;
  const int limit = centre.y + std::min(height / kReachDivisor, height - 1 - centre.y);
  CvxPoint at = centre;
  std::array<std::optional<CvxContour>, 3> lightEdges;
  for (int run = 0; run < 5; ++run) {
    while (at.y < limit && CvxPixelClass(ctx, at + kDown) == run % 2) at += kDown;
    if (at.y >= limit) return std::nullopt;
    if (run % 2 == 0) lightEdges[run / 2] = CvxContourStart(ctx, at, at + kDown);
  }
  if (!lightEdges[1] || !lightEdges[2]) return std::nullopt;
  return RingEdges{*lightEdges[1], *lightEdges[2], at.y - centre.y};
}

struct Disc {
  CvxPoint centre;
  int64_t doubleArea = 0;
};

// What the outer edge encloses, if it closes soon enough.
std::optional<Disc> MeasureDisc(const CorvexaContext& ctx, const RingEdges& edges) {
  constexpr int kStepsPerRadius = 15;
  CvxContour contour = edges.outer;
  int64_t doubleArea = 0;
  int64_t momentX = 0;
  int64_t momentY = 0;
  for (int steps = kStepsPerRadius * edges.distance; steps > 0; --steps) {
    const CvxPoint from = contour.at - edges.outer.at;
    if (!CvxContourTurn(ctx, contour)) break;
    const CvxPoint to = contour.at - edges.outer.at;
    const int64_t triangle = CvxCross(from, to);
    doubleArea += triangle;
    momentX += triangle * (from.x + to.x);
    momentY += triangle * (from.y + to.y);
    if (!contour.IsBackAt(edges.outer)) continue;
    if (contour.direction - edges.outer.direction != CvxContour::kAroundHole || doubleArea <= 0) break;
    const CvxPoint centroid{CvxDivRound(momentX, 3 * doubleArea), CvxDivRound(momentY, 3 * doubleArea)};
    return Disc{edges.outer.at + centroid, doubleArea};
  }
  return std::nullopt;
}

// Clockwise; each is the two rings' diameters together, about twelve modules.
using Diameters = StaticVector<CvxPoint, kMostDirections>;

// They are spread by the area that they sweep. On the printed symbol that means equal angles, however it is tilted.
Diameters MeasureDiameters(const CorvexaContext& ctx, RingEdges edges, const Disc& disc) {
  constexpr int kInnerStepsPerOuter = 8;
  // A whole number of directions to each sixth of a turn.
  const int count = std::clamp(2 * edges.distance, kCvxMaxiSides, kMostDirections) / kCvxMaxiSides * kCvxMaxiSides;
  Diameters radii;
  for (int64_t swept = 0; radii.Count() < count;) {
    const CvxPoint outer = edges.outer.at - disc.centre;
    for (int i = 0; i < kInnerStepsPerOuter && CvxCross(edges.inner.at - disc.centre, outer) > 0; ++i) {
      CvxContourTurn(ctx, edges.inner);
    }
    while (radii.Count() < count && swept * count >= disc.doubleArea * radii.Count())
      radii.Push(outer + edges.inner.at - disc.centre);
    CvxContourTurn(ctx, edges.outer);
    swept += CvxCross(outer, edges.outer.at - disc.centre);
  }
  for (int k = 0; k < count / 2; ++k) {
    radii[k] -= radii[k + count / 2];
    radii[k + count / 2] = -radii[k];
  }
  return radii;
}

constexpr int kPitchParts = 300;  // of a diameter
constexpr int kOrientationBits = 18;

struct Orientation {
  int matches = 14;  // anything up to this is chance
  int direction = 0;
  int pitch = 0;
};

// Tries every direction as that of the upper left orientation group.
void SearchOrientation(const CorvexaContext& ctx, CvxPoint centre, const Diameters& diameters, int pitch,
                       Orientation& best) {
  const int count = diameters.Count();
  const int sixth = count / kCvxMaxiSides;
  std::array<unsigned, kMostDirections> groups;
  for (int k = 0; k < count; ++k) {
    const auto darkAt = [&](int outwards, int sideways) {
      const CvxPoint modules = diameters[k] * outwards + diameters[(k + sixth) % count] * sideways;
      return CvxPixelClass(ctx, centre + CvxPointScale(modules, pitch, kPitchParts)) & 1;
    };
    constexpr int kRing = maxicode::kOrientationRing;
    groups[k] = darkAt(kRing, 0) | darkAt(kRing, 1) << 1 | darkAt(kRing + 1, 0) << 2;
  }
  const auto matchesAt = [&](int k) {
    int matches = kOrientationBits;
    for (int i = 0; i < kCvxMaxiSides; ++i)
      matches -= std::popcount(groups[(k + i * sixth) % count] ^ maxicode::kOrientationGroups[i]);
    return matches;
  };

  // Neighbouring directions score alike, and the truth lies in their middle; they may straddle the first direction.
  for (int k = 0; k < count; ++k) {
    const int matches = matchesAt(k);
    if (matches <= best.matches) continue;
    int first = 0;
    int last = 0;
    for (int offset = -sixth / 2; offset <= sixth / 2; ++offset) {
      if (matchesAt(k + count + offset) != matches) continue;
      first = std::min(first, offset);
      last = offset;
    }
    best = {matches, (k + count + (first + last) / 2) % count, pitch};
  }
}

}  // namespace

std::optional<CvxMaxiLattice> CvxMaxiFindLattice(CorvexaContext& ctx, CvxPoint inside, int extraBits) {
  const auto edges = WalkDownThroughRings(ctx, inside);
  if (!edges || ctx.Stopped()) return std::nullopt;
  const auto disc = MeasureDisc(ctx, *edges);
  if (!disc) return std::nullopt;
  ctx.FeedTheDog();
  const Diameters diameters = MeasureDiameters(ctx, *edges, *disc);

  Orientation best;
  for (const int pitch : {23, 25}) {  // printers differ in how large they draw the bull's eye
    if (best.matches < kOrientationBits && !ctx.Stopped()) SearchOrientation(ctx, disc->centre, diameters, pitch, best);
  }
  if (best.pitch == 0) return std::nullopt;

  CvxMaxiLattice lattice{.centre = disc->centre << extraBits};
  const int sixth = diameters.Count() / kCvxMaxiSides;
  for (int i = 0; i < kCvxMaxiSides; ++i) {
    const CvxPoint diameter = diameters[(best.direction + i * sixth) % diameters.Count()];
    lattice.steps[i] = CvxPointScale(diameter << extraBits, best.pitch, kPitchParts);
  }
  return lattice;
}

}  // namespace kestro
