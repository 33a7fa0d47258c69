// The outline strategy: from the candidate finder, walk along the symbol's sides to its other finder patterns, fit
// the four sides to the finders' outer edges, estimate the size from the finder spacing, and sample every module at
// the centre of a projective lattice over the outline. A matrix that does not decode is re-gridded from its own
// finder and timing patterns.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/light_runs.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
namespace {

IntgPointF ToF(IntgPoint p) { return IntgPointToFloat(p); }
IntgPointF Add(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF Sub(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF Mul(float k, IntgPointF a) { return {k * a.x, k * a.y}; }
float Length(IntgPointF a) { return std::hypot(a.x, a.y); }

// A symbol corner as the outline sees it: its two inward directions (module vectors), its finder's centre and
// widths once verified.
struct OutlineCorner {
  IntgPointF alongA;  // inwards along the side it shares with the corner across A
  IntgPointF alongB;
  IntgPointF centre;
  float widthA = 0;  // pixels across the finder along each direction
  float widthB = 0;
  bool verified = false;
  bool fitted = false;
  std::array<bool, 2> searched{};  // along A, along B
  IntgPointF corner;               // the finder's outer corner, from its fitted sides when known

  IntgPointF OuterCorner() const { return Sub(centre, Mul(3.5f, Add(alongA, alongB))); }
};

constexpr int kMaxSidePoints = 40;

struct SideRecord {
  std::array<int32_t, kMaxSidePoints> x{};
  std::array<int32_t, kMaxSidePoints> y{};
  int count = 0;
  std::optional<IntgLineF> line;
};

// Corner k: bit 0 set when its A direction points back (-A), bit 1 when its B direction does. The corner across A is
// k ^ 1, across B k ^ 2. It lies on the side along A number (k >> 1) and the side along B number (k & 1).
struct Outline {
  std::array<OutlineCorner, 4> corners;
  std::array<SideRecord, 2> sidesAlongA;
  std::array<SideRecord, 2> sidesAlongB;
  int finderless = -1;
  int searches = 0;
};

void SampleBicubicLine(const IntgQrWork& work, IntgPointF start, IntgPointF step, std::span<int32_t> out) {
  IntgSampleLineBicubicF(*work.image, start, step, out);
  if (work.inverted) IntgInvertFixed16(out.data(), static_cast<int>(out.size()));
}

// The finder's width and centre along one axis from a profile through its middle line, offset across by `shift`
// modules; nothing when the line shows no finder.
struct AxisFinder {
  float width;
  IntgPointF centre;
};

std::optional<AxisFinder> VerifyAlong(const IntgQrWork& work, IntgPointF centre, IntgPointF axis, IntgPointF across,
                                      float shift, int32_t minRange) {
  constexpr int kSamples = 65;
  constexpr int kFiltered = 55;
  constexpr float kStep = 11.0f / 54;  // modules
  constexpr int kGain = 6;
  constexpr int kSpread = 5;
  const IntgPointF step = Mul(kStep, axis);
  const IntgPointF through = Add(centre, Mul(shift, across));
  const IntgPointF start = Sub(through, Mul(5.5f, axis));
  std::array<int32_t, kSamples> p{};
  SampleBicubicLine(work, start, step, p);
  std::array<int32_t, kFiltered + 4> filtered{};
  IntgSecondDifference(p.data(), filtered.data(), kGain, kSpread, kFiltered);
  const IntgRange range = IntgArrayMinMax(filtered.data(), kFiltered);
  if (range.max - range.min <= minRange) return std::nullopt;
  std::array<int32_t, kFiltered + 4> runs{};
  const int listed = IntgFindRunsAbove(filtered.data(), runs.data(), kFiltered, (range.min + range.max) / 2);
  for (int s = 1; s + 5 < listed; s += 2) {
    const int32_t p1 = runs[s], p2 = runs[s + 1], p3 = runs[s + 2], p4 = runs[s + 3], p5 = runs[s + 4],
                  p6 = runs[s + 5];
    const int32_t t = (p5 - p1) + (p6 - p2);
    const auto within = [t](int32_t span, int low, int high) { return low * t <= 48 * span && 48 * span <= high * t; };
    if (t > 23 && within(p3 - p1, 5, 12) && within(p6 - p4, 5, 12) && within(p4 - p2, 11, 19) &&
        within(p5 - p3, 11, 19)) {
      const float middle = static_cast<float>(p1 + p6) / 2 + kSpread - 0.5f;
      // The pattern must stand where it was expected, not anywhere along the line.
      constexpr float kReach = 1.5f / kStep;
      if (std::fabs(middle - (kSamples - 1) / 2.0f) > kReach) continue;
      const IntgPointF onLine = Add(start, Mul(middle, step));
      return AxisFinder{Length(step) * static_cast<float>(p6 - p1), Sub(onLine, Mul(shift, across))};
    }
  }
  return std::nullopt;
}

bool VerifyFinder(const IntgQrWork& work, OutlineCorner& c) {
  constexpr int32_t kFirstRange = 119;
  constexpr int32_t kSecondRange = 29;
  for (const float shift : {0.0f, 1.0f, -1.0f}) {
    const auto a = VerifyAlong(work, c.centre, c.alongA, c.alongB, shift, kFirstRange);
    if (!a) continue;
    for (const float shift2 : {0.0f, 1.0f, -1.0f}) {
      const auto b = VerifyAlong(work, a->centre, c.alongB, c.alongA, shift2, kSecondRange);
      if (!b) continue;
      c.widthA = a->width;
      c.widthB = b->width;
      c.centre = b->centre;
      c.verified = true;
      return true;
    }
    return false;
  }
  return false;
}

// Edge points of the finder's outer side along `along`, found across it going inwards along `inwards`.
void FitFinderSide(const IntgQrWork& work, const OutlineCorner& c, IntgPointF along, IntgPointF inwards,
                   SideRecord& side) {
  // The mid grey of the finder, from five short profiles through it.
  int32_t low = INT32_MAX;
  int32_t high = INT32_MIN;
  for (int k = -2; k <= 2; ++k) {
    std::array<int32_t, 15> p{};
    const IntgPointF start = Sub(Add(c.centre, Mul(static_cast<float>(k) * 0.5f, along)), Mul(3.5f, inwards));
    SampleBicubicLine(work, start, Mul(0.5f, inwards), p);
    const IntgRange r = IntgArrayMinMax(p.data(), 15);
    low = std::min(low, r.min);
    high = std::max(high, r.max);
  }
  const int32_t mid = (low + high) / 2;
  const IntgPointF outer = c.OuterCorner();
  constexpr int kProfiles = 10;
  constexpr int kSamples = 20;
  for (int k = 0; k < kProfiles && side.count < kMaxSidePoints; ++k) {
    const float t = 0.5f + 0.6f * static_cast<float>(k);
    const IntgPointF start = Sub(Add(outer, Mul(t, along)), Mul(1.5f, inwards));
    const IntgPointF step = Mul(0.125f, inwards);
    std::array<int32_t, kSamples> p{};
    SampleBicubicLine(work, start, step, p);
    for (int i = 1; i < kSamples; ++i) {
      if (p[i] >= mid) continue;
      const auto point = IntgPointFromFloatChecked(Add(start, Mul(static_cast<float>(i) - 0.5f, step)));
      if (point) {
        side.x[side.count] = point->x;
        side.y[side.count] = point->y;
        ++side.count;
      }
      break;
    }
  }
  if (side.count >= 3) side.line = IntgFitSegment(side.x.data(), side.y.data(), side.count);
}

// Walks from a corner along `along` until the texture of the symbol ends; the distance in modules from the corner to
// the symbol's edge.
std::optional<float> SearchFinder(const IntgQrWork& work, IntgPointF corner, IntgPointF along, IntgPointF inwards) {
  constexpr int kRows = 5;
  constexpr int kRowSamples = 6;
  constexpr int kMostSteps = 44;
  constexpr float kFirstStep = 9.5f;
  constexpr float kStride = 4;
  const IntgPointF step = Mul(0.5f, along);
  int64_t previous = 0;
  float at = kFirstStep;
  for (int s = 0; s < kMostSteps; ++s, at += kStride) {
    std::array<std::array<int32_t, kRowSamples>, kRows> rows{};
    for (int r = 0; r < kRows; ++r) {
      const IntgPointF start = Add(corner, Add(Mul(at, along), Mul(static_cast<float>(r) + 0.5f, inwards)));
      const IntgPointF end = Add(start, Mul(kRowSamples - 1, step));
      const IntgPoint a = IntgPointFromFloat(start);
      const IntgPoint b = IntgPointFromFloat(end);
      if (IntgOutsideImage12(*work.image, a.x, a.y) || IntgOutsideImage12(*work.image, b.x, b.y)) return std::nullopt;
      IntgSampleLineF(*work.image, start, step, rows[r]);
    }
    int64_t ssd = 0;
    for (int r = 1; r < kRows; ++r) ssd += IntgSumSqDiff(rows[0].data(), rows[r].data(), kRowSamples);
    if (s == 0 && ssd < 5000) return std::nullopt;
    if (s > 0 && ssd < 10000 && ssd < previous / 4) {
      // The edge lies in the stretch since the last step: the largest rise of grey going out.
      constexpr int kProfile = 10;
      constexpr int32_t kJump = 19;
      float sum = 0;
      int found = 0;
      for (int r = 0; r < 4; ++r) {
        const IntgPointF start =
            Add(corner, Add(Mul(at - kStride - 0.5f, along), Mul(static_cast<float>(r) + 0.5f, inwards)));
        std::array<int32_t, kProfile> p{};
        IntgSampleLineF(*work.image, start, step, p);
        if (work.inverted) IntgInvertGrey(p.data(), kProfile);
        // The largest rise, or the outermost of those nearly as large: inside a finder its rings rise as much.
        int32_t largest = 0;
        for (int i = 0; i + 1 < kProfile; ++i) largest = std::max(largest, p[i + 1] - p[i]);
        if (largest < kJump) continue;
        int best = 0;
        for (int i = 0; i + 1 < kProfile; ++i) {
          if (4 * (p[i + 1] - p[i]) >= 3 * largest) best = i;
        }
        sum += at - kStride - 0.5f + 0.5f * (static_cast<float>(best) + 0.5f);
        ++found;
      }
      if (found == 0) return std::nullopt;
      return sum / static_cast<float>(found);
    }
    previous = ssd;
  }
  return std::nullopt;
}

void FitSides(const IntgQrWork& work, Outline& o, int k) {
  OutlineCorner& c = o.corners[k];
  SideRecord& sideA = o.sidesAlongA[(k >> 1) & 1];
  SideRecord& sideB = o.sidesAlongB[k & 1];
  FitFinderSide(work, c, c.alongA, c.alongB, sideA);
  FitFinderSide(work, c, c.alongB, c.alongA, sideB);
  c.fitted = true;
  c.corner = c.OuterCorner();
  if (sideA.line && sideB.line) {
    if (const auto p = IntgIntersectLinesF(*sideA.line, *sideB.line)) c.corner = *p;
  }
}

// Searches from corner k along one of its directions; false when the outline cannot be completed.
bool SearchFrom(const IntgQrWork& work, Outline& o, int k, int direction) {
  OutlineCorner& c = o.corners[k];
  const int target = k ^ (direction == 0 ? 1 : 2);
  OutlineCorner& t = o.corners[target];
  c.searched[direction] = true;
  t.searched[direction] = true;
  ++o.searches;
  const IntgPointF along = direction == 0 ? c.alongA : c.alongB;
  const IntgPointF inwards = direction == 0 ? c.alongB : c.alongA;
  const auto reach = SearchFinder(work, c.corner, along, inwards);
  if (!reach) return false;
  if (t.verified || target == o.finderless) return true;
  const IntgPointF edge = Add(c.corner, Mul(*reach, along));
  t.centre = Add(edge, Mul(3.5f, Add(t.alongA, t.alongB)));
  if (VerifyFinder(work, t)) return true;
  if (o.finderless >= 0) return false;  // a symbol has one corner without a finder
  o.finderless = target;
  t.corner = edge;
  return true;
}

int EstimateSize(IntgPointF a, IntgPointF b, float widthA, float widthB) {
  const float distance = Length(Sub(b, a));
  const int size = static_cast<int>(distance * 14 / (widthA + widthB) + 2.5f);
  return (size - 17) / 4 * 4 + 17;
}

// Moves a corner along its diagonal to where the symbol's activity ends.
void RefineOutlineCorner(const IntgQrWork& work, std::array<IntgPointF, 4>& quad, int size, int k) {
  constexpr int kProfiles = 11;
  constexpr int kSamples = 9;
  const IntgPointF corner = quad[k];
  const IntgPointF d = Mul(1.0f / static_cast<float>(2 * size), Sub(corner, quad[(k + 2) & 3]));
  const IntgPointF across{-d.y, d.x};
  std::array<int32_t, kProfiles> activity{};
  for (int i = 0; i < kProfiles; ++i) {
    const IntgPointF centre = Add(corner, Mul(static_cast<float>(i - 5), d));
    std::array<int32_t, kSamples> p{};
    IntgSampleLineF(*work.image, Sub(centre, Mul(kSamples / 2, across)), across, p);
    activity[i] = IntgSumSqDiff(p.data(), p.data() + 2, kSamples - 2);
  }
  std::array<int32_t, kProfiles - 1> drop{};
  for (int i = 0; i + 1 < kProfiles; ++i) drop[i] = activity[i] - activity[i + 1];
  const IntgExtreme largest = IntgArrayArgMax(drop.data(), kProfiles - 1);
  float refinement = 0;
  if (largest.index > 0 && largest.index < kProfiles - 2) {
    refinement = static_cast<float>(IntgParabolaPeakOffset(&drop[largest.index])) / 4096;
  }
  quad[k] = Add(corner, Mul(static_cast<float>(largest.index) - 4.5f + refinement, d));
}

}  // namespace

bool IntgQrLocateOutline(IntgQrWork& work, std::array<IntgPoint, 4>& quad) {
  work.rotateA = 0;
  work.rotateB = 0;
  work.orientation = 0;
  Outline o;
  const IntgPointF a = ToF(work.moduleA);
  const IntgPointF b = ToF(work.moduleB);
  for (int k = 0; k < 4; ++k) {
    OutlineCorner& c = o.corners[k];
    c.alongA = (k & 1) != 0 ? Mul(-1, a) : a;
    c.alongB = (k & 2) != 0 ? Mul(-1, b) : b;
  }
  o.corners[0].centre = Add(ToF(work.origin), Mul(3.5f, Add(a, b)));
  if (!VerifyFinder(work, o.corners[0])) return false;
  for (bool fitted = true; fitted;) {
    fitted = false;
    for (int k = 0; k < 4; ++k) {
      if (o.corners[k].verified && !o.corners[k].fitted) {
        FitSides(work, o, k);
        fitted = true;
      }
    }
    for (int k = 0; k < 4; ++k) {
      for (int direction = 0; direction < 2; ++direction) {
        if (!o.corners[k].fitted || o.corners[k].searched[direction]) continue;
        if (!SearchFrom(work, o, k, direction)) return false;
      }
    }
  }
  if (o.finderless < 0 || o.searches <= 3) return false;

  // Round the outline from the finder opposite the finder-less corner, which comes third.
  constexpr std::array<int, 4> kCycle{0, 1, 3, 2};
  const int first = o.finderless ^ 3;
  const int at = static_cast<int>(std::ranges::find(kCycle, first) - kCycle.begin());
  std::array<int, 4> order{};
  for (int k = 0; k < 4; ++k) order[k] = kCycle[(at + k) & 3];
  std::array<IntgPointF, 4> corners{};
  for (int k = 0; k < 4; ++k) {
    const int c = order[k];
    const SideRecord& sideA = o.sidesAlongA[(c >> 1) & 1];
    const SideRecord& sideB = o.sidesAlongB[c & 1];
    std::optional<IntgPointF> p;
    if (sideA.line && sideB.line) p = IntgIntersectLinesF(*sideA.line, *sideB.line);
    corners[k] = p.value_or(o.corners[c].corner);
  }
  // Of the estimates along the two sides from corner 0, the second is taken: from corner 0 to corner 3.
  const OutlineCorner& c0 = o.corners[order[0]];
  const OutlineCorner& c3 = o.corners[order[3]];
  const bool alongA = ((order[0] ^ order[3]) & 1) != 0;
  const int size = EstimateSize(corners[0], corners[3], alongA ? c0.widthA : c0.widthB, alongA ? c3.widthA : c3.widthB);
  if (size < qr::SizeOfVersion(1) || size > qr::kMaxSize) return false;
  RefineOutlineCorner(work, corners, size, 2);
  for (int k = 0; k < 4; ++k) {
    const auto p = IntgPointFromFloatChecked(corners[k]);
    if (!p) return false;
    quad[k] = *p;
  }
  work.size = size;
  return true;
}

bool IntgQrDecodeByLattice(IntgQrWork& work, const std::array<IntgPoint, 4>& quad) {
  IntgQrResetDetails(work, IntgQrKind::QrCode);
  if (!IntgSegmentsIntersectFix(quad[0], quad[2], quad[1], quad[3])) return false;
  const auto map = IntgLatticeOffset(quad);
  if (!map) return false;
  int n = work.size;
  IntgLatticeMap lattice{.stepsAlongV = 2 * n, .stepsAlongU = 2 * n, .quad = *map};
  if (!IntgLatticeVectorMean(lattice)) return false;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const auto p = IntgLatticeVectorSum(lattice, 2 * r + 1, 2 * c + 1);
      const uint8_t v = p ? IntgFixed8ToByte(IntgSampleBicubic(*work.image, *p)) : 255;
      work.matrix[r][c] = work.inverted ? static_cast<uint8_t>(255 - v) : v;
    }
  }
  work.version = qr::VersionOfSize(n);
  work.rotateA = 0;
  work.rotateB = 0;
  work.orientation = 0;
  if (!IntgQrDecodeMatrix(work)) {
    const auto regridded = IntgQrRegridAndDecode(work, lattice);
    if (!regridded) return false;
    n = *regridded;
  }
  IntgDecodeContext& ctx = *work.decodeContext;
  const std::array<std::pair<int, int>, 4> nodes{{{0, 0}, {0, 2 * n}, {2 * n, 0}, {2 * n, 2 * n}}};
  for (int k = 0; k < 4; ++k) {
    const auto p = IntgLatticeVectorSum(lattice, nodes[k].first, nodes[k].second);
    if (p) ctx.quad[k] = {p->x >> kIntgFixedBits, p->y >> kIntgFixedBits};
  }
  IntgQrReportResult(work, true);
  return true;
}

}  // namespace kestro
