// The QR Code and Micro QR decoder's entry: it refines the candidate finder's outline, decides which of its corners
// is the symbol's outer corner, runs the QR Code strategies in turn (grid growth, outline and lattice, version
// information with alignment tracking), tries the opposite corner of the busiest one when they fail, falls back to
// Micro QR, and reports.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/qr/stages.h"

namespace kestro {
namespace {

constexpr int kNotifyRefinedStart = 8;
constexpr int kNotifyRefinedEnd = 9;

// The finder's profile through its centre: 10 modules at five samples a module.
constexpr int kProfileSamples = 50;
constexpr int kSamplesPerModule = 5;
constexpr int kGradientSpan = 4;
constexpr int kGradients = kProfileSamples - kGradientSpan - 1;  // 45
constexpr int kBoundaries = 8;

// Positions in half samples of the profile.
using Boundaries = std::array<int32_t, kBoundaries>;
using FinderEdges = std::array<int32_t, 6>;

IntgPoint Divide(IntgPoint v, int by) { return {v.x / by, v.y / by}; }
IntgPoint Half(IntgPoint v) { return Divide(v, 2); }

// Where the edge of the gradient extreme at `at` lies, in samples of the profile: the centroid of the gradients round
// it that reach half its value. A step edge, as a screen shows one, gives a run of gradients as long as their span,
// nearly equal (the interpolation overshoots), and the edge lies in its middle; a blurred one gives a single peak.
float EdgeAt(std::span<const int32_t> g, int at) {
  const int32_t peak = g[static_cast<size_t>(at)];
  if (peak == 0) return static_cast<float>(at + kGradientSpan / 2);  // a flat profile has no edge to place
  const auto strong = [&](int i) {
    return 2 * static_cast<int64_t>(g[static_cast<size_t>(i)]) * (peak < 0 ? -1 : 1) >=
           std::abs(static_cast<int64_t>(peak));
  };
  int first = at, last = at;
  while (first > 0 && strong(first - 1)) --first;
  while (last + 1 < static_cast<int>(g.size()) && strong(last + 1)) ++last;
  double weight = 0, moment = 0;
  for (int i = first; i <= last; ++i) {
    weight += g[static_cast<size_t>(i)];
    moment += static_cast<double>(g[static_cast<size_t>(i)]) * i;
  }
  return static_cast<float>(moment / weight) + kGradientSpan / 2;
}

// The fixed edges of a finder profile: the falling outer edge, then rising and falling in turn, each searched from
// the one before over about the width of its element.
Boundaries FinderEdgesFromProfile(const std::array<int32_t, kProfileSamples>& p) {
  std::array<int32_t, kGradients> g{};
  for (int i = 0; i < kGradients; ++i) g[i] = p[i + kGradientSpan] - p[i];
  constexpr std::array<int, 6> kSpans{12, 12, 12, 19, 12, kGradients};
  Boundaries b{};
  int from = 0;
  for (int e = 0; e < 6; ++e) {
    const int n = std::min(kSpans[e], kGradients - from);
    const IntgExtreme x = e % 2 == 0 ? IntgArrayArgMin(&g[from], n) : IntgArrayArgMax(&g[from], n);
    from += x.index;
    b[e + 1] = static_cast<int32_t>(std::lround(2 * EdgeAt(g, from)));
  }
  b[0] = 0;
  b[7] = 2 * (kProfileSamples + 1);
  return b;
}

std::optional<FinderEdges> CheckFinderRatios(const Boundaries& b) {
  constexpr int32_t kShortestFinder = 2 * 23;  // half samples over twelve modules
  for (int s = 1; s + 5 < kBoundaries; s += 2) {
    const int32_t p1 = b[s], p2 = b[s + 1], p3 = b[s + 2], p4 = b[s + 3], p5 = b[s + 4], p6 = b[s + 5];
    const int32_t t = (p5 - p1) + (p6 - p2);  // twelve modules
    const auto within = [t](int32_t span, int low, int high) { return low * t <= 48 * span && 48 * span <= high * t; };
    if (t > kShortestFinder && within(p3 - p1, 5, 12) && within(p6 - p4, 5, 12) && within(p4 - p2, 11, 19) &&
        within(p5 - p3, 11, 19)) {
      return FinderEdges{p1, p2, p3, p4, p5, p6};
    }
  }
  return std::nullopt;
}

void SampleFixed16(const IntgQrWork& work, IntgPoint start, IntgPoint step, std::span<int32_t> out) {
  IntgSampleLineBicubic(*work.image, start, step, out);
  if (work.inverted) IntgInvertFixed16(out.data(), static_cast<int>(out.size()));
}

// The finder measured along one axis through a point: its edges, and the point moved to its centre along the axis.
struct AxisMeasure {
  FinderEdges edges;  // half samples
  IntgPoint centre;
  float centreIndex;  // samples
};

std::optional<AxisMeasure> MeasureAxis(const IntgQrWork& work, IntgPoint through, IntgPoint axis) {
  const IntgPoint step = Divide(axis, kSamplesPerModule);
  const IntgPoint start = IntgPointSub(through, IntgPointScale(kProfileSamples / 2, step));
  std::array<int32_t, kProfileSamples> p{};
  SampleFixed16(work, start, step, p);
  const auto edges = CheckFinderRatios(FinderEdgesFromProfile(p));
  if (!edges) return std::nullopt;
  const int32_t centre4 = (*edges)[2] + (*edges)[3];  // quarter samples
  const IntgPoint centre = IntgPointAdd(start, Divide(IntgPointScale(centre4, step), 4));
  return AxisMeasure{*edges, centre, static_cast<float>(centre4) / 4};
}

// Where the centre line of the finder's outer ring crosses one profile run inwards across a side; in samples.
std::optional<float> RingCentreOnProfile(std::span<const int32_t> p, int32_t contrast) {
  const int n = static_cast<int>(p.size()) - kGradientSpan;
  if (n < 3) return std::nullopt;
  std::array<int32_t, 64> g{};
  for (int i = 0; i < n; ++i) g[i] = p[i + kGradientSpan] - p[i];
  const int32_t needed = 128 * contrast;
  int i = 1;
  while (i < n && g[i] >= -needed) ++i;
  for (; i + 1 < n; ++i) {
    if (g[i] < g[i - 1] && g[i] <= g[i + 1]) break;
  }
  if (i + 1 >= n) return std::nullopt;
  const auto gradients = std::span<const int32_t>(g).first(static_cast<size_t>(n));
  const float falling = static_cast<float>(i + kGradientSpan / 2);
  const IntgExtreme rise = IntgArrayArgMax(&g[i], n - i);
  if (rise.value < needed) return std::nullopt;
  const float rising = EdgeAt(gradients, i + rise.index);
  return (falling + rising) / 2;
}

// The two sides of the finder across an axis, as the centre lines of its outer ring, four modules long.
std::optional<std::array<IntgLineF, 2>> FitFinderEdges(const IntgQrWork& work, IntgPoint centre, IntgPoint axis,
                                                       IntgPoint side, const AxisMeasure& m) {
  constexpr int kProfiles = 9;  // at -2, -1.5, ..., 2 modules along the side
  const IntgPointF c = IntgPointToFloat(centre);
  const IntgPointF a = IntgPointToFloat(side);
  const IntgPointF s = IntgPointToFloat(Divide(axis, kSamplesPerModule));
  const float centreIndex = m.centreIndex;
  struct SidePoints {
    std::array<float, kProfiles> x{};
    std::array<float, kProfiles> y{};  // samples along the axis from the centre
    int count = 0;
  };
  std::array<SidePoints, 2> sides;
  for (int which = 0; which < 2; ++which) {
    const float outer = 0.5f * static_cast<float>(which == 0 ? m.edges[0] : m.edges[5]);
    const int32_t w = ((which == 0 ? m.edges[1] - m.edges[0] : m.edges[5] - m.edges[4]) + 1) / 2;
    // A module of ground before the ring, so that the gradient sees the falling edge whole.
    const int n = std::clamp(3 * w + 2, kGradientSpan + 3, 64);
    const float direction = which == 0 ? 1.0f : -1.0f;  // inwards
    const float first = outer - centreIndex - direction * static_cast<float>(w);
    for (int k = 0; k < kProfiles; ++k) {
      const float along = -2 + 0.5f * static_cast<float>(k);
      const IntgPointF start{c.x + along * a.x + first * s.x, c.y + along * a.y + first * s.y};
      std::array<int32_t, 64> p{};
      const auto profile = std::span(p).first(n);
      IntgSampleLineBicubicF(*work.image, start, {direction * s.x, direction * s.y}, profile);
      if (work.inverted) IntgInvertFixed16(profile.data(), n);
      const auto at = RingCentreOnProfile(profile, work.contrastThreshold);
      if (!at) continue;
      SidePoints& sp = sides[which];
      sp.x[sp.count] = static_cast<float>(k);
      sp.y[sp.count] = first + direction * *at;
      ++sp.count;
    }
    if (sides[which].count < 2) return std::nullopt;
  }
  // One slope for both sides, each with its own intercept.
  float sxy = 0;
  float sxx = 0;
  for (const SidePoints& sp : sides) {
    float mx = 0;
    float my = 0;
    for (int i = 0; i < sp.count; ++i) {
      mx += sp.x[i];
      my += sp.y[i];
    }
    mx /= static_cast<float>(sp.count);
    my /= static_cast<float>(sp.count);
    for (int i = 0; i < sp.count; ++i) {
      sxy += (sp.x[i] - mx) * (sp.y[i] - my);
      sxx += (sp.x[i] - mx) * (sp.x[i] - mx);
    }
  }
  if (sxx <= 0) return std::nullopt;
  const float slope = sxy / sxx;
  std::array<IntgLineF, 2> lines{};
  for (int which = 0; which < 2; ++which) {
    const SidePoints& sp = sides[which];
    float sumX = 0;
    float sumY = 0;
    for (int i = 0; i < sp.count; ++i) {
      sumX += sp.x[i];
      sumY += sp.y[i];
    }
    const float intercept = (sumY - slope * sumX) / static_cast<float>(sp.count);
    const auto pointAt = [&](float k) {
      const float along = -2 + 0.5f * k;
      const float y = intercept + slope * k;
      return IntgPointF{c.x + along * a.x + y * s.x, c.y + along * a.y + y * s.y};
    };
    lines[which] = {pointAt(0), pointAt(kProfiles - 1)};
  }
  return lines;
}

// The centres of the finder's corner modules from its measured sides; false when it cannot be measured.
bool RefineFinder(IntgQrWork& work) {
  const IntgQrContext& candidate = *work.candidate;
  const IntgPoint centre{candidate.centreColumn * kIntgFixedOne, candidate.centreRow * kIntgFixedOne};
  const auto alongB = MeasureAxis(work, centre, work.moduleB);
  if (!alongB) return false;
  const auto alongA = MeasureAxis(work, alongB->centre, work.moduleA);
  if (!alongA) return false;
  const IntgPoint middle = alongA->centre;
  const auto acrossB = FitFinderEdges(work, middle, work.moduleB, work.moduleA, *alongB);
  if (!acrossB) return false;
  const auto acrossA = FitFinderEdges(work, middle, work.moduleA, work.moduleB, *alongA);
  if (!acrossA) return false;
  const std::array<std::array<const IntgLineF*, 2>, 4> pairs{{{&(*acrossB)[0], &(*acrossA)[0]},
                                                              {&(*acrossB)[0], &(*acrossA)[1]},
                                                              {&(*acrossB)[1], &(*acrossA)[1]},
                                                              {&(*acrossB)[1], &(*acrossA)[0]}}};
  std::array<IntgPoint, 4> centres{};
  for (int k = 0; k < 4; ++k) {
    const auto p = IntgIntersectLinesF(*pairs[k][0], *pairs[k][1]);
    if (!p) return false;
    const auto fixed = IntgPointFromFloatChecked(*p);
    if (!fixed) return false;
    centres[k] = *fixed;
  }
  work.cornerCentres = centres;
  return true;
}

// The builder's corners half a module inwards.
void CornerCentresFromOutline(IntgQrWork& work) {
  const auto& q = work.candidate->corners;
  const IntgPoint a = work.moduleA;
  const IntgPoint b = work.moduleB;
  work.cornerCentres = {
      IntgPointAdd(q[0], Half(IntgPointAdd(a, b))), IntgPointAdd(q[1], IntgPointSub(Half(b), Half(a))),
      IntgPointSub(q[2], Half(IntgPointAdd(a, b))), IntgPointAdd(q[3], IntgPointSub(Half(a), Half(b)))};
}

IntgPoint Centre(const IntgQrWork& work, int i) { return work.cornerCentres[static_cast<size_t>(i & 3)]; }

// Seven samples a module apart along the side from corner i to i + 1, `beyond` modules outside it.
std::array<int32_t, 7> SampleBeyondSide(const IntgQrWork& work, int i, int beyond) {
  const IntgPoint c = Centre(work, i);
  const IntgPoint u = Divide(IntgPointSub(Centre(work, i - 1), c), 6);
  const IntgPoint v = Divide(IntgPointSub(Centre(work, i + 1), c), 6);
  std::array<int32_t, 7> s{};
  IntgSampleLine(*work.image, IntgPointSub(c, IntgPointScale(beyond, u)), v, s);
  if (work.inverted) IntgInvertGrey(s.data(), 7);
  return s;
}

// The corner whose two sides border the lightest ground.
int LightestCorner(const IntgQrWork& work) {
  std::array<int32_t, 4> s{};
  for (int i = 0; i < 4; ++i) {
    for (const int beyond : {2, 3}) s[i] += IntgArraySum(SampleBeyondSide(work, i, beyond).data(), 7);
  }
  int best = 0;
  for (int i = 1; i < 4; ++i) {
    if (s[i] + s[(i + 3) & 3] > s[best] + s[(best + 3) & 3]) best = i;
  }
  return best;
}

// The corner opposite the one whose sides border the busiest ground.
int OppositeOfBusiestCorner(const IntgQrWork& work) {
  std::array<int32_t, 4> a{};
  for (int i = 0; i < 4; ++i) {
    for (const int beyond : {2, 3, 4}) {
      const auto s = SampleBeyondSide(work, i, beyond);
      for (int k = 0; k + 1 < 7; ++k) a[i] += std::abs(s[k + 1] - s[k]);
    }
  }
  int best = 0;
  for (int i = 1; i < 4; ++i) {
    if (a[i] + a[(i + 3) & 3] > a[best] + a[(best + 3) & 3]) best = i;
  }
  return (best + 2) & 3;
}

void UseOuterCorner(IntgQrWork& work, int o) {
  work.outerCorner = o;
  IntgPoint a = Divide(IntgPointSub(Centre(work, o + 1), Centre(work, o)), 6);
  IntgPoint b = Divide(IntgPointSub(Centre(work, o + 3), Centre(work, o)), 6);
  if (work.decodeContext->params->Mirrored()) std::swap(a, b);
  work.savedA = work.moduleA = a;
  work.savedB = work.moduleB = b;
  work.savedOrigin = work.origin = IntgPointSub(Centre(work, o), Half(IntgPointAdd(a, b)));
  work.gridOrigin = IntgPointAdd(work.origin, Half(IntgPointAdd(a, b)));
}

// Every strategy starts from the outer corner's origin and vectors.
void RestoreCorner(IntgQrWork& work) {
  work.origin = work.savedOrigin;
  work.moduleA = work.savedA;
  work.moduleB = work.savedB;
  work.gridOrigin = IntgPointAdd(work.origin, Half(IntgPointAdd(work.moduleA, work.moduleB)));
  work.rotateA = 0;
  work.rotateB = 0;
  work.orientation = 0;
  work.outline = false;
}

// One attempt from the current outer corner: the strategies in turn, each from the corner's own frame.
bool RunStrategies(IntgQrWork& work) {
  const auto enabled = [&](IntgQrStrategy s) { return (work.strategies & s) != 0; };
  RestoreCorner(work);
  if (enabled(kQrGrowthByFour) && IntgQrDecodeByGridGrowth(work, 4)) return true;
  RestoreCorner(work);
  work.outline = true;
  std::array<IntgPoint, 4> quad{};
  if (enabled(kQrOutlineLattice) && IntgQrLocateOutline(work, quad) && IntgQrDecodeByLattice(work, quad)) return true;
  RestoreCorner(work);
  if (enabled(kQrAlignment)) {
    if (const auto aligned = IntgQrDecodeByAlignment(work)) return *aligned;
  }
  RestoreCorner(work);  // no version information: the finer grid growth decides
  return enabled(kQrGrowthByTwo) && IntgQrDecodeByGridGrowth(work, 2);
}

// A cluttered ground can make the lightest corner the wrong one: then the corner opposite the busiest is tried.
bool RunQrAttempts(IntgQrWork& work) {
  const IntgPoint keptOrigin = work.savedOrigin;
  const IntgPoint keptA = work.savedA;
  const IntgPoint keptB = work.savedB;
  if (RunStrategies(work)) return true;
  const int next = OppositeOfBusiestCorner(work);
  if (next != work.outerCorner) {
    UseOuterCorner(work, next);
    if (RunStrategies(work)) return true;
  }
  // The finder's region is recorded in the first corner's frame.
  work.savedOrigin = keptOrigin;
  work.savedA = keptA;
  work.savedB = keptB;
  RestoreCorner(work);
  return false;
}

void PrepareWork(IntgQrWork& work, IntgQrContext& candidate) {
  work.candidate = &candidate;
  work.decodeContext = candidate.decodeContext;
  work.image = &candidate.decodeContext->image;
  work.inverted = candidate.inverted;
  work.contrastThreshold = candidate.minContrast;
  work.moduleA = candidate.moduleStepU;
  work.moduleB = candidate.moduleStepV;
  work.origin = candidate.origin;
  work.gridOrigin = IntgPointAdd(work.origin, Half(IntgPointAdd(work.moduleA, work.moduleB)));
  work.outline = false;
  work.rotateA = 0;
  work.rotateB = 0;
  work.orientation = 0;
  work.version = -1;
  work.grid.points = work.symbolGrid.data();
  work.grid.stride = kQrGridStride;
  work.grid.step = 4;
  work.grid.shift = 2;
  work.grid.extent = 0;
}

// The outermost grid index of a symbol of `size` modules.
int OutermostGridIndex(int size, int step) { return step == 1 ? size : step == 2 ? (size + 1) / 2 : (size + 3) / 4; }

// Two modules beyond grid point p1 away from its diagonal neighbour p2, in whole pixels.
void CornerFromGrid(IntgQrWork& work, int r1, int c1, int r2, int c2, int k) {
  const IntgQrGrid& g = work.grid;
  const IntgPoint p1 = g.At(r1, c1).Position();
  const IntgPoint p2 = g.At(r2, c2).Position();
  const IntgPoint beyond = IntgPointShr(1, IntgPointScale(4 / g.step, IntgPointSub(p1, p2)));
  const IntgPoint p = IntgPointAdd(p1, beyond);
  work.decodeContext->quad[k] = {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits};
}

}  // namespace

IntgQrWork& IntgQrWorkSpace() {
  // Static storage, made on first use: nothing to allocate during a decode, and nothing in the image's data.
  static std::optional<IntgQrWork> work;
  if (!work) work.emplace();
  return *work;
}

void IntgQrSampleLine(const IntgQrWork& work, IntgPoint start, IntgPoint step, std::span<int32_t> out) {
  work.lineSampler(*work.image, start, step, out);
  if (work.inverted) IntgInvertGrey(out.data(), static_cast<int>(out.size()));
}

IntgPoint IntgQrModuleCentre(const IntgQrWork& work, IntgPoint origin, int32_t row2, int32_t column2) {
  return IntgPointAdd(origin,
                      Half(IntgPointAdd(IntgPointScale(row2, work.moduleA), IntgPointScale(column2, work.moduleB))));
}

void IntgQrResetDetails(IntgQrWork& work, IntgQrKind kind) { work.details = {.kind = kind}; }

void IntgQrSetCandidateCorner(IntgQrWork& work, int32_t row, int32_t column, int k) {
  const IntgPoint p = IntgPointAdd(
      work.gridOrigin, IntgPointAdd(IntgPointScale(row, work.moduleA), IntgPointScale(column, work.moduleB)));
  work.decodeContext->quad[k] = {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits};
}

void IntgQrMarkFinderRegion(IntgQrWork& work) {
  constexpr int kNear = -2;
  constexpr int kFar = 9;
  IntgQrSetCandidateCorner(work, kNear, kNear, 0);
  IntgQrSetCandidateCorner(work, kNear, kFar, 1);
  IntgQrSetCandidateCorner(work, kFar, kNear, 2);
  IntgQrSetCandidateCorner(work, kFar, kFar, 3);
  IntgAddFoundRegion(*work.decodeContext, 0);
}

void IntgQrReportResult(IntgQrWork& work, bool success) {
  IntgDecodeContext& ctx = *work.decodeContext;
  if (!work.outline) {
    const int last = OutermostGridIndex(work.size, work.grid.step);
    CornerFromGrid(work, 1, 1, 2, 2, 0);
    CornerFromGrid(work, 1, last, 2, last - 1, 1);
    CornerFromGrid(work, last, 1, last - 1, 2, 2);
    CornerFromGrid(work, last, last, last - 1, last - 1, 3);
  }
  const Point centre = IntgAddFoundRegion(ctx, 0);
  if (!success) return;
  IntgResult& result = work.result;
  result = IntgResult{};
  result.letter = 'Q';
  result.modifier = work.text.bytes[2];
  result.data = work.text.bytes.data();
  result.length = work.text.length;
  result.centreX = centre.x;
  result.centreY = centre.y;
  const IntgQrDetails& d = work.details;
  result.details = IntgResultDetails::Sized(
      {d.quality, d.structuredAppend ? 1 : 0, d.position, d.total, d.parity, static_cast<int32_t>(d.kind)});
  IntgSymbolCornersToResult(ctx, result, work.orientation);
  IntgReportResult(ctx, result);
}

void IntgDecodeQrCode(IntgQrContext& candidate) {
  IntgQrWork& work = IntgQrWorkSpace();
  PrepareWork(work, candidate);
  const int polarity = candidate.inverted ? 1 : 0;
  const int32_t options = candidate.decodeContext->params->qrOptions;
  const bool qrCode = ((options >> polarity) & 1) != 0;
  const bool microQr = ((options >> (polarity + 2)) & 1) != 0;
  if (!qrCode && !microQr) {
    IntgQrMarkFinderRegion(work);
    return;
  }
  const bool refined = RefineFinder(work);
  if (refined) {
    if (IntgHostNotify(kNotifyRefinedStart) == kIntgHostStop) IntgAbandonDecode();
  } else {
    CornerCentresFromOutline(work);
  }
  UseOuterCorner(work, LightestCorner(work));
  const int outer = work.outerCorner;
  if (!(qrCode && RunQrAttempts(work))) {
    UseOuterCorner(work, outer);
    RestoreCorner(work);
    if (microQr) {
      IntgDecodeMicroQr(work);  // a Micro QR symbol that does not read leaves the finder to later scan lines
    } else {
      IntgQrMarkFinderRegion(work);
    }
  }
  if (refined && IntgHostNotify(kNotifyRefinedEnd) == kIntgHostStop) IntgAbandonDecode();
}

}  // namespace kestro
