/*
 * Checks the integer transforms on signals with known spectra: sines, an impulse and a round trip.
 * Data is transformed in place as interleaved pairs of words, and the size argument is the base-2
 * logarithm of the number of pairs.
 */
#include "decoders/integrated/core/math/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kestro {
namespace {

int64_t Power(const std::vector<int32_t>& pairs, int k) {
  // Widened before multiplying, since the square of a word above 46340 overflows 32 bits.
  return int64_t{pairs[2 * k]} * pairs[2 * k] + int64_t{pairs[2 * k + 1]} * pairs[2 * k + 1];
}

class RealSine : public testing::TestWithParam<int> {};

TEST_P(RealSine, PeaksInItsBin) {
  const int bin = GetParam();
  constexpr int kSamples = 64;
  std::vector<int32_t> pairs(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    pairs[i] = static_cast<int32_t>(std::lround(120 + 100 * std::sin(2 * std::numbers::pi * bin * i / kSamples + 0.3)));
  }
  // 64 real samples are packed as 32 pairs, hence 5.
  IntgRealFft(pairs, 5, IntgFftDirection::Forward);
  EXPECT_NEAR(pairs[0], 120 * kSamples, kSamples);  // the mean, in the first word
  int best = 1;
  // Starts at 1, because the mean of 120 * 64 = 7680 would beat the sine's 3200.
  for (int k = 1; k < kSamples / 2; ++k) {
    if (Power(pairs, k) > Power(pairs, best)) best = k;
  }
  EXPECT_EQ(best, bin);
  const double amplitude = std::sqrt(static_cast<double>(Power(pairs, bin)));
  EXPECT_NEAR(amplitude, 100 * kSamples / 2, 100);
  for (int k = 1; k < kSamples / 2; ++k) {
    if (k != bin) {
      EXPECT_LT(Power(pairs, k), Power(pairs, bin) / 100) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(IntgFft, RealSine, testing::Values(1, 8, 11, 19, 31));

TEST(IntgFft, InverseUndoesForwardUpToTheSize) {
  constexpr int kLog2 = 4;
  constexpr int kPairs = 1 << kLog2;
  std::vector<int32_t> samples(2 * kPairs);
  for (int i = 0; i < 2 * kPairs; ++i) samples[i] = (i * 37) % 101 - 50;
  std::vector<int32_t> pairs = samples;
  IntgRealFft(pairs, kLog2, IntgFftDirection::Forward);
  IntgRealFft(pairs, kLog2, IntgFftDirection::Inverse);
  // Each stage truncates; the error stays within a couple of units of the input.
  for (int i = 0; i < 2 * kPairs; ++i) EXPECT_NEAR(pairs[i], samples[i] * kPairs, 2 * kPairs) << i;
}

TEST(IntgFft, ComplexImpulseIsFlat) {
  std::vector<int32_t> pairs(2 * 512, 0);
  pairs[0] = 1000;
  IntgComplexFft(pairs, 9, IntgFftDirection::Forward);
  for (int k = 0; k < 512; ++k) {
    EXPECT_EQ(pairs[2 * k], 1000);
    EXPECT_EQ(pairs[2 * k + 1], 0);
  }
}

}  // namespace
}  // namespace kestro
