// Where the Han Xin decoder finds the symbol: the corner of the finder that it starts from, the module vectors, and a
// lattice of one refined point per 2 x 2 modules grown ring by ring from that corner until the three other finders
// close the square. The modules between lattice points are interpolated.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/hanxin/context.h"

namespace kestro {
namespace {

constexpr int kMinContrast = 30;
constexpr int kMostOriginMismatches = 15;
constexpr int kFewCornerMismatches = 6;    // one corner this good closes the square
constexpr int kMostCornerMismatches = 30;  // or the three together
constexpr int kSecondFormFlag = 65536;
// From the finder square's corner facing its L's to the centre of the symbol's corner module, in modules along
// u + v: behind the L's in the first form, across the square in the second.
constexpr float kFirstFormCorner = 3.5f;
constexpr float kSecondFormCorner = 2.5f;
constexpr float kParallel = 0.1f;         // the cross product of two unit directions
constexpr float kMostScaleChange = 1.5f;  // of a module vector's length by the refinement

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

IntgPointF AsFloat(IntgPoint p) { return IntgPointToFloat(p); }

int Sample(const IntgHanXinContext& hx, IntgPointF p, IntgPointSampler sampler = IntgSampleBilinear) {
  const int value = sampler(hx.decodeContext->image, IntgPointFromFloat(p));
  return hx.inverted ? 255 - value : value;
}

// The sum of count samples spread along a - b, moved by offset.
int LineSum(const IntgHanXinContext& hx, IntgPointF a, IntgPointF b, IntgPointF offset, int count) {
  int sum = 0;
  for (int j = 0; j < count; ++j) {
    const float t = (static_cast<float>(j) + 0.5f) / static_cast<float>(count);
    sum += Sample(hx, a + t * (b - a) + offset);
  }
  return sum;
}

// Light, dark, light outside both sides that meet at the corner: the inner square's corner that faces the rest of
// the finder.
int CornerScore(const IntgHanXinContext& hx, IntgPointF corner, IntgPointF next, IntgPointF previous) {
  constexpr std::array<int, 3> kHalfModules = {1, 3, 5};
  constexpr std::array<int, 3> kSamples = {4, 5, 6};
  constexpr std::array<int, 3> kWeights = {30, -48, 20};
  const IntgPointF outAlongPrevious = (1.0f / 3.0f) * (corner - previous);
  const IntgPointF outAlongNext = (1.0f / 3.0f) * (corner - next);
  int score = 0;
  for (size_t k = 0; k < kHalfModules.size(); ++k) {
    const float out = 0.5f * static_cast<float>(kHalfModules[k]);
    score += kWeights[k] * (LineSum(hx, corner, next, out * outAlongPrevious, kSamples[k]) +
                            LineSum(hx, corner, previous, out * outAlongNext, kSamples[k]));
  }
  return score;
}

// Mismatches of an 8 x 8 block of modules, read from a corner, against the nearer finder form, plus kSecondFormFlag
// when that is the second form.
template <typename ModuleAt>
int FinderMismatch(ModuleAt moduleAt) {
  std::array<int, hanxin::kFinderZone * hanxin::kFinderZone> values{};
  for (int r = 0; r < hanxin::kFinderZone; ++r) {
    for (int c = 0; c < hanxin::kFinderZone; ++c)
      values[static_cast<size_t>(r * hanxin::kFinderZone + c)] = moduleAt(r, c);
  }
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  const int threshold = (*lo + *hi) / 2;
  int first = 0, second = 0;
  for (int r = 0; r < hanxin::kFinderZone; ++r) {
    for (int c = 0; c < hanxin::kFinderZone; ++c) {
      const bool dark = values[static_cast<size_t>(r * hanxin::kFinderZone + c)] < threshold;
      const int bit = hanxin::kFinderZone - 1 - c;
      first += dark != (((hanxin::kFinderFirstForm[static_cast<size_t>(r)] >> bit) & 1) != 0) ? 1 : 0;
      second += dark != (((hanxin::kFinderSecondForm[static_cast<size_t>(r)] >> bit) & 1) != 0) ? 1 : 0;
    }
  }
  return second < first ? second + kSecondFormFlag : first;
}

int GridMismatch(IntgHanXinContext& hx, int row, int column, int rowStep, int columnStep) {
  return FinderMismatch([&](int r, int c) { return hx.Grey(row + r * rowStep, column + c * columnStep); });
}

// Where the grey level crosses the threshold between two modules of which the first is darkFirst, in quarter modules
// from their border (-1 .. 1), from three samples a quarter module apart: between the two samples either side of the
// crossing, in proportion to their values. A step edge, as a screen shows one, lies halfway between them, a blurred
// one where its slope crosses. Samples that all show one module put the transition a quarter module or more into the
// other.
float TransitionOffset(const IntgHanXinContext& hx, IntgPointF border, IntgPointF step, int threshold, bool darkFirst) {
  constexpr int kSamples = 3;
  int previous = 0;  // how far the previous sample lay into the second module's shade
  for (int i = 0; i < kSamples; ++i) {
    const float t = static_cast<float>(i - 1);
    const int value = Sample(hx, border + (0.25f * t) * step, hx.refineSampler);
    const int into = darkFirst ? value - threshold : threshold - value;
    if (into >= 0) {
      return i == 0 ? -1.0f : t - 1.0f + static_cast<float>(-previous) / static_cast<float>(into - previous);
    }
    previous = into;
  }
  return 1.0f;
}

// Moves the point onto the module edges of the 5 x 5 modules round it; the score is the number of edges seen along
// one axis times that along the other.
int RefinePoint(const IntgHanXinContext& hx, IntgPointF& p) {
  constexpr int kHalf = 2;
  constexpr int kSide = 2 * kHalf + 1;
  std::array<int, kSide * kSide> values{};
  for (int j = -kHalf; j <= kHalf; ++j) {
    for (int i = -kHalf; i <= kHalf; ++i) {
      values[static_cast<size_t>((j + kHalf) * kSide + i + kHalf)] =
          Sample(hx, p + static_cast<float>(i) * hx.u + static_cast<float>(j) * hx.v, hx.refineSampler);
    }
  }
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  if (*hi - *lo < kMinContrast) return 0;
  const int threshold = (*lo + *hi) / 2;
  const auto dark = [&](int i, int j) {
    return values[static_cast<size_t>((j + kHalf) * kSide + i + kHalf)] < threshold;
  };
  std::array<int, 2> counts{};
  std::array<float, 2> sums{};
  for (int a = -kHalf; a <= kHalf; ++a) {
    for (int b = -kHalf; b < kHalf; ++b) {
      if (dark(b, a) != dark(b + 1, a)) {  // along u
        const IntgPointF border = p + (static_cast<float>(b) + 0.5f) * hx.u + static_cast<float>(a) * hx.v;
        sums[0] += TransitionOffset(hx, border, hx.u, threshold, dark(b, a));
        ++counts[0];
      }
      if (dark(a, b) != dark(a, b + 1)) {  // along v
        const IntgPointF border = p + static_cast<float>(a) * hx.u + (static_cast<float>(b) + 0.5f) * hx.v;
        sums[1] += TransitionOffset(hx, border, hx.v, threshold, dark(a, b));
        ++counts[1];
      }
    }
  }
  if (counts[0] > 0) p = p + (0.25f * sums[0] / static_cast<float>(counts[0])) * hx.u;
  if (counts[1] > 0) p = p + (0.25f * sums[1] / static_cast<float>(counts[1])) * hx.v;
  return counts[0] * counts[1];
}

void Queue(IntgHanXinContext& hx, int row, int column) {
  hx.queue[static_cast<size_t>(hx.queued++)] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                                                static_cast<int16_t>(std::min(hx.Cell(row, column).state, 32767))};
}

void Place(IntgHanXinContext& hx, int row, int column, IntgPointF predicted) {
  IntgHxLatticePoint& cell = hx.Cell(row, column);
  cell.position = predicted;
  cell.state = RefinePoint(hx, cell.position);
}

void InitLattice(IntgHanXinContext& hx) {
  // Modules this large are sampled near their middles by the nearest pixel as well as by interpolation.
  constexpr float kNearestFrom = 5.0f;  // pixels across a module's diagonal
  hx.refineSampler =
      std::hypot(hx.u.x + hx.v.x, hx.u.y + hx.v.y) >= kNearestFrom ? IntgSampleNearest : IntgSampleBilinear;
  for (int r = 0; r < hx.latticeExtent; ++r) {
    for (int c = 0; c < hx.latticeExtent; ++c) hx.Cell(r, c).state = kHxOutside;
  }
  hx.latticeSize = kHxFirstLatticeSize;
  hx.latticeExtent = kHxFirstLatticeSize;
  for (int r = 1; r < hx.latticeSize; ++r) {
    for (int c = 1; c < hx.latticeSize; ++c) hx.Cell(r, c).state = kHxNotPlaced;
  }
  hx.queued = 0;
  hx.attempts = 0;
  hx.successes = 0;
  hx.sampledSize = 0;
}

void SeedLattice(IntgHanXinContext& hx) {
  constexpr int kSeedSide = 5;
  for (int r = 1; r <= kSeedSide; ++r) {
    for (int c = 1; c <= kSeedSide; ++c) {
      Place(hx, r, c,
            hx.origin + (2.0f * static_cast<float>(c - 1)) * hx.u + (2.0f * static_cast<float>(r - 1)) * hx.v);
      if (std::max(r, c) == kSeedSide) Queue(hx, r, c);
    }
  }
}

// The mean step between placed points of the 3 x 3 cells round (row, column): along the rows (dr 0, dc 1) or down
// the columns.
IntgPointF LocalStep(IntgHanXinContext& hx, int row, int column, bool alongRows, IntgPointF fallback) {
  IntgPointF sum{};
  int count = 0;
  for (int a = -1; a <= 1; ++a) {
    for (int b = -1; b < 1; ++b) {
      const int r0 = alongRows ? row + a : row + b, c0 = alongRows ? column + b : column + a;
      const int r1 = alongRows ? r0 : r0 + 1, c1 = alongRows ? c0 + 1 : c0;
      if (std::min({r0, c0, r1, c1}) < 0 || std::max({r0, c0, r1, c1}) >= kHxLatticeSide) continue;
      const IntgHxLatticePoint& p = hx.Cell(r0, c0);
      const IntgHxLatticePoint& q = hx.Cell(r1, c1);
      if (p.state < 0 || q.state < 0) continue;
      sum = sum + (q.position - p.position);
      ++count;
    }
  }
  return count == 0 ? fallback : (1.0f / static_cast<float>(count)) * sum;
}

void Grow(IntgHanXinContext& hx) {
  constexpr std::array<std::array<int, 2>, 4> kNeighbours = {{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}};
  while (hx.queued > 0) {
    if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
    int best = 0;
    for (int i = 1; i < hx.queued; ++i) {
      if (hx.queue[static_cast<size_t>(i)].score > hx.queue[static_cast<size_t>(best)].score) best = i;
    }
    const IntgHxQueued taken = hx.queue[static_cast<size_t>(best)];
    hx.queue[static_cast<size_t>(best)] = hx.queue[static_cast<size_t>(--hx.queued)];
    const IntgPointF columnStep = LocalStep(hx, taken.row, taken.column, true, 2.0f * hx.u);
    const IntgPointF rowStep = LocalStep(hx, taken.row, taken.column, false, 2.0f * hx.v);
    const IntgPointF from = hx.Cell(taken.row, taken.column).position;
    for (const auto& [dr, dc] : kNeighbours) {
      const int r = taken.row + dr, c = taken.column + dc;
      if (hx.Cell(r, c).state != kHxNotPlaced) continue;
      Place(hx, r, c, from + static_cast<float>(dc) * columnStep + static_cast<float>(dr) * rowStep);
      ++hx.attempts;
      if (hx.Cell(r, c).state > 0) ++hx.successes;
      Queue(hx, r, c);
    }
  }
}

// The modules of rows and columns from sampledSize up to size, each from the four lattice points round it.
void SampleModules(IntgHanXinContext& hx, int size) {
  for (int a = 0; a < size; ++a) {
    for (int b = 0; b < size; ++b) {
      if (a < hx.sampledSize && b < hx.sampledSize) continue;
      const int r = a / 2 + 1, c = b / 2 + 1;
      const float fr = 0.5f * static_cast<float>(a % 2), fc = 0.5f * static_cast<float>(b % 2);
      const IntgPointF p00 = hx.Cell(r, c).position;
      const IntgPointF p01 = fc > 0 ? hx.Cell(r, c + 1).position : p00;
      const IntgPointF p10 = fr > 0 ? hx.Cell(r + 1, c).position : p00;
      const IntgPointF p11 = fr > 0 && fc > 0 ? hx.Cell(r + 1, c + 1).position : (fr > 0 ? p10 : p01);
      const IntgPointF top = p00 + fc * (p01 - p00);
      const IntgPointF bottom = p10 + fc * (p11 - p10);
      hx.Grey(a, b) = static_cast<uint8_t>(std::clamp(Sample(hx, top + fr * (bottom - top)), 0, 255));
    }
  }
  hx.sampledSize = size;
}

bool CornersClose(IntgHanXinContext& hx) {
  const int far = 2 * hx.latticeSize - 4;
  const int a = GridMismatch(hx, 0, far, 1, -1) % kSecondFormFlag;
  const int b = GridMismatch(hx, far, 0, -1, 1) % kSecondFormFlag;
  const int c = GridMismatch(hx, far, far, -1, -1) % kSecondFormFlag;
  return std::min({a, b, c}) < kFewCornerMismatches || a + b + c < kMostCornerMismatches;
}

// The next ring of cells opens and the last one is queued again.
void OpenRing(IntgHanXinContext& hx) {
  const int n = hx.latticeSize;
  for (int i = 1; i <= n; ++i) {
    hx.Cell(n, i).state = kHxNotPlaced;
    hx.Cell(i, n).state = kHxNotPlaced;
  }
  hx.latticeExtent = std::max(hx.latticeExtent, n + 1);
  for (int i = 1; i < n; ++i) {
    if (hx.Cell(n - 1, i).state >= 0) Queue(hx, n - 1, i);
    if (i != n - 1 && hx.Cell(i, n - 1).state >= 0) Queue(hx, i, n - 1);
  }
  ++hx.latticeSize;
}

// A fresh lattice round the origin, its first modules sampled; answers the corner finder's mismatches.
int SeedAtOrigin(IntgHanXinContext& hx) {
  InitLattice(hx);
  SeedLattice(hx);
  SampleModules(hx, hanxin::kFinderZone + 1);
  return GridMismatch(hx, 0, 0, 1, 1);
}

// Which grid corner holds the second finder form: each 7 x 7 corner block, read from its corner, is scored against
// the first form; the three best corners leave the odd one.
int OrientationCode(IntgHanXinContext& hx, bool mirrored) {
  constexpr std::array<uint8_t, 7> kLightModules = {0, 126, 2, 122, 10, 10, 10};  // bit j: j-th module from the corner
  const int far = hx.sampledSize - 1;
  const auto score = [&](int row, int column, int rowStep, int columnStep) {
    int total = 0;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) {
        const int value = hx.Grey(row + r * rowStep, column + c * columnStep);
        total += ((kLightModules[static_cast<size_t>(r)] >> c) & 1) != 0 ? 2 * value : -value;
      }
    }
    return total;
  };
  const int topLeft = score(0, 0, 1, 1), topRight = score(0, far, 1, -1);
  const int bottomLeft = score(far, 0, -1, 1), bottomRight = score(far, far, -1, -1);
  const std::array<int, 4> sums = {topRight + topLeft + bottomLeft, topLeft + bottomLeft + bottomRight,
                                   bottomLeft + bottomRight + topRight, bottomRight + topRight + topLeft};
  const int best = static_cast<int>(std::max_element(sums.begin(), sums.end()) - sums.begin());
  return 4 - best + (mirrored ? 4 : 0);
}

