// The quadrilateral of the symbol being worked on, and the regions already decoded in this frame, which every scanner
// asks before it spends time on a new candidate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/geometry.h"

namespace kestro {

struct IntgDecodeContext;

// Four corners in whole pixels, band rows. They are stored c0 c1 c2 c3 but go round the outline as c0 c1 c3 c2: c0-c1
// and c2-c3 are opposite sides, c1-c2 and c0-c3 the diagonals.
struct CandidateQuad {
  std::array<Point, 4> c{};

  Point& operator[](int i) { return c[static_cast<size_t>(i)]; }
  const Point& operator[](int i) const { return c[static_cast<size_t>(i)]; }
  friend bool operator==(const CandidateQuad&, const CandidateQuad&) = default;

  // The corners in order round the outline.
  Quad Cyclic() const { return {c[0], c[1], c[3], c[2]}; }
  static CandidateQuad FromCyclic(const Quad& q) { return {{q[0], q[1], q[3], q[2]}}; }
};

struct IntgFoundRegion {
  CandidateQuad bandCorners;
  CandidateQuad imageCorners;  // the band offset added to every y
  uint32_t kind = 0;           // checks that skip kinded regions ignore one that is not 0
  int32_t expiryRow = 0;       // the image row after which a scan in bands may forget the region
};

// Newest first, as the checks walk them.
class IntgFoundRegions {
 public:
  void Add(const IntgFoundRegion& region);  // an allocation failure loses the region
  void Clear() { regions_.clear(); }
  // Forgets every region whose expiry row is at or above row.
  void Prune(int32_t row);
  bool Empty() const { return regions_.empty(); }
  int Count() const { return static_cast<int>(regions_.size()); }
  // Index 0 is the newest.
  const IntgFoundRegion& operator[](int i) const { return regions_[regions_.size() - 1 - static_cast<size_t>(i)]; }

 private:
  std::vector<IntgFoundRegion> regions_;  // oldest first
};

// The centre of ctx's quad: the mean corner, shifted (so rounded towards minus infinity).
Point IntgQuadCentre(const IntgDecodeContext& ctx);
Point IntgQuadCentre(const CandidateQuad& quad);

// Lengthens the sides c0-c1 and c2-c3 by 2 x factor of their length, symmetrically.
void IntgStretchQuad(IntgDecodeContext& ctx, float factor);
// Moves the sides c0-c1 and c2-c3 outwards by sqrt(margin) x the length of the cross segment.
void IntgPushQuadSides(IntgDecodeContext& ctx, float margin);
void IntgGrowQuad(IntgDecodeContext& ctx, float margin);

// Adds ctx's quad to the found regions when c0 and c3 lie strictly on opposite sides of the diagonal c1-c2. Answers
// the quad's centre either way.
Point IntgAddFoundRegion(IntgDecodeContext& ctx, uint32_t kind);

// p and q lie strictly on one side of the line through a and b.
bool IntgSameSideOfLine(Point p, Point q, Point a, Point b);
// Strictly inside; a point on a side counts as outside.
bool IntgPointInQuad(Point p, const CandidateQuad& quad);

// Either end of ctx's scan segment lies in a found region. With skipKinded the ends are image rows already and kinded
// regions are ignored; without, the band offset is added first.
bool IntgLineHitsFoundRegion(const IntgDecodeContext& ctx, bool skipKinded);
// A side of the quad (given round the outline) crosses a side of a found region.
bool IntgQuadOverlapsFoundRegion(const Quad& quad, const IntgDecodeContext& ctx, bool skipKinded);

}  // namespace kestro
