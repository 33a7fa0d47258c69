#include "decoders/integrated/core/locate/qr_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/quad_fit.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

constexpr int kRowWindow = 6;  // the edges that bound the five elements
constexpr int kDirections = 8;
constexpr int kModulesAcross = 7;
constexpr int32_t kLongestColumn = 500;
constexpr int32_t kSharpenedFinder = 44;  // finders up to this tall are sharpened before they are cut
constexpr int kSharpenGain = 5;
constexpr int kSharpenStep = 2;
constexpr int32_t kSmallFinderSpan = 21;  // row crossings up to this wide are held to the small thresholds
constexpr int kRadialMargin = 10;         // samples at each end of a radial profile left out of its contrast
constexpr float kRadialStepPerHeight = 1.0f / 25;
constexpr int kRadialSamples = 45;
constexpr int kFullColumnRadialSamples = 55;
constexpr int32_t kRatioParts = 48;  // the span ratios' unit
// What a crossing must show; small finders and low-contrast settings are held to the lower contrast.
constexpr int32_t kMinContrast = 30;
constexpr int32_t kLowMinContrast = 20;
constexpr int32_t kMinTotal = 24;  // samples across the twelve modules
constexpr int32_t kSmallMinTotal = 12;

// Spans of a finder crossing, in 48ths of its twelve modules: the outer dark-light pairs (two modules) and the
// light-centre pairs (four modules).
struct SpanRatio {
  int low;
  int high;
};
constexpr std::array<SpanRatio, 4> kWideRatios{{{5, 12}, {10, 22}, {10, 22}, {5, 12}}};
constexpr std::array<SpanRatio, 4> kTightRatios{{{6, 11}, {12, 18}, {12, 18}, {6, 11}}};

// (cos k pi/8, -sin k pi/8): counter-clockwise on the screen, made by turning the first in single precision.
const std::array<IntgPointF, kDirections>& Directions() {
  static const std::array<IntgPointF, kDirections> directions = [] {
    constexpr float kPi = 3.14159f;
    const float c = std::cos(kPi / 8);
    const float s = std::sin(kPi / 8);
    std::array<IntgPointF, kDirections> d{};
    d[0] = {1, 0};
    for (int k = 0; k + 1 < kDirections; ++k) d[k + 1] = {c * d[k].x + s * d[k].y, -s * d[k].x + c * d[k].y};
    return d;
  }();
  return directions;
}

// The five element widths of a window of edges signed -, +, -, +, -, +: dark, light, dark, light, dark.
struct RowCrossing {
  std::array<int32_t, 5> widths;
  int32_t total;
};

// The signs of a window, one bit per edge, the first edge highest: set for a falling edge.
constexpr uint32_t kWindowBits = (1u << kRowWindow) - 1;
constexpr uint32_t kFinderSigns = 0b101010;  // -, +, -, +, -, +

uint32_t FallingBit(int32_t edge) { return edge < 0 ? 1 : 0; }

// A window whose signs are those of a finder crossing: its element widths, if they have a finder's proportions.
std::optional<RowCrossing> MatchRowWindow(std::span<const int32_t, kRowWindow> e) {
  const RowCrossing c{{e[0] + e[1], -(e[1] + e[2]), e[2] + e[3], -(e[3] + e[4]), e[4] + e[5]}, e[0] + e[5]};
  const auto [w1, w2, w3, w4, w5] = c.widths;
  const int32_t s = c.total;
  const bool fits = s > 7 && 2 * w3 <= s && s <= 5 * w3 && w1 <= 2 * w5 && w5 <= 2 * w1 && w2 <= 2 * w4 &&
                    w4 <= 2 * w2 && w2 + w4 <= 2 * (w1 + w5) && w1 + w5 <= 2 * (w2 + w4);
  if (!fits) return std::nullopt;
  return c;
}

struct Thresholds {
  int minContrast;
  int32_t minTotal;
};

struct Pass {
  IntgDecodeContext& ctx;
  IntgQrContext& candidate;
  bool inverted;
  bool wideRatios;
  bool fullColumn;  // the column span is the whole row crossing, and the radial profiles are longer
};

// The lowest and highest value of a profile, found in one pass: their difference is its contrast, their mean the
// grey that parts light from dark.
struct GreyRange {
  int32_t low;
  int32_t high;
  int32_t Contrast() const { return high - low; }
  int32_t Mid() const { return (low + high) >> 1; }
};