// The finder is a square with two L-shaped rings wrapped round one of its corners, and u and v run from that corner
// across the square. Where the L's corner is the symbol's corner (the first form) the quiet zone lies beyond the
// outer L, one and a half modules past the finder; where the square is (the second form) it lies as far beyond the
// square's far sides. Each side of the finder is read along its seven modules on two lines one module apart, at
// both of those places; the lighter pair shows the quiet zone.
bool SymbolBeyondSquare(const IntgHanXinContext& hx, IntgPointF corner, IntgPointF u, IntgPointF v) {
  constexpr float kNearQuiet = -5.5f;  // modules along u from the corner, first form
  constexpr float kAlongSide = 2.5f;   // the middle of the square's last module row
  constexpr float kFarQuiet = kNearQuiet + 10.0f;
  constexpr int kSamples = 7;
  const auto pair = [&](float across, float further, IntgPointF a, IntgPointF b) {
    int sum = 0;
    for (const float at : {across, across + further}) {
      const IntgPointF start = corner + at * a + kAlongSide * b;
      for (int j = 0; j < kSamples; ++j) sum += Sample(hx, start - static_cast<float>(j) * b);
    }
    return sum;
  };
  const int outsideOuterL = pair(kNearQuiet, -1.0f, u, v) + pair(kNearQuiet, -1.0f, v, u);
  const int outsideSquare = pair(kFarQuiet, 1.0f, u, v) + pair(kFarQuiet, 1.0f, v, u);
  return outsideSquare < outsideOuterL;
}

