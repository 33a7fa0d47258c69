/*
 * Grows the quad of the symbol in hand, records it as a found region, and tests points, lines and
 * quads against the regions recorded so far. The growing functions change ctx.quad in place, so
 * they have to run before IntgAddFoundRegion if the region is to cover the grown outline. A region
 * keeps its corners twice: the point tests use the image rows, the side-crossing test the band
 * rows. Sidedness comes down to the sign of a cross product, where 0, a point on the line, belongs
 * to neither side.
 */
#include "decoders/integrated/core/session/quad.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/wrap.h"
#include "decoders/integrated/core/session/context.h"

namespace kestro {
namespace {

int Sign(int64_t v) { return (v > 0) - (v < 0); }

Point Truncated(float x, float y) { return {SaturatingTrunc(x), SaturatingTrunc(y)}; }

// Moves the side a-b a distance of sqrt(target2) square to u, a quarter turn from it.
void PushSide(Point& a, Point& b, Point u, float target2) {
  const float ux = static_cast<float>(u.x);
  const float uy = static_cast<float>(u.y);
  // u must not be zero, or this divides by 0; the caller skips sides whose ends coincide. With u =
  // (10, 0) and target2 = 16, k is 0.4, s is (4, 0) and the side moves by (0, 4).
  const float k = std::sqrt(target2 / (ux * ux + uy * uy));
  const Point s = Truncated(ux * k, uy * k);
  const Point move{-s.y, s.x};
  a += move;
  b += move;
}

IntgPoint Unscaled(Point p) { return {p.x, p.y}; }

bool InsideRegion(Point p, const IntgFoundRegions& regions, bool skipKinded) {
  for (int i = 0; i < regions.Count(); ++i) {
    const IntgFoundRegion& region = regions[i];
    if (skipKinded && region.kind != 0) continue;
    if (IntgPointInQuad(p, region.imageCorners)) return true;
  }
  return false;
}

}  // namespace

void IntgFoundRegions::Add(const IntgFoundRegion& region) {
  try {
    regions_.push_back(region);
  } catch (const std::bad_alloc&) {
    // The symbol may be read again by another line; the reporting drops the repeat.
  }
}

void IntgFoundRegions::Prune(int32_t row) {
  std::erase_if(regions_, [row](const IntgFoundRegion& region) { return region.expiryRow <= row; });
}

Point IntgQuadCentre(const CandidateQuad& q) {
  const Point sum = q[0] + q[1] + q[2] + q[3];
  return {sum.x >> 2, sum.y >> 2};
}

Point IntgQuadCentre(const IntgDecodeContext& ctx) { return IntgQuadCentre(ctx.quad); }

void IntgStretchQuad(IntgDecodeContext& ctx, float factor) {
  CandidateQuad& q = ctx.quad;
  const auto stretch = [factor](Point& a, Point& b) {
    // Both ends move by the same truncated step, so the middle stays put. At factor 0.1 a side 100
    // long becomes 120, and one of 9 pixels along an axis does not change.
    const Point d = Truncated(factor * static_cast<float>(a.x - b.x), factor * static_cast<float>(a.y - b.y));
    a += d;
    b -= d;
  };
  stretch(q[0], q[1]);
  stretch(q[2], q[3]);
}

void IntgPushQuadSides(IntgDecodeContext& ctx, float margin) {
  const IntgLineF& cross = ctx.refined.cross;
  const float dx = cross.start.x - cross.end.x;
  const float dy = cross.start.y - cross.end.y;
  // Kept squared, since PushSide takes the root: margin 0.04 and a cross segment 50 long give 100,
  // a move of 10 pixels.
  const float target2 = margin * (dx * dx + dy * dy);
  CandidateQuad& q = ctx.quad;
  // Which side of c0-c1 the quad lies on decides which way is out.
  const bool clockwise = Cross(q[1] - q[0], q[2] - q[0]) < 0;
  if (q[0] != q[1]) PushSide(q[0], q[1], clockwise ? q[1] - q[0] : q[0] - q[1], target2);
  if (q[2] != q[3]) PushSide(q[2], q[3], clockwise ? q[2] - q[3] : q[3] - q[2], target2);
}

void IntgGrowQuad(IntgDecodeContext& ctx, float margin) {
  constexpr float kStretch = 0.1f;
  IntgStretchQuad(ctx, kStretch);
  IntgPushQuadSides(ctx, margin);
}

Point IntgAddFoundRegion(IntgDecodeContext& ctx, uint32_t kind) {
  const CandidateQuad& q = ctx.quad;
  const Point centre = IntgQuadCentre(q);
  // Twisted and collapsed quads have c0 and c3 on one side of the diagonal c1-c2, or on it.
  const Point diagonal = q[2] - q[1];
  const int a = Sign(Cross(diagonal, q[0] - q[1]));
  const int b = Sign(Cross(diagonal, q[3] - q[1]));
  // A zero a means that c0 is on the diagonal; a nonzero a that differs from -b means that c3 is
  // on it or on c0's side. Nothing is recorded then.
  if (a == 0 || a != -b) return centre;

  const int32_t lowest = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  // With the lowest corner at band row 40, yMax 99 and band offset 200, the region expires at
  // image row 340, and Prune(340) already drops it.
  IntgFoundRegion region{
      .bandCorners = q, .imageCorners = q, .kind = kind, .expiryRow = lowest + ctx.image.yMax + 1 + ctx.bandOffsetY};
  for (Point& corner : region.imageCorners.c) corner.y += ctx.bandOffsetY;
  ctx.foundRegions.Add(region);
  return centre;
}

bool IntgSameSideOfLine(Point p, Point q, Point a, Point b) {
  const Point line = b - a;
  // When a equals b the line is a zero vector and both signs are 0, so a collapsed side never has
  // two points on one side.
  const int sp = Sign(Cross(line, p - a));
  const int sq = Sign(Cross(line, q - a));
  return sp != 0 && sp == sq;
}

bool IntgPointInQuad(Point p, const CandidateQuad& q) {
  // The triangle of the diagonal c1-c2 with the corner on p's side of it.
  const Point v = IntgSameSideOfLine(p, q[0], q[1], q[2]) ? q[0] : q[3];
  return IntgSameSideOfLine(p, q[2], v, q[1]) && IntgSameSideOfLine(p, q[1], v, q[2]);
}

bool IntgLineHitsFoundRegion(const IntgDecodeContext& ctx, bool skipKinded) {
  Point start = ctx.segment.start;
  Point end = ctx.segment.end;
  if (!skipKinded) {
    start.y += ctx.bandOffsetY;
    end.y += ctx.bandOffsetY;
  }
  return InsideRegion(start, ctx.foundRegions, skipKinded) || InsideRegion(end, ctx.foundRegions, skipKinded);
}

bool IntgQuadOverlapsFoundRegion(const Quad& quad, const IntgDecodeContext& ctx, bool skipKinded) {
  const IntgFoundRegions& regions = ctx.foundRegions;
  for (int i = 0; i < regions.Count(); ++i) {
    if (skipKinded && regions[i].kind != 0) continue;
    const Quad outline = regions[i].bandCorners.Cyclic();
    for (size_t side = 0; side < quad.size(); ++side) {
      const Point a = quad[side];
      const Point b = quad[(side + 1) % quad.size()];
      for (size_t other = 0; other < outline.size(); ++other) {
        const Point c = outline[other];
        const Point d = outline[(other + 1) % outline.size()];
        // Only crossings count: a quad lying wholly inside a region, touching no side, is not
        // reported as an overlap.
        if (IntgSegmentsIntersect(Unscaled(a), Unscaled(b), Unscaled(c), Unscaled(d))) return true;
      }
    }
  }
  return false;
}

}  // namespace kestro