GreyRange RangeOf(std::span<const int32_t> values) {
  GreyRange range{values.front(), values.front()};
  for (const int32_t v : values) {
    range.low = std::min(range.low, v);
    range.high = std::max(range.high, v);
  }
  return range;
}

std::optional<IntgFinderSpan> MatchProfile(std::span<const int32_t> profile, int32_t threshold, int32_t centre,
                                           const Thresholds& t, bool wideRatios) {
  return IntgMatchFinderAround(profile, threshold, centre, t.minTotal, wideRatios);
}

// The ends of the light runs round one dark gap, as the run list has them: run k ends at e(k), runs k + 1 and k + 2
// lie between s and e, and run k + 3 starts at s(k + 3).
struct FinderRuns {
  int32_t endK;
  int32_t startK1;
  int32_t endK1;
  int32_t startK2;
  int32_t endK2;
  int32_t startK3;
};

// Whether four runs frame a finder crossing of at least minTotal samples in the proportions of the table.
bool FramesFinder(const FinderRuns& r, int32_t minTotal, bool wideRatios) {
  const auto& ratios = wideRatios ? kWideRatios : kTightRatios;
  const int32_t total = (r.endK2 - r.endK) + (r.startK3 - r.startK1);  // twelve modules
  if (total < minTotal) return false;
  const std::array<int32_t, 4> spans{r.endK1 - r.endK, r.startK2 - r.startK1, r.endK2 - r.endK1, r.startK3 - r.startK2};
  for (size_t i = 0; i < spans.size(); ++i) {
    if (ratios[i].low * total > kRatioParts * spans[i] || kRatioParts * spans[i] > ratios[i].high * total) return false;
  }
  return true;
}

struct ColumnCrossing {
  int32_t centreRow;
  int32_t height;
};

// The finder down its centre column: a crossing of the same pattern round the row.
std::optional<ColumnCrossing> CheckColumn(const Pass& pass, int32_t column, int32_t row, int32_t total,
                                          const Thresholds& t) {
  const ImageDescriptor& image = pass.ctx.image;
  if (!pass.fullColumn) total = (3 * total) >> 2;
  int32_t start = row - total;
  int32_t length = 2 * total + 1;
  if (length >= kLongestColumn) return std::nullopt;
  start = std::max(start, image.yMin);
  if (start + length > image.yMax) length = image.yMax - start + 1;
  if (start <= 1 || start + length + 2 >= image.yMax || column < image.xMin || column > image.xMax) {
    return std::nullopt;
  }

  std::array<int32_t, kLongestColumn + 4> buffer;  // only what is read is used
  const auto values = std::span(buffer).first(length + 4);
  IntgReadColumn(image, column, start - 2, values);
  // Inverting keeps the contrast, so one pass over the values, inverted or not, gives both it and the threshold.
  if (pass.inverted) IntgInvertGrey(values.data(), static_cast<int>(values.size()));
  const GreyRange read = RangeOf(values);
  if (read.Contrast() < t.minContrast) return std::nullopt;
  int32_t threshold = read.Mid();
  const auto profile = values.first(length);
  if (length <= kSharpenedFinder) {
    IntgSecondDifference(values.data(), values.data(), kSharpenGain, kSharpenStep, length);
    threshold = RangeOf(profile).Mid();
  }
  // Index k is taken as row start + k, also for the profile read from two rows above.
  const auto found = MatchProfile(profile, threshold, row - start, t, pass.wideRatios);
  if (!found) return std::nullopt;
  return ColumnCrossing{start + ((found->top + found->bottom) >> 1), found->bottom - found->top};
}