// Across the finder's outer dark side, from inside out: the middle between the steepest fall (into the side's dark
// module) and the steepest rise (out of it into the quiet zone) lies on the centre line of the symbol's edge modules.
// Profiles that show no such dark module, or one of the wrong width, give nothing.
std::optional<IntgPointF> EdgeModuleCentre(const IntgHanXinContext& hx, IntgPointF point, IntgPointF outward) {
  constexpr int kSamples = 25;
  constexpr int kHalf = kSamples / 2;
  constexpr float kStep = 0.1f;  // modules
  constexpr int kNarrowest = 5;  // samples between the fall and the rise: half a module
  constexpr int kWidest = 15;    // and one and a half
  std::array<int, kSamples> s{};
  for (int k = 0; k < kSamples; ++k)
    s[static_cast<size_t>(k)] = Sample(hx, point + (kStep * static_cast<float>(k - kHalf)) * outward);
  // Sums of three neighbours, differenced: slope k lies between samples k and k + 1.
  std::array<int, kSamples> sums{};
  for (int k = 1; k + 1 < kSamples; ++k) {
    sums[static_cast<size_t>(k)] =
        s[static_cast<size_t>(k - 1)] + s[static_cast<size_t>(k)] + s[static_cast<size_t>(k + 1)];
  }
  std::array<int, kSamples> slope{};
  constexpr int kFirstSlope = 1, kEndSlope = kSamples - 2;
  for (int k = kFirstSlope; k < kEndSlope; ++k) {
    slope[static_cast<size_t>(k)] = sums[static_cast<size_t>(k + 1)] - sums[static_cast<size_t>(k)];
  }
  // The middle of the first run of slopes at the extreme value.
  const auto plateauCentre = [&](bool rising) {
    int first = kFirstSlope;
    for (int k = kFirstSlope; k < kEndSlope; ++k) {
      const int value = slope[static_cast<size_t>(k)], best = slope[static_cast<size_t>(first)];
      if (rising ? value > best : value < best) first = k;
    }
    int last = first;
    while (last + 1 < kEndSlope && slope[static_cast<size_t>(last + 1)] == slope[static_cast<size_t>(first)]) ++last;
    return std::pair{first, 0.5f * static_cast<float>(first + last)};
  };
  const auto [rise, riseAt] = plateauCentre(true);
  const auto [fall, fallAt] = plateauCentre(false);
  if (slope[static_cast<size_t>(rise)] <= 0 || slope[static_cast<size_t>(fall)] >= 0) return std::nullopt;
  const float width = riseAt - fallAt;
  if (width < kNarrowest || width > kWidest) return std::nullopt;
  const float middle = 0.5f * (riseAt + fallAt) + 0.5f;
  return point + (kStep * (middle - static_cast<float>(kHalf))) * outward;
}

