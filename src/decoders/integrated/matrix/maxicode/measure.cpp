// The MaxiCode bull's-eye measured: its rings along the image row and column through the candidate give the centre
// and two scales, a fan of rays finds the axes of its ellipse, ring fits along them give the two scales of the
// ellipse, and the orientation module clusters around it give the symbol's turn.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/integrated/matrix/maxicode/geometry.h"
#include "decoders/integrated/matrix/maxicode/samplers.h"

namespace kestro {
namespace {

constexpr int kRingEdges = 10;
// The ring edges of the bull's-eye, in hundredths of a nominal unit from its centre.
constexpr std::array<float, kRingEdges> kNominalEdges = {-320, -253, -186, -118, -51, 51, 118, 186, 253, 320};
constexpr float kSlopeToScale = 387.5f;
constexpr int kMostUnevenness = 51;  // of the five ring pairs' sums
constexpr int kShortLine = 39;       // samples; shorter lines take the second difference
constexpr int kLongestLine = 2 * kIntgMcLongestHalf + 1;
// The sharpened profile: gain x sample less its neighbours two samples away, so four entries fewer.
constexpr int32_t kSharpenGain = 4;
constexpr int kSharpenStep = 2;

bool Sharp() { return IntgEngineSettings()[IntgSetting::MaxiCodeSharpBullseye] == 1; }

// The light runs of the profile above the middle of its range, as their start and end crossings in samples: a
// run's start always has an even index. A run still open at the profile's end is left out.
int ProfileEdges(std::span<const int32_t> profile, std::array<float, kLongestLine>& edges) {
  const auto [lo, hi] = std::minmax_element(profile.begin(), profile.end());
  const float level = 0.5f * static_cast<float>(*lo + *hi);
  int count = 0;
  for (size_t i = 1; i < profile.size(); ++i) {
    const float p = static_cast<float>(profile[i - 1]), q = static_cast<float>(profile[i]);
    if ((p < level) == (q < level)) continue;
    const bool rising = q >= level;
    if (rising != (count % 2 == 0)) continue;  // an end before the first start
    edges[static_cast<size_t>(count++)] = static_cast<float>(i - 1) + (level - p) / (q - p);
  }
  return count - count % 2;
}

struct RingFit {
  float slope;      // samples per hundredth
  float intercept;  // the centre, in samples
};

// The ten edges round the pair nearest the middle m must lie in even pairs; then their fit to the nominal edges.
std::optional<RingFit> FitRings(std::span<int32_t> samples, bool secondDifference, int middle) {
  std::array<int32_t, kLongestLine> second{};
  std::span<const int32_t> profile = samples;
  if (secondDifference) {
    const size_t n = samples.size() - 4;
    IntgSecondDifference(samples.data(), second.data(), kSharpenGain, kSharpenStep, static_cast<int>(n));
    profile = std::span<const int32_t>(second).first(n);
    middle -= 2;
  }
  std::array<float, kLongestLine> e{};
  const int count = ProfileEdges(profile, e);
  if (count < kRingEdges) return std::nullopt;
  int best = -1;
  float nearest = 0;
  for (int i = 4; i < count - 5; i += 2) {
    const float off =
        std::abs(e[static_cast<size_t>(i)] + e[static_cast<size_t>(i + 1)] - 2.0f * static_cast<float>(middle));
    if (best < 0 || off < nearest) {
      best = i;
      nearest = off;
    }
  }
  if (best < 0) return std::nullopt;
  const int k = best + 1;
  float sum = 0, squares = 0;
  for (int j = 0; j < 5; ++j) {
    const float s = e[static_cast<size_t>(k - 1 - j)] + e[static_cast<size_t>(k + j)];
    sum += s;
    squares += s * s;
  }
  if (5 * squares - sum * sum >= kMostUnevenness) return std::nullopt;
  float mx = 0, my = 0;
  for (int j = 0; j < kRingEdges; ++j) {
    mx += kNominalEdges[static_cast<size_t>(j)];
    my += e[static_cast<size_t>(k - 5 + j)];
  }
  mx /= kRingEdges;
  my /= kRingEdges;
  float sxy = 0, sxx = 0;
  for (int j = 0; j < kRingEdges; ++j) {
    const float dx = kNominalEdges[static_cast<size_t>(j)] - mx;
    sxy += dx * (e[static_cast<size_t>(k - 5 + j)] - my);
    sxx += dx * dx;
  }
  const float slope = sxy / sxx;
  return RingFit{slope, my - slope * mx + (secondDifference ? 2.0f : 0.0f)};
}

// Along the image row or column through the candidate: one coordinate of the centre and a scale.
bool MeasureLine(IntgMaxiCodeWork& work, int32_t x, int32_t y, int32_t length, bool horizontal) {
  const ImageDescriptor& image = work.decodeContext->image;
  const int32_t unreduced = std::min(length / 2, kIntgMcLongestHalf);
  const int32_t at = horizontal ? x : y;
  const int32_t lo = horizontal ? image.xMin : image.yMin;
  const int32_t hi = horizontal ? image.xMax : image.yMax;
  const int32_t half = std::min({unreduced, at - lo, hi - at});
  if (half < 0 || 2 * half + 1 < unreduced) return false;
  std::array<int32_t, kLongestLine> samples{};
  const std::span<int32_t> line = std::span(samples).first(static_cast<size_t>(2 * half + 1));
  if (horizontal) {
    IntgReadRow(image, x - half, y, line);
  } else {
    IntgReadColumn(image, x, y - half, line);
  }
  const auto fit = FitRings(line, Sharp() || length <= kShortLine, half);
  if (!fit) return false;
  const float centre = static_cast<float>(at - half) + fit->intercept;
  if (horizontal) {
    work.geometry.centre.x = centre;
    work.geometry.h = fit->slope * kSlopeToScale;
  } else {
    work.geometry.centre.y = centre;
    work.geometry.v = fit->slope * kSlopeToScale;
  }
  return true;
}

// Along a direction through the centre: the scale of the ellipse there.
std::optional<float> MeasureAxis(const IntgMaxiCodeWork& work, float angle) {
  constexpr int kSamples = 63;
  constexpr int kMiddle = 31;
  const float s = 0.5f * (work.geometry.h + work.geometry.v);
  const float step = 0.05f * s;
  const IntgPointF d{step * std::cos(angle), step * std::sin(angle)};
  const IntgPointF start{work.geometry.centre.x - kMiddle * d.x, work.geometry.centre.y - kMiddle * d.y};
  std::array<int32_t, kSamples> samples{};
  IntgSampleLineF(work.decodeContext->image, start, d, samples);
  constexpr float kSmallScale = 12;
  const auto fit = FitRings(samples, Sharp() || s <= kSmallScale, kMiddle);
  if (!fit) return std::nullopt;
  return fit->slope * kSlopeToScale * step;
}

void SampleRay(const IntgMaxiCodeWork& work, IntgPointF from, IntgPointF step, std::span<int32_t> out, bool bilinear) {
  if (bilinear) {
    IntgSampleLineF(work.decodeContext->image, from, step, out);
  } else {
    IntgSampleLineNearestF(work.decodeContext->image, from, step, out);
  }
}

bool FindAxes(IntgMaxiCodeWork& work) {
  constexpr int kRays = 72;
  constexpr int kQuarter = kRays / 4;
  constexpr int kSamples = 8;
  IntgMaxiCodeGeometry& g = work.geometry;
  const float s = std::min(g.h, g.v);
  constexpr float kSmallScale = 8;
  const bool bilinear = Sharp() || s <= kSmallScale;
  std::array<std::array<int32_t, kSamples>, kRays> rays{};
  for (int k = 0; k < kRays; ++k) {
    const float angle = static_cast<float>(k) * 5.0f * std::numbers::pi_v<float> / 180.0f;
    const IntgPointF unit{std::cos(angle), std::sin(angle)};
    const IntgPointF from{g.centre.x + 0.2f * s * unit.x, g.centre.y + 0.2f * s * unit.y};
    SampleRay(work, from, {0.1f * s * unit.x, 0.1f * s * unit.y}, rays[static_cast<size_t>(k)], bilinear);
  }
  std::array<int, kRays> d{};
  for (int k = 0; k < kRays; ++k) {
    for (int j = 0; j < kSamples; ++j) {
      d[static_cast<size_t>(k)] += std::abs(rays[static_cast<size_t>(k)][static_cast<size_t>(j)] -
                                            rays[static_cast<size_t>((k + kQuarter) % kRays)][static_cast<size_t>(j)]);
    }
  }
  int best = 0, least = 0;
  for (int k = 0; k < kQuarter; ++k) {
    const int e = d[static_cast<size_t>(k)] + d[static_cast<size_t>(k + kQuarter)] +
                  d[static_cast<size_t>(k + 2 * kQuarter)] + d[static_cast<size_t>(k + 3 * kQuarter)];
    if (k == 0 || e < least) {
      least = e;
      best = k;
    }
  }
  g.majorAngle = static_cast<float>(best + 9) * 5.0f * std::numbers::pi_v<float> / 180.0f;
  const auto a = MeasureAxis(work, g.majorAngle);
  if (!a) return false;
  const auto b = MeasureAxis(work, g.majorAngle + std::numbers::pi_v<float> / 2);
  if (!b) return false;
  g.a = *a;
  g.b = *b;
  if (g.a < g.b) {
    std::swap(g.a, g.b);
    g.majorAngle += std::numbers::pi_v<float> / 2;
  }
  return true;
}

// The turn at which the five orientation clusters round the bull's-eye look most like themselves.
void FindRotation(IntgMaxiCodeWork& work, bool mirrored) {
  constexpr int kRays = 180;
  constexpr int kSamples = 9;
  IntgMaxiCodeGeometry& g = work.geometry;
  const float step = (mirrored ? -2.0f : 2.0f) * std::numbers::pi_v<float> / 180.0f;
  constexpr float kSmallScale = 15;
  const bool bilinear = Sharp() || g.a <= kSmallScale;
  const float ca = std::cos(g.majorAngle), sa = std::sin(g.majorAngle);
  std::array<std::array<int32_t, kSamples>, kRays> rays{};
  for (int n = 0; n < kRays; ++n) {
    const float c = std::cos(static_cast<float>(n) * step), s = std::sin(static_cast<float>(n) * step);
    const IntgPointF w{g.a * kIntgMcPitch * c * ca + g.b * kIntgMcPitch * s * sa,
                       g.a * kIntgMcPitch * c * sa - g.b * kIntgMcPitch * s * ca};
    const IntgPointF from{g.centre.x + 5.5f * w.x, g.centre.y + 5.5f * w.y};
    SampleRay(work, from, {0.25f * w.x, 0.25f * w.y}, rays[static_cast<size_t>(n)], bilinear);
  }
  const auto at = [&](int n, int j) {
    return rays[static_cast<size_t>(((n % kRays) + kRays) % kRays)][static_cast<size_t>(j)];
  };
  const auto best = [](int lo, int hi, auto term) {
    int most = term(lo);
    for (int j = lo + 1; j <= hi; ++j) most = std::max(most, term(j));
    return most;
  };
  const auto pattern = [&](int n) {
    const int p1 = best(4, 8, [&](int j) { return at(n, j) - at(n, j - 4) - at(n - 4, j - 2); });
    const int p2 = best(4, 8, [&](int j) { return at(n + 30, j) + at(n + 30, j - 4) + at(n + 26, j - 2); });
    const int p3 = best(4, 8, [&](int j) { return -(at(n + 60, j) + at(n + 60, j - 4) + at(n + 56, j - 2)); });
    const int p4 = best(0, 4, [&](int j) { return at(n + 120, j) - at(n + 120, j + 4) - at(n + 116, j + 2); });
    const int p5 = best(2, 6, [&](int j) { return at(n + 146, j) - at(n + 150, j + 2) - at(n + 150, j - 2); });
    return std::array<int, 2>{p1, p1 + p2 + p3 + p4 + p5};
  };
  int bestRay = 0, bestScore = 0;
  for (int n = 0; n < kRays; ++n) {
    const int t = pattern(n)[1] + pattern(n + 90)[0];
    if (n == 0 || t > bestScore) {
      bestScore = t;
      bestRay = n;
    }
  }
  g.rotation = static_cast<float>(bestRay) * step;
}

}  // namespace

bool IntgMaxiCodeLocate(IntgMaxiCodeWork& work, int32_t column, int32_t row, int32_t span) {
  if (!MeasureLine(work, column, row, span, true)) return false;
  if (!MeasureLine(work, column, row, span, false)) return false;
  if (!FindAxes(work)) return false;
  FindRotation(work, work.decodeContext->params->Mirrored());
  return true;
}

}  // namespace kestro