// The two boundaries of the finder along direction d: half a sample before its first dark sample and after its last.
bool MeasureRadially(const Pass& pass, IntgPointF centre, int32_t height, IntgPointF direction, const Thresholds& t,
                     IntgPointF& before, IntgPointF& after) {
  const int length = pass.fullColumn ? kFullColumnRadialSamples : kRadialSamples;
  const int half = length >> 1;
  const float step = static_cast<float>(height) * kRadialStepPerHeight;
  const IntgPointF d{step * direction.x, step * direction.y};
  const IntgPointF from{centre.x - static_cast<float>(half) * d.x, centre.y - static_cast<float>(half) * d.y};
  const bool sharpen = height <= kSharpenedFinder;

  std::array<int32_t, 64> buffer{};
  const auto samples = std::span(buffer).first(length + (sharpen ? 4 : 0));
  const IntgPointF first = sharpen ? IntgPointF{from.x - 2 * d.x, from.y - 2 * d.y} : from;
  IntgSampleLineBicubicF(pass.ctx.image, first, d, samples);
  if (pass.inverted) IntgInvertFixed16(samples.data(), static_cast<int>(samples.size()));
  if (sharpen) IntgSecondDifference(samples.data(), samples.data(), kSharpenGain, kSharpenStep, length);
  const auto profile = samples.first(length);

  const int32_t needed = sharpen ? 3 * t.minContrast : t.minContrast;
  const GreyRange middle = RangeOf(profile.subspan(kRadialMargin, length - 2 * kRadialMargin));
  if (middle.Contrast() < needed) return false;
  const auto found = MatchProfile(profile, middle.Mid(), half, t, pass.wideRatios);
  if (!found) return false;
  const auto at = [&](int32_t k) {
    const float along = static_cast<float>(k) - 0.5f;
    return IntgPointF{from.x + along * d.x, from.y + along * d.y};
  };
  before = at(found->top);
  after = at(found->bottom);
  return true;
}

// Checks one row crossing and hands the finder to the decoder when every measure passes.
void TryCandidate(const Pass& pass, int32_t row, const RowCrossing& crossing, int32_t column) {
  IntgDecodeContext& ctx = pass.ctx;
  const bool small = crossing.total <= kSmallFinderSpan;
  const bool lowContrast = IntgEngineSettings().On(IntgSetting::LowContrastThresholds);
  const Thresholds t{.minContrast = !lowContrast && !small ? kMinContrast : kLowMinContrast,
                     .minTotal = small ? kSmallMinTotal : kMinTotal};

  ctx.segment = {{column, row}, {column, row}};
  if (IntgLineHitsFoundRegion(ctx, false)) return;
  const auto vertical = CheckColumn(pass, column, row, crossing.total, t);
  if (!vertical) return;

  IntgQrContext& candidate = pass.candidate;
  const IntgPointF centre{static_cast<float>(column), static_cast<float>(vertical->centreRow)};
  for (int k = 0; k < kDirections; ++k) {
    if (!MeasureRadially(pass, centre, vertical->height, Directions()[k], t, candidate.boundaryPoints[k],
                         candidate.boundaryPoints[k + kDirections])) {
      return;
    }
  }
  if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();

  const auto fit = IntgFitRingQuad(ctx.image, candidate.boundaryPoints,
                                   {.pointsPerSide = 4, .samplesPerSide = kModulesAcross, .inverted = pass.inverted});
  if (!fit) return;  // two sides parallel: no square to hand over
  const IntgRingQuad& q = fit->corners;
  candidate.decodeContext = &ctx;
  candidate.centreColumn = column;
  candidate.centreRow = vertical->centreRow;
  candidate.finderHeight = vertical->height;
  std::ranges::copy(q, candidate.corners.begin());
  candidate.origin = q[0];
  const IntgPoint u = IntgPointSub(q[1], q[0]);
  const IntgPoint v = IntgPointSub(q[3], q[0]);
  candidate.moduleStepU = {u.x / kModulesAcross, u.y / kModulesAcross};
  candidate.moduleStepV = {v.x / kModulesAcross, v.y / kModulesAcross};
  candidate.inverted = pass.inverted;
  candidate.minContrast = t.minContrast;
  if (const auto decode = IntgEntries().decodeQrCode) decode(candidate);
}

// Reverses every polarity of a list for the inverted pass, and restores it however the pass ends.
class NegatedEdges {
 public:
  NegatedEdges(std::span<int32_t> edges, bool negate) : edges_(edges), negated_(negate) { Flip(); }
  ~NegatedEdges() { Flip(); }
  NegatedEdges(const NegatedEdges&) = delete;
  NegatedEdges& operator=(const NegatedEdges&) = delete;

 private:
  void Flip() {
    if (negated_) std::ranges::for_each(edges_, [](int32_t& e) { e = -e; });
  }
  std::span<int32_t> edges_;
  bool negated_;
};

}  // namespace