// The line through the centres found at the side's lattice points, from its first to its last point.
std::optional<IntgLineF> FitEdgeLine(std::span<const IntgPointF> points) {
  std::array<int32_t, 3> x{}, y{};
  const int n = static_cast<int>(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const IntgPoint p = IntgPointFromFloat(points[i]);
    x[i] = p.x;
    y[i] = p.y;
  }
  const auto fit = IntgFitLineRobust(x.data(), y.data(), n);
  if (!fit) return std::nullopt;
  const IntgPointF first = points.front(), last = points.back();
  if (fit->axis == IntgFitAxis::Shallow) {
    return IntgLineF{{first.x, fit->a * first.x + fit->b}, {last.x, fit->a * last.x + fit->b}};
  }
  return IntgLineF{{first.y / fit->a + fit->b, first.y}, {last.y / fit->a + fit->b, last.y}};
}

}  // namespace

bool IntgHxOrient(IntgHanXinContext& hx) {
  std::array<IntgPointF, 4> q{};
  for (size_t i = 0; i < 4; ++i) q[i] = AsFloat(hx.candidate[i]);
  int bestCorner = 0, bestScore = 0;
  for (int c = 0; c < 4; ++c) {
    const int score = CornerScore(hx, q[static_cast<size_t>(c)], q[static_cast<size_t>((c + 1) % 4)],
                                  q[static_cast<size_t>((c + 3) % 4)]);
    if (c == 0 || score > bestScore) {
      bestScore = score;
      bestCorner = c;
    }
  }
  const IntgPointF corner = q[static_cast<size_t>(bestCorner)];
  // The outline's module vectors run from its corner 0 along its sides; from the chosen corner they must run across
  // the square.
  IntgPointF u = bestCorner == 1 || bestCorner == 2 ? -1.0f * hx.u : hx.u;
  IntgPointF v = bestCorner == 2 || bestCorner == 3 ? -1.0f * hx.v : hx.v;
  if (SymbolBeyondSquare(hx, corner, u, v)) {
    hx.origin = corner - kFirstFormCorner * (u + v);
  } else {
    hx.origin = corner + kSecondFormCorner * (u + v);
    u = -1.0f * u;
    v = -1.0f * v;
  }
  if (v.x * u.y - v.y * u.x > 0) std::swap(u, v);
  hx.u = u;
  hx.v = v;
  return true;
}

