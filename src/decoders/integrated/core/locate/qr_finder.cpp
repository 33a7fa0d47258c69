#include "decoders/integrated/core/locate/qr_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/light_runs.h"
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

std::optional<RowCrossing> MatchRowWindow(std::span<const int32_t, kRowWindow> e) {
  for (int k = 0; k < kRowWindow; ++k) {
    if ((k % 2 == 0) != (e[k] < 0)) return std::nullopt;
  }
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

int32_t Range(std::span<const int32_t> values) {
  const auto [low, high] = std::ranges::minmax(values);
  return high - low;
}

int32_t MidGrey(std::span<const int32_t> values) {
  const auto [low, high] = std::ranges::minmax(values);
  return (low + high) >> 1;
}

std::optional<IntgFinderSpan> MatchProfile(std::span<const int32_t> profile, int32_t threshold, int32_t centre,
                                           const Thresholds& t, bool wideRatios) {
  std::array<int32_t, kLongestColumn + 8> runs;  // only what is written is read
  const int count = IntgFindRunsAbove(profile.data(), runs.data(), static_cast<int>(profile.size()), threshold);
  return IntgMatchFinderRuns(std::span(runs).first(count), centre, t.minTotal, wideRatios);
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
  if (Range(values) < t.minContrast) return std::nullopt;  // the same range either way round
  if (pass.inverted) IntgInvertGrey(values.data(), static_cast<int>(values.size()));
  int32_t threshold = MidGrey(values);
  const auto profile = values.first(length);
  if (length <= kSharpenedFinder) {
    IntgSecondDifference(values.data(), values.data(), kSharpenGain, kSharpenStep, length);
    threshold = MidGrey(profile);
  }
  // Index k is taken as row start + k, also for the profile read from two rows above.
  const auto found = MatchProfile(profile, threshold, row - start, t, pass.wideRatios);
  if (!found) return std::nullopt;
  return ColumnCrossing{start + ((found->top + found->bottom) >> 1), found->bottom - found->top};
}

// The two boundaries of the finder along direction d: half a sample before its first dark sample and after its last.
bool MeasureRadially(const Pass& pass, IntgPointF centre, int32_t height, IntgPointF direction, const Thresholds& t,
                     IntgPointF& before, IntgPointF& after) {
  const int length = pass.fullColumn ? 55 : 45;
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
  const auto middle = profile.subspan(kRadialMargin, length - 2 * kRadialMargin);
  if (Range(middle) < needed) return false;
  const auto found = MatchProfile(profile, MidGrey(middle), half, t, pass.wideRatios);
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
  const Thresholds t{.minContrast = !IntgEngineSettings().On(IntgSetting::LowContrastThresholds) && !small ? 30 : 20,
                     .minTotal = small ? 12 : 24};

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
  const auto& ratios = wideRatios ? kWideRatios : kTightRatios;
  const auto start = [&](size_t k) { return runs[2 * k]; };
  const auto end = [&](size_t k) { return runs[2 * k + 1]; };
  const size_t count = runs.size() / 2;
  for (size_t k = 0; k + 3 < count; ++k) {
    const int32_t total = (end(k + 2) - end(k)) + (start(k + 3) - start(k + 1));  // twelve modules
    if (total < minTotal) continue;
    const std::array<int32_t, 4> spans{end(k + 1) - end(k), start(k + 2) - start(k + 1), end(k + 2) - end(k + 1),
                                       start(k + 3) - start(k + 2)};
    bool fits = true;
    for (size_t i = 0; i < spans.size(); ++i) {
      fits = fits && ratios[i].low * total <= 48 * spans[i] && 48 * spans[i] <= ratios[i].high * total;
    }
    if (!fits || centre < end(k + 1) || centre > start(k + 2)) continue;
    return IntgFinderSpan{end(k), start(k + 3)};
  }
  return std::nullopt;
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
    for (size_t i = 0; i + kRowWindow <= edges.size(); ++i) {
      const auto crossing = MatchRowWindow(std::span<const int32_t>(edges).subspan(i).first<kRowWindow>());
      if (!crossing) continue;
      const int32_t column = ((edges[i + 3] - edges[i + 2]) >> 1) + 2;
      if (settings.On(IntgSetting::RegisterOnly)) continue;
      TryCandidate(pass, row, *crossing, column);
    }
  }
}

}  // namespace kestro