std::optional<IntgFinderSpan> IntgMatchFinderRuns(std::span<const int32_t> runs, int32_t centre, int32_t minTotal,
                                                  bool wideRatios) {
  const auto start = [&](size_t k) { return runs[2 * k]; };
  const auto end = [&](size_t k) { return runs[2 * k + 1]; };
  const size_t count = runs.size() / 2;
  for (size_t k = 0; k + 3 < count; ++k) {
    const FinderRuns r{end(k), start(k + 1), end(k + 1), start(k + 2), end(k + 2), start(k + 3)};
    if (!FramesFinder(r, minTotal, wideRatios) || centre < r.endK1 || centre > r.startK2) continue;
    return IntgFinderSpan{r.endK, r.startK3};
  }
  return std::nullopt;
}

std::optional<IntgFinderSpan> IntgMatchFinderAround(std::span<const int32_t> profile, int32_t threshold, int32_t centre,
                                                    int32_t minTotal, bool wideRatios) {
  const int32_t n = static_cast<int32_t>(profile.size());
  if (centre < 0 || centre >= n) return std::nullopt;  // no gap between two runs holds it
  const auto light = [&](int32_t i) { return profile[static_cast<size_t>(i)] >= threshold; };
  const auto lastLightBefore = [&](int32_t i) {  // -1 when none
    while (i >= 0 && !light(i)) --i;
    return i;
  };
  const auto firstLightFrom = [&](int32_t i) {  // n when none: the closing run starts there
    while (i < n && !light(i)) ++i;
    return i;
  };
  const auto firstDarkFrom = [&](int32_t i) {
    while (i < n && light(i)) ++i;
    return i;
  };

  // The gap [endK1, startK2] holds the centre: dark samples, or the first sample of the next run.
  FinderRuns r{};
  if (light(centre) && (centre == 0 || light(centre - 1))) return std::nullopt;  // inside a light run
  r.endK1 = lastLightBefore(centre - 1) + 1;
  r.startK2 = firstLightFrom(centre);
  if (r.endK1 == 0 || r.startK2 == n) return std::nullopt;  // no run before the gap, or none after the closing one
  r.startK1 = r.endK1 - 1;
  while (r.startK1 > 0 && light(r.startK1 - 1)) --r.startK1;
  r.endK = lastLightBefore(r.startK1 - 1) + 1;
  if (r.endK == 0) return std::nullopt;  // run k would be before the first
  r.endK2 = firstDarkFrom(r.startK2);
  r.startK3 = firstLightFrom(r.endK2);
  if (!FramesFinder(r, minTotal, wideRatios)) return std::nullopt;
  return IntgFinderSpan{r.endK, r.startK3};
}

void IntgFindQrFinderCandidates(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx) {
  const int32_t options = ctx.params->qrOptions;
  const int32_t passes = options | (options >> 2);  // QR Code and Micro QR share the passes
  const IntgSettings& settings = IntgEngineSettings();
  // The decoder's work space is large and its own: only the fields of a hand-off are written.
  IntgQrContext candidate;
  for (int p = 0; p < 2; ++p) {
    if ((passes & (1 << p)) == 0) continue;
    const Pass pass{.ctx = ctx,
                    .candidate = candidate,
                    .inverted = p == 1,
                    .wideRatios = settings.On(IntgSetting::QrEdgeRepair) || settings.On(IntgSetting::QrWideFinder),
                    .fullColumn = settings.On(IntgSetting::QrWideFinder)};
    const NegatedEdges polarity(edges, pass.inverted);
    if (edges.size() < kRowWindow) continue;
    uint32_t signs = 0;  // of the window's first five edges, then of the whole window
    for (size_t k = 0; k + 1 < kRowWindow; ++k) signs = (signs << 1) | FallingBit(edges[k]);
    for (size_t i = 0; i + kRowWindow <= edges.size(); ++i) {
      signs = ((signs << 1) | FallingBit(edges[i + kRowWindow - 1])) & kWindowBits;
      if (signs != kFinderSigns) continue;
      const auto crossing = MatchRowWindow(std::span<const int32_t>(edges).subspan(i).first<kRowWindow>());
      if (!crossing) continue;
      const int32_t column = ((edges[i + 3] - edges[i + 2]) >> 1) + 2;
      if (settings.On(IntgSetting::RegisterOnly)) continue;
      TryCandidate(pass, row, *crossing, column);
    }
  }
}

}  // namespace kestro
