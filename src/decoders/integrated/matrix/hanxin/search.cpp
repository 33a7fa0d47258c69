// The Han Xin finder search: on a scan line, the run signature of a finder pattern's middle (dark, light, dark, light
// and a dark three modules wide, in either order); confirmed by the dark runs down the column and the two diagonals
// through it; outlined by a fan of edge profiles round its inner dark square.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/light_runs.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/core/track/outline.h"
#include "decoders/integrated/matrix/hanxin/context.h"
#include "decoders/integrated/matrix/hanxin/hanxin.h"

namespace kestro {

bool IntgDecodeHanXin(IntgHanXinContext& hx);

namespace {

constexpr int kNormalPass = 0;  // bits of the option word
constexpr int kInvertedPass = 1;
constexpr int kMinContrast = 30;        // grey levels along a profile
constexpr int kLongestCrossLine = 500;  // samples
constexpr int kSharpenGain = 5;
constexpr int kSharpenDistance = 2;
constexpr int kCrossLead = 2;  // samples before the span

// The six edges of one candidate: p[0] into dark, then alternating. Widths in pixels.
struct Signature {
  int32_t total;     // five elements
  int32_t position;  // along the line: the middle of the wider outer element, plus the gradient's lag
};

std::optional<Signature> MatchSignature(std::span<const int32_t, 6> p) {
  if (p[0] >= 0 || p[1] < 0 || p[2] >= 0 || p[3] < 0 || p[4] >= 0 || p[5] < 0) return std::nullopt;
  const int32_t total = p[0] + p[5];
  if (total <= 7) return std::nullopt;
  const int32_t first = p[0] + p[1];
  const int32_t last = p[4] + p[5];
  const int32_t wider = std::max(first, last);
  const int32_t narrower = std::min(first, last);
  const int32_t middle = p[2] + p[3];
  const int32_t light1 = -(p[1] + p[2]);
  const int32_t light3 = -(p[3] + p[4]);
  if (total < 2 * wider || total > 5 * wider) return std::nullopt;
  if (middle > 2 * narrower || narrower > 2 * middle) return std::nullopt;
  if (light1 > 2 * light3 || light3 > 2 * light1) return std::nullopt;
  if (light1 + light3 > 2 * (middle + narrower) || middle + narrower > 2 * (light1 + light3)) return std::nullopt;
  constexpr int32_t kGradientLag = 2;
  const int32_t centre = first >= last ? (-p[0] + p[1]) / 2 : (-p[4] + p[5]) / 2;
  return Signature{total, centre + kGradientLag};
}

// out[i] = g in[i] - in[i - d] - in[i + d]; the ends copy their neighbours.
void Sharpen(std::span<const int32_t> in, std::span<int32_t> out, int gain, int distance) {
  const int n = static_cast<int>(in.size());
  for (int i = 0; i < n; ++i) {
    const int32_t before = in[static_cast<size_t>(std::max(i - distance, 0))];
    const int32_t after = in[static_cast<size_t>(std::min(i + distance, n - 1))];
    out[static_cast<size_t>(i)] = gain * in[static_cast<size_t>(i)] - before - after;
  }
}

// The three dark runs of a finder's middle along one cut: two single modules and the three-module square, in either
// order. Answers the middle of the square's run, as a sample index.
std::optional<int> ConfirmCut(std::span<int32_t> samples, int centre) {
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  if (*hi - *lo < kMinContrast) return std::nullopt;
  std::array<int32_t, 2 * kLongestCrossLine + 16> sharp{};
  std::array<int32_t, 2 * kLongestCrossLine + 16> runs{};
  const int n = static_cast<int>(samples.size());
  Sharpen(samples, std::span(sharp).first(samples.size()), kSharpenGain, kSharpenDistance);
  const auto [slo, shi] = std::minmax_element(sharp.begin(), sharp.begin() + n);
  const int count = IntgFindRunsAbove(sharp.data(), runs.data(), n, (*slo + *shi) / 2);
  struct Run {
    int32_t start, end;
  };
  const auto run = [&](int i) { return Run{runs[static_cast<size_t>(2 * i)], runs[static_cast<size_t>(2 * i + 1)]}; };
  const auto within = [](int32_t distance, int32_t span, int lo, int hi) {
    return 48 * distance >= lo * 2 * span && 48 * distance <= hi * 2 * span;
  };
  for (int i = 0; 2 * (i + 2) + 1 < count - 2; ++i) {
    const Run r0 = run(i), r1 = run(i + 1), r2 = run(i + 2);
    const bool squareFirst = r2.end - r2.start <= r0.end - r0.start;
    const int32_t span = squareFirst ? r2.start - r0.start : r2.end - r0.end;
    const std::array<int32_t, 4> d = {r1.start - r0.start, r1.end - r0.end, r2.start - r1.start, r2.end - r1.end};
    const std::array<std::array<int, 2>, 4> bounds =
        squareFirst ? std::array<std::array<int, 2>, 4>{{{12, 18}, {6, 11}, {6, 11}, {6, 11}}}
                    : std::array<std::array<int, 2>, 4>{{{6, 11}, {6, 11}, {6, 11}, {12, 18}}};
    bool fits = span > 0;
    for (int k = 0; k < 4 && fits; ++k) fits = within(d[k], span, bounds[k][0], bounds[k][1]);
    const Run square = squareFirst ? r0 : r2;
    if (fits && square.start <= centre && centre < square.end) return (square.start + square.end) / 2;
  }
  return std::nullopt;
}

// Down the column and the two diagonals through the candidate; the first cut that confirms it gives its row.
std::optional<int32_t> CrossCheck(const ImageDescriptor& image, int32_t x, int32_t row, int32_t total, bool inverted) {
  const int32_t h = 5 * total / 4;
  const int32_t length = 2 * h + 1;
  if (length >= kLongestCrossLine) return std::nullopt;
  const int32_t start = std::clamp(row - h, image.yMin, image.yMax);
  if (start - kCrossLead <= 1 || start - kCrossLead + length + 2 * kCrossLead > image.yMax) return std::nullopt;
  if (x - h - kCrossLead < image.xMin + 1 || x + h + kCrossLead > image.xMax - 1) return std::nullopt;
  const int n = length + 2 * kCrossLead;
  std::array<int32_t, kLongestCrossLine + 8> samples{};
  const std::span<int32_t> line = std::span(samples).first(static_cast<size_t>(n));
  const int32_t top = start - kCrossLead;
  const int centre = row - top;
  constexpr IntgPoint kDown{0, kIntgFixedOne};
  constexpr IntgPoint kDownRight{kIntgFixedOne, kIntgFixedOne};
  constexpr IntgPoint kDownLeft{-kIntgFixedOne, kIntgFixedOne};
  const std::array<std::pair<IntgPoint, IntgPoint>, 3> cuts = {{
      {{x * kIntgFixedOne, top * kIntgFixedOne}, kDown},
      {{(x - centre) * kIntgFixedOne, top * kIntgFixedOne}, kDownRight},
      {{(x + centre) * kIntgFixedOne, top * kIntgFixedOne}, kDownLeft},
  }};
  for (const auto& [from, step] : cuts) {
    IntgSampleLine(image, from, step, line);
    // The dark runs are wanted above the threshold.
    for (int32_t& value : line) value = inverted ? value : 255 - value;
    if (const auto middle = ConfirmCut(line, centre)) return top + *middle;
  }
  return std::nullopt;
}

// Ten profiles across the inner square at tenths of a half turn; each gives the edge into it and the edge out of it.
bool OutlineSquare(const ImageDescriptor& image, IntgPointF centre, int32_t total, bool inverted,
                   std::array<IntgPointF, 20>& ring) {
  constexpr int kDirections = 10;
  constexpr int kSamples = 39;
  constexpr int kLead = 19;
  constexpr int kGap = 4;
  static const auto kFan = [] {
    std::array<IntgPointF, kDirections> fan{};
    for (int i = 0; i < kDirections; ++i) {
      const double angle = std::numbers::pi * i / kDirections;
      fan[static_cast<size_t>(i)] = {static_cast<float>(std::cos(angle)), static_cast<float>(-std::sin(angle))};
    }
    return fan;
  }();
  const float step = 3.0f * static_cast<float>(total) / 7.0f / 25.0f;
  for (int i = 0; i < kDirections; ++i) {
    const IntgPointF d = kFan[static_cast<size_t>(i)];
    const IntgPointF delta{d.x * step, d.y * step};
    const IntgPointF from{centre.x - kLead * delta.x, centre.y - kLead * delta.y};
    std::array<int32_t, kSamples> s{};
    IntgSampleLine(image, IntgPointFromFloat(from), IntgPointFromFloat(delta), s);
    if (inverted) {
      for (int32_t& value : s) value = 255 - value;
    }
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    if (*hi - *lo < kMinContrast) return false;
    int into = 0, outOf = 17;
    for (int k = 0; k < 35; ++k) {
      const int32_t diff = s[static_cast<size_t>(k)] - s[static_cast<size_t>(k + kGap)];
      if (k <= 16 && diff > s[static_cast<size_t>(into)] - s[static_cast<size_t>(into + kGap)]) into = k;
      if (k >= 17 && k <= 33 && diff < s[static_cast<size_t>(outOf)] - s[static_cast<size_t>(outOf + kGap)]) outOf = k;
    }
    const auto at = [&](int k) {
      const float t = static_cast<float>(k - (kLead - kGap / 2));
      return IntgPointF{centre.x + t * delta.x, centre.y + t * delta.y};
    };
    // Going round counter-clockwise on the screen: the far edges of the half turn, then the near ones.
    ring[static_cast<size_t>(i)] = at(outOf);
    ring[static_cast<size_t>(i + kDirections)] = at(into);
  }
  return true;
}

void SearchPass(int32_t row, std::span<const int32_t> edges, IntgDecodeContext& ctx, bool inverted) {
  const ImageDescriptor& image = ctx.image;
  for (size_t i = 0; i + 6 <= edges.size(); ++i) {
    const auto signature = MatchSignature(edges.subspan(i).first<6>());
    if (!signature) continue;
    if (IntgEngineSettings().On(IntgSetting::RegisterOnly)) continue;
    ctx.segment = {{signature->position, row}, {signature->position, row}};
    if (IntgLineHitsFoundRegion(ctx, false)) continue;
    const auto crossRow = CrossCheck(image, signature->position, row, signature->total, inverted);
    if (!crossRow) continue;
    if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
    std::array<IntgPointF, 20> ring{};
    const IntgPointF centre{static_cast<float>(signature->position), static_cast<float>(*crossRow)};
    if (!OutlineSquare(image, centre, signature->total, inverted, ring)) continue;
    IntgQuadSearchState quad{.ring = ring, .pointsPerSide = 5, .moduleCount = 6, .inverted = inverted};
    if (!IntgRefineQuadEdges(image, quad)) continue;
    static IntgHanXinContext hx;  // too large for a test thread's stack, and only one candidate is decoded at a time
    hx.decodeContext = &ctx;
    hx.inverted = inverted;
    hx.candidate = quad.quad;
    // Half a module a step along the square's sides, each the mean of two opposite sides.
    const IntgPointF stepA = IntgPointToFloat(quad.stepA), stepB = IntgPointToFloat(quad.stepB);
    hx.u = {2 * stepA.x, 2 * stepA.y};
    hx.v = {2 * stepB.x, 2 * stepB.y};
    if (IntgDecodeHanXin(hx)) return;
  }
}

}  // namespace

void IntgDecodeHanXinCandidates(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx) {
  const int32_t options = ctx.params->hanXinOptions;
  if (((options >> kNormalPass) & 1) != 0) SearchPass(row, edges, ctx, false);
  if (((options >> kInvertedPass) & 1) != 0) {
    for (int32_t& edge : edges) edge = -edge;
    SearchPass(row, edges, ctx, true);
    for (int32_t& edge : edges) edge = -edge;
  }
}

}  // namespace kestro
