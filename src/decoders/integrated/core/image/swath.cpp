#include "decoders/integrated/core/image/swath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

namespace {

constexpr int kWideLine = 5;              // a width above this adds a second line beside the first
constexpr float kSideDistanceSq = 6.25f;  // that line lies 2.5 pixels to the side

using Accumulator = std::array<int32_t, kIntgMaxSwathSamples>;

void SampleOne(const ImageDescriptor& image, bool bicubic, IntgPointF start, IntgPointF step, std::span<int32_t> out) {
  if (bicubic) {
    IntgSampleLineBicubicF(image, start, step, out);
  } else {
    IntgSampleLineF(image, start, step, out);
  }
}

void AddOne(const ImageDescriptor& image, bool bicubic, IntgPointF start, IntgPointF step, std::span<int32_t> sum) {
  if (bicubic) {
    IntgAddSampleLineBicubicF(image, start, step, sum);
  } else {
    IntgAddSampleLineF(image, start, step, sum);
  }
}

}  // namespace

void IntgAddParallelProfile(const ImageDescriptor& image, int width, bool bicubic, IntgPointF start, IntgPointF step,
                            std::span<int32_t> out) {
  out = out.first(std::min<size_t>(out.size(), kIntgMaxSwathSamples));
  SampleOne(image, bicubic, start, step, out);
  if (width <= kWideLine) return;
  const float lengthSq = step.x * step.x + step.y * step.y;
  if (lengthSq > 0) {
    const float k = std::sqrt(kSideDistanceSq / lengthSq);
    AddOne(image, bicubic, {start.x + step.y * k, start.y - step.x * k}, step, out);
  } else {
    for (int32_t& v : out) v = WrapAdd(v, v);  // no direction to go aside in: the same line twice
  }
}

namespace {

constexpr float kUpsampleBelow = 0.3f;  // steps shorter than this many pixels are sampled at half pixels
constexpr int kMeanBits = 19;           // the mean of the lines is taken in 2^-19
constexpr int kFineBits = 8;            // grey x 256
constexpr int kPositionBits = 18;       // resampling positions in 14.18
constexpr int kFilterBits = 14;

struct Density {
  int count;   // accumulator samples
  float unit;  // output step in accumulator samples
  bool upsampled;
  bool resampled;
};

Density ChooseDensity(int n, float length) {
  const int k = SaturatingTrunc(static_cast<double>(static_cast<float>(n) * length)) + 1;
  if (length < kUpsampleBelow && 2 * int64_t{k} < n) return {2 * k, 2 * length, true, true};
  if (k >= n) return {n, 1.0f, false, false};
  return {k, length, false, true};
}

// Weights s, 16, s over neighbours d apart, normalised by their sum: s < 0 sharpens, s > 0 smooths. The side weight
// grows with the step: short steps of a blurred profile are sharpened, long ones smoothed.
void Sharpen(std::span<int32_t> a, float length, int d) {
  constexpr int kMinWeight = -4;
  constexpr int kMaxWeight = 8;
  constexpr int kCentreWeight = 16;
  constexpr float kNeutralStep = 0.446f;  // pixels
  constexpr float kWeightPerPixel = 46.4f;
  constexpr float kWeightAtNeutral = -4.0f;
  // One rounding, as a fused multiply-add: the weight is compared in whole steps.
  const float weight = std::fma(length - kNeutralStep, kWeightPerPixel, kWeightAtNeutral);
  const int s = std::clamp<int32_t>(SaturatingTrunc(weight), kMinWeight, kMaxWeight);
  // 2^14 over the weights' sum, rounded.
  const int64_t sum = 2 * s + kCentreWeight;
  const int64_t c = ((1 << kFilterBits) + sum / 2) / sum;
  const int k = static_cast<int>(a.size());
  Accumulator original;
  std::copy(a.begin(), a.end(), original.begin());
  for (int i = d; i < k - d; ++i) {
    const int64_t sides = int64_t{s} * (original[i - d] + original[i + d]);
    a[i] = static_cast<int32_t>((c * (sides + kCentreWeight * int64_t{original[i]})) >> kFilterBits);
  }
}

// From k accumulator samples onto n output samples st / 2^18 apart: linear at the ends, cubic between.
void Resample(std::span<const int32_t> a, float unit, int64_t g, int w, int e, std::span<int32_t> out) {
  const int n = static_cast<int>(out.size());
  const int k = static_cast<int>(a.size());
  const int64_t st = SaturatingTrunc(static_cast<double>(unit) * (1 << kPositionBits));
  const auto at = [&](int64_t j) { return int64_t{a[std::clamp<int64_t>(j, 0, k - 1)]}; };
  const auto limit = [&](int64_t end) { return static_cast<int>(std::clamp<int64_t>(end, 0, n)); };
  const int linearEnd = st <= 0 ? n : limit((int64_t{1} << kPositionBits) / st + 1);
  const int cubicEnd =
      st > 0 && k > 1 ? limit(std::max<int64_t>(linearEnd, (int64_t{k - 2} << kPositionBits) / st + 1)) : linearEnd;
  const int tailEnd = st > 0 ? limit(std::max<int64_t>(cubicEnd, (int64_t{k - 1} << kPositionBits) / st + 1)) : n;
  const auto position = [&](int i) {
    const int64_t t = i * st;
    return std::pair{t >> kPositionBits, (t >> 2) & 65535};
  };
  const auto linear = [&](int i) {
    const auto [j, f] = position(i);
    return (g * ((at(j) * (65536 - f) + at(j + 1) * f) >> (16 - w))) >> (kMeanBits - e);
  };
  // Inside the cubic stretch 1 <= j <= k - 2: only the fourth tap can fall past the end.
  const auto cubic = [&](int i) {
    const auto [j, f] = position(i);
    const int64_t pa = a[static_cast<size_t>(j - 1)];
    const int64_t pb = a[static_cast<size_t>(j)];
    const int64_t pc = a[static_cast<size_t>(j + 1)];
    const int64_t pd = at(j + 2);
    const int64_t third = (f * (3 * pb - pa - 3 * pc + pd)) >> 16;
    const int64_t v = 2 * pb + ((f * ((pc - pa) + ((f * ((2 * pa - 5 * pb + 4 * pc - pd) + third)) >> 16))) >> 16);
    return (g * (v >> (1 - w))) >> (kMeanBits - e);
  };
  // The stretches follow one another: linearEnd <= cubicEnd <= tailEnd <= n.
  int i = 0;
  for (; i < linearEnd; ++i) out[i] = static_cast<int32_t>(linear(i));
  for (; i < cubicEnd; ++i) out[i] = static_cast<int32_t>(cubic(i));
  for (; i < tailEnd; ++i) out[i] = static_cast<int32_t>(linear(i));
  for (; i < n; ++i) out[i] = static_cast<int32_t>((at(position(i).first) * g) >> (kMeanBits - w - e));
}

}  // namespace

