/*
 * Pins down rounding, range and overflow for points whose coordinates are fixed-point numbers with
 * 12 fraction bits, so 4096 is one.
 */
#include "decoders/integrated/core/math/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestro {
namespace {

TEST(IntgPoint, ConversionsRoundAsStated) {
  EXPECT_EQ(IntgPointRound({6144, -6144}), (IntgPoint{2, -1}));  // halves go up
  EXPECT_EQ(IntgPointRound({-2048, -2049}), (IntgPoint{0, -1}));
  EXPECT_EQ(IntgPointFromFloat({-0.5f, 0.99999f}), (IntgPoint{-2048, 4095}));  // toward zero
  EXPECT_EQ(IntgPointToFloat({6144, -1}), (IntgPointF{1.5f, -1.0f / 4096}));
  // The vector is scaled to length 4096 and truncated: 3 / 5 * 4096 = 2457.6. A zero vector has no
  // direction and stays zero.
  EXPECT_EQ(IntgPointNormalise({3, 4}), (IntgPoint{2457, 3276}));
  EXPECT_EQ(IntgPointNormalise({0, 0}), (IntgPoint{0, 0}));
}

TEST(IntgPoint, CheckedConversionRefusesWhatDoesNotFit) {
  EXPECT_EQ(IntgPointFromFloatChecked({524287.9f, 0}), (IntgPoint{static_cast<int32_t>(524287.9f * 4096.0f), 0}));
  EXPECT_FALSE(IntgPointFromFloatChecked({524288.0f, 0}));
  // 524288 * 4096 is 2^31, one past the largest int32_t. The lower bound is refused as well,
  // although -2^31 itself would fit.
  EXPECT_FALSE(IntgPointFromFloatChecked({0, -524288.0f}));
}

TEST(IntgPoint, ArithmeticWrapsAndShiftsBySignBeyond31) {
  EXPECT_EQ(IntgPointAxpy(3, {4096, -4096}, {0, 0}), (IntgPoint{12288, -12288}));
  // A shift beyond 31 leaves only the sign: -1 or 0.
  EXPECT_EQ(IntgPointShr(40, {-5, 5}), (IntgPoint{-1, 0}));
  EXPECT_EQ(IntgPointShr(256 + 1, {-5, 5}), (IntgPoint{-3, 2}));  // only the low eight bits count
  EXPECT_EQ(IntgPointAdd({std::numeric_limits<int32_t>::max(), 0}, {1, 0}).x, std::numeric_limits<int32_t>::min());
  // The product 2^32 keeps only its low 32 bits, which are 0.
  EXPECT_EQ(IntgPointScale(65536, {65536, 1}), (IntgPoint{0, 65536}));
}

TEST(IntgPoint, SaturatingTruncationGivesZeroForNan) {
  // A plain cast of NaN or of a value out of range is undefined in C++, so these results are fixed
  // explicitly.
  EXPECT_EQ(SaturatingTrunc(std::nan("")), 0);
  EXPECT_EQ(SaturatingTrunc(1e30), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(SaturatingTrunc(-1e30), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(SaturatingTrunc(-2.9), -2);
  EXPECT_EQ(IntgPointFromFloat({std::nanf(""), 1e20f}), (IntgPoint{0, std::numeric_limits<int32_t>::max()}));
}

}  // namespace
}  // namespace kestro