bool IntgHxRefineVectors(IntgHanXinContext& hx) {
  // The lattice points on the first finder's outer sides, modules 2, 4 and 6 from the corner; at the corner module
  // itself the other side's dark module runs on inward.
  constexpr std::array<int, 3> kSideCells = {2, 3, 4};
  constexpr int kFewestPoints = 2;
  std::array<IntgLineF, 2> lines{};  // along the rows, then down the columns
  for (size_t side = 0; side < lines.size(); ++side) {
    const bool alongRows = side == 0;
    const IntgPointF outward = -1.0f * (alongRows ? hx.v : hx.u);
    std::array<IntgPointF, kSideCells.size()> points{};
    size_t found = 0;
    for (const int cell : kSideCells) {
      const IntgHxLatticePoint& p = alongRows ? hx.Cell(1, cell) : hx.Cell(cell, 1);
      if (const auto centre = EdgeModuleCentre(hx, p.position, outward)) points[found++] = *centre;
    }
    if (found < kFewestPoints) return false;
    const auto line = FitEdgeLine(std::span(points).first(found));
    if (!line) return false;
    lines[side] = *line;
  }
  const auto corner = IntgIntersectLinesF(lines[0], lines[1]);
  if (!corner) return false;
  const auto direction = [](const IntgLineF& line, IntgPointF vector) {
    const IntgPointF d = line.end - line.start;
    const float length = std::hypot(d.x, d.y);
    return ((d.x * vector.x + d.y * vector.y < 0 ? -1.0f : 1.0f) / length) * d;
  };
  const IntgPointF alongRows = direction(lines[0], hx.u);
  const IntgPointF alongColumns = direction(lines[1], hx.v);
  // The module lengths put the finder square's corner that faces the L's where the first form has it, as the outline
  // found it: its sides are sharper than the L's and the lengths come out less bent by ink spread than the square's
  // own size.
  IntgPointF square = AsFloat(hx.candidate[0]);
  const auto distance = [&](IntgPointF p) { return std::hypot(p.x - corner->x, p.y - corner->y); };
  for (const IntgPoint c : hx.candidate) {
    if (distance(AsFloat(c)) < distance(square)) square = AsFloat(c);
  }
  const IntgPointF d = square - *corner;
  const auto cross = [](IntgPointF a, IntgPointF b) { return a.x * b.y - a.y * b.x; };
  const float det = cross(alongRows, alongColumns);
  if (std::fabs(det) < kParallel) return false;
  const float uLength = cross(d, alongColumns) / det / kFirstFormCorner;
  const float vLength = cross(alongRows, d) / det / kFirstFormCorner;
  const auto near = [](float length, IntgPointF old) {
    const float ratio = length / std::hypot(old.x, old.y);
    return ratio > 1.0f / kMostScaleChange && ratio < kMostScaleChange;
  };
  if (!near(uLength, hx.u) || !near(vLength, hx.v)) return false;
  hx.origin = *corner;
  hx.u = uLength * alongRows;
  hx.v = vLength * alongColumns;
  return true;
}