void IntgSampleSwathF(const ImageDescriptor& image, const IntgSwath& swath, std::span<int32_t> out) {
  out = out.first(std::min<size_t>(out.size(), kIntgMaxSwathSamples));
  const int n = static_cast<int>(out.size());
  if (n == 0) return;
  const int w = swath.width > kWideLine ? 1 : 0;
  const int e = swath.fine ? kFineBits : 0;
  const float length = std::sqrt(swath.step.x * swath.step.x + swath.step.y * swath.step.y);
  const Density density = ChooseDensity(n, length);
  IntgPointF step = swath.step;
  if (density.resampled && density.unit > 0) step = {step.x / density.unit, step.y / density.unit};

  Accumulator sum;
  const std::span<int32_t> a = std::span(sum).first(density.count);
  IntgSampleLineF(image, swath.start, step, a);
  // Without a direction across, the side lines fall on the centre line, which keeps the mean.
  const float across = std::sqrt(swath.across.x * swath.across.x + swath.across.y * swath.across.y);
  const IntgPointF side = across > 0 ? IntgPointF{swath.across.x / across, swath.across.y / across} : IntgPointF{};
  for (int j = 1; j <= swath.pairs; ++j) {
    for (const int sign : {1, -1}) {
      const float k = static_cast<float>(sign * j);
      IntgAddSampleLineF(image, {swath.start.x + k * side.x, swath.start.y + k * side.y}, step, a);
    }
  }
  if (swath.sharpen) Sharpen(a, length, density.upsampled ? 2 : 1);

  const int64_t g = (swath.pairs + (int64_t{1} << kMeanBits)) / (2 * swath.pairs + 1);
  if (!density.resampled) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<int32_t>((a[i] * g) >> (kMeanBits - w - e));
    return;
  }
  Resample(a, density.unit, g, w, e, out);
}

}  // namespace kestro
