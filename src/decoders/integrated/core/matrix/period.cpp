#include "decoders/integrated/core/matrix/period.h"

#include <algorithm>
#include <array>
#include <utility>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"

namespace kestro {

namespace {

constexpr int kGrid = kIntgPeriodGrid;
constexpr int kBins = kGrid - 2;   // differences two samples apart
constexpr int kStrip = 12;         // rows summed into one profile
constexpr int kBorder = 4;         // the grid starts this many steps before the origin
constexpr int kPeriodOffset = 12;  // period index k is (k + 12) / 4 samples

using Grid = std::array<std::array<int32_t, kGrid>, kGrid>;
using Penalties = std::array<int32_t, kIntgPeriodCount>;

// W[d][k]: the squared distance of d from the nearest multiple of period P(k) = 3 + k / 4, times 1000 / P.
constexpr std::array<Penalties, kGrid> MakeWeights() {
  std::array<Penalties, kGrid> w{};
  for (int d = 0; d < kGrid; ++d) {
    for (int k = 0; k < kIntgPeriodCount; ++k) {
      const double period = 3.0 + 0.25 * k;
      // The nearest multiple, halves up: d / P = 4 d / (12 + k) rounded, in integers.
      const int nearest = (8 * d + (12 + k)) / (2 * (12 + k));
      const double e = nearest * period - d;
      w[d][k] = static_cast<int32_t>(e * e * 1000.0 / period);
    }
  }
  return w;
}
constexpr std::array<Penalties, kGrid> kWeights = MakeWeights();
static_assert(kWeights[2][4] == 1000 && kWeights[1][4] == 250 && kWeights[4][4] == 0);

constexpr int kStrips = kGrid / kStrip;
static_assert(kStrips * kStrip == kGrid);

// Per strip of rows, the edge strength of each column, falling grey first, then rising.
using StripProfiles = std::array<std::array<std::array<int32_t, kBins>, 2>, kStrips>;

// The edges are the differences two samples apart along each row. An edge counts where two neighbouring rows see it
// with the same sign; its strength is their product, summed over the strip of the upper row into the profile of its
// polarity. The last row has no row below it and adds nothing.
// The loop is written without branches: which way an edge goes is the data itself, and a branch on it would
// be mispredicted half the time.
void EdgeProfiles(const Grid& g, StripProfiles& profiles) {
  for (auto& strip : profiles) {
    for (auto& profile : strip) profile.fill(0);
  }
  std::array<int32_t, kBins> upper{};  // the differences of row r
  for (int c = 0; c < kBins; ++c) upper[c] = g[0][c] - g[0][c + 2];
  for (int r = 0; r + 1 < kGrid; ++r) {
    auto& falling = profiles[static_cast<size_t>(r / kStrip)][0];
    auto& rising = profiles[static_cast<size_t>(r / kStrip)][1];
    for (int c = 0; c < kBins; ++c) {
      const int32_t a = upper[c];
      const int32_t b = g[r + 1][c] - g[r + 1][c + 2];
      const int32_t q = a * b;  // grey differences: at most 255 squared
      const int32_t kept = q > 0 ? q : 0;
      falling[c] += a > 0 ? kept : 0;
      rising[c] += a < 0 ? kept : 0;  // q > 0 needs a nonzero
      upper[c] = b;
    }
  }
}

int FindPeaks(const std::array<int32_t, kBins>& profile, std::array<int, kBins>& peaks, int32_t threshold) {
  int count = 0;
  for (int i = 1; i < kBins - 1; ++i) {
    if (profile[i] >= threshold && profile[i] >= profile[i - 1] && profile[i] > profile[i + 1]) peaks[count++] = i;
  }
  return count;
}

void AddPairPenalties(const std::array<int, kBins>& peaks, int count, Penalties& acc) {
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const Penalties& w = kWeights[peaks[j] - peaks[i]];
      for (int k = 0; k < kIntgPeriodCount; ++k) acc[k] += w[k];
    }
  }
}

