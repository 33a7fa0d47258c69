#include "decoders/symbology/reed_solomon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestro {
namespace {

// The share of random words that a decode to so many errors and erasures accepts, against the counts worked by hand.
TEST(RsMisdecodeChance, IsTheDecodingSpheresShareOfTheWords) {
  // 18 x 18 Data Matrix, 13 of its 14 check words spent on erasures: one word in 256.
  EXPECT_DOUBLE_EQ(RsMisdecodeChance(256, 32, 14, 13, 0), 1.0 / 256);
  // Aztec's compact mode message, two errors: 1 + 7 x 15 + 21 x 225 of 16^5 words.
  EXPECT_NEAR(RsMisdecodeChance(16, 7, 5, 0, 2), (1 + 7 * 15 + 21 * 225) / std::pow(16, 5), 1e-12);
  // A clean block of a large field is almost never a random word, however long.
  EXPECT_LT(RsMisdecodeChance(4096, 1400, 700, 0, 0), 1e-300);
  // The largest Aztec symbol corrected to half its check words still stands far below any limit.
  EXPECT_LT(RsMisdecodeChance(4096, 1437, 700, 0, 350), 1e-100);
  EXPECT_EQ(RsMisdecodeChance(256, 10, 4, 2, 9), 1);  // more errors than words left
}

}  // namespace
}  // namespace kestro