bool IntgHxGrowLattice(IntgHanXinContext& hx) {
  const int mismatch = SeedAtOrigin(hx);
  if (mismatch % kSecondFormFlag > kMostOriginMismatches) return false;
  // The symbol's edges along a first-form finder run straight and clear of data, a better guide than its square.
  if (mismatch < kSecondFormFlag && IntgHxRefineVectors(hx) &&
      SeedAtOrigin(hx) % kSecondFormFlag > kMostOriginMismatches) {
    return false;
  }
  for (;;) {
    Grow(hx);
    if (2 * hx.successes < hx.attempts) return false;
    SampleModules(hx, 2 * hx.latticeSize - 3);
    if (CornersClose(hx)) break;
    if (hx.latticeSize == kHxLastLatticeSize) return false;  // the lattice has no room for another ring
    OpenRing(hx);
  }
  hx.orientation = OrientationCode(hx, hx.decodeContext->params->Mirrored());
  return true;
}

void IntgHxMapModule(const IntgHanXinContext& hx, int& row, int& column) {
  const int m = hx.sampledSize - 1;
  const int a = row, b = column;
  switch (hx.orientation) {
    case 2:
      row = b, column = m - a;
      break;
    case 3:
      row = m - a, column = m - b;
      break;
    case 4:
      row = m - b, column = a;
      break;
    case 5:
      row = m - b, column = m - a;
      break;
    case 6:
      row = m - a, column = b;
      break;
    case 7:
      row = b, column = a;
      break;
    case 8:
      row = a, column = m - b;
      break;
    default:
      break;
  }
}

}  // namespace kestro