// The period index whose multiples fit the distances between edge peaks best, or -1 when there are none or a
// longer period fits as well.
int EstimateAxis(int32_t level, const StripProfiles& profiles, const IntgPeriodOptions& options) {
  constexpr int32_t kPeakThreshold = 4000;
  constexpr int32_t kLowContrastPeakThreshold = 2000;
  constexpr int32_t kLowLevel = 64;
  const int32_t threshold = options.lowContrast && level <= kLowLevel ? kLowContrastPeakThreshold : kPeakThreshold;
  Penalties acc{};
  std::array<int, kBins> peaks;
  for (const auto& strip : profiles) {
    for (const auto& profile : strip) AddPairPenalties(peaks, FindPeaks(profile, peaks, threshold), acc);
  }
  const IntgExtreme best = IntgArrayArgMin(acc.data(), kIntgPeriodCount);
  if (best.value != 0) return best.index;
  const bool ambiguous = std::any_of(acc.begin() + best.index + 1, acc.end(), [](int32_t v) { return v == 0; });
  return ambiguous ? -1 : best.index;
}

void Transpose(Grid& g) {
  for (int r = 0; r < kGrid; ++r) {
    for (int c = r + 1; c < kGrid; ++c) std::swap(g[r][c], g[c][r]);
  }
}

IntgPoint ModuleVector(int scale, int period, IntgPoint axis) {
  return IntgPointShr(4, IntgPointScale(scale * (period + kPeriodOffset), axis));
}

bool PitchesAgree(int scale, int p1, int p2, bool wideRatio) {
  const int64_t a = int64_t{scale} * (p1 + kPeriodOffset);
  const int64_t b = int64_t{scale} * (p2 + kPeriodOffset);
  if (wideRatio) return !(2 * b < a || 2 * a < b);
  return !(3 * b < 2 * a || 3 * a < 2 * b);
}

// Halfway between the darkest and lightest of the first twelve samples of every eighth row.
int32_t MidGrey(const Grid& g) {
  constexpr int kRowStep = 8;
  constexpr int kLastRow = 40;
  constexpr int kSamples = 12;
  int32_t least = g[0][0];
  int32_t most = g[0][0];
  for (int r = 0; r <= kLastRow; r += kRowStep) {
    least = std::min(least, IntgArrayMin(g[r].data(), kSamples));
    most = std::max(most, IntgArrayMax(g[r].data(), kSamples));
  }
  return (least + most) >> 1;
}

}  // namespace

IntgModulePeriod IntgEstimateModulePeriod(const ImageDescriptor& image, const IntgPeriodAxes& axes, int scale,
                                          const IntgPeriodOptions& options) {
  const IntgPoint su = IntgPointShr(3, IntgPointScale(scale, axes.axisU));
  const IntgPoint sv = IntgPointShr(3, IntgPointScale(scale, axes.axisV));
  const IntgPoint start = IntgPointSub(axes.origin, IntgPointScale(kBorder, IntgPointAdd(su, sv)));
  Grid g;
  for (int r = 0; r < kGrid; ++r) IntgSampleLine(image, IntgPointAxpy(r, su, start), sv, g[r]);

  IntgModulePeriod result;
  StripProfiles profiles;
  EdgeProfiles(g, profiles);
  const int p1 = EstimateAxis(axes.level, profiles, options);
  if (p1 < 0) return result;
  result.moduleV = ModuleVector(scale, p1, axes.axisV);

  Transpose(g);
  EdgeProfiles(g, profiles);
  const int p2 = EstimateAxis(axes.level, profiles, options);
  if (p2 < 0) return result;
  result.moduleU = ModuleVector(scale, p2, axes.axisU);

  if (!PitchesAgree(scale, p1, p2, options.wideRatio)) return result;
  result.threshold = MidGrey(g);
  return result;
}

}  // namespace kestro
