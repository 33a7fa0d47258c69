#include "decoders/integrated/core/math/profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "decoders/integrated/core/math/arrays.h"

namespace kestro {
namespace {

using testing::ElementsAre;

TEST(IntgArrays, ExtremesReportTheirFirstIndex) {
  const std::vector<int32_t> a{1, 5, 5};
  EXPECT_EQ(IntgArrayArgMax(a.data(), 3).index, 1);
  const std::vector<int32_t> b{4, 2, 2};
  EXPECT_EQ(IntgArrayArgMin(b.data(), 3).index, 1);
  const std::vector<int32_t> plateau{3, 7, 7, 7, 2};
  EXPECT_EQ(IntgArgMaxPlateau(plateau.data(), 5).pos2, 4);  // the run 1..3 has its centre at 2
  const std::vector<int32_t> apart{7, 1, 7};
  EXPECT_EQ(IntgArgMaxPlateau(apart.data(), 3).pos2, 1);  // later equal samples count, adjacent or not
  EXPECT_EQ(IntgArgMinPlateau(apart.data(), 3).pos2, 2);
  const std::vector<int32_t> strided{9, 0, 0, 8, 0, 0, 3, 0, 0, 5};
  EXPECT_EQ(IntgArrayArgMinStrided(strided.data(), 4, 3).index, 6);  // an element offset, not a count
  EXPECT_EQ(IntgArrayMaxStrided(strided.data(), 3, 4), 9);
  const std::vector<int32_t> one{42};
  EXPECT_EQ(IntgArrayMax(one.data(), 0), 42);
  EXPECT_EQ(IntgArrayMinMax(strided.data(), 10).min, 0);
}

TEST(IntgArrays, ElementWiseOperationsWorkInPlace) {
  std::vector<int32_t> a{1, 4, 9, 16, 25, 36};
  IntgArraySub(a.data() + 1, a.data(), a.data(), 5);  // the first difference in place
  EXPECT_THAT(std::vector<int32_t>(a.begin(), a.begin() + 5), ElementsAre(3, 5, 7, 9, 11));
  std::vector<int32_t> b{10, 20, 30};
  std::vector<int32_t> shifted(3);
  IntgArrayShl6(b.data(), 3, shifted.data());
  EXPECT_THAT(shifted, ElementsAre(640, 1280, 1920));
  IntgInvertGrey(b.data(), 3);
  EXPECT_THAT(b, ElementsAre(245, 235, 225));
  IntgArrayReverse(b.data(), 3);
  EXPECT_THAT(b, ElementsAre(225, 235, 245));
  EXPECT_EQ(IntgSumSqDiff(a.data(), b.data(), 3), 222 * 222 + 230 * 230 + 238 * 238);
  IntgInvertFixed16(b.data(), 1);
  EXPECT_EQ(b[0], 65536 - 225);
  std::vector<int32_t> c{-3, 0, 5};
  IntgArrayAffine(c.data(), 3, -2, c.data(), 3);
  EXPECT_THAT(c, ElementsAre(0, -6, -16));
}

TEST(IntgProfiles, SumsAndSecondDifferences) {
  const std::vector<int32_t> in{1, 2, 3, 4, 5, 6, 7};
  std::vector<int32_t> sums(5);
  IntgRunningSum(in.data(), sums.data(), 3, 5);
  EXPECT_THAT(sums, ElementsAre(6, 9, 12, 15, 18));
  std::vector<int32_t> peaks(in);
  IntgSecondDifference(peaks.data(), peaks.data(), 5, 1, 5);  // in place
  EXPECT_THAT(std::vector<int32_t>(peaks.begin(), peaks.begin() + 5), ElementsAre(6, 9, 12, 15, 18));

  IntgProfileScratch scratch;
  ASSERT_TRUE(IntgAllocProfileScratch(scratch, 100, 1000, false));
  EXPECT_EQ(scratch.values.size(), 300u);
  ASSERT_TRUE(IntgAllocProfileScratch(scratch, 100, 1000, true));
  EXPECT_EQ(scratch.values.size(), 1000u);
  const std::vector<int32_t> spike{0, 0, 0, 9, 0, 0, 0};
  std::vector<int32_t> plain(3);
  std::vector<int32_t> smoothed(3);
  IntgSmoothedSecondDifference(scratch, spike.data(), plain.data(), 5, 2, 7, 3);
  EXPECT_THAT(plain, ElementsAre(0, 45, 0));
  IntgSmoothedSecondDifference(scratch, spike.data(), smoothed.data(), 6, 2, 7, 3);
  // Smoothed first: 0, 0, 9, 9, 9, 0, 0.
  EXPECT_THAT(smoothed, ElementsAre(6 * 9 - 0 - 9, 6 * 9 - 0 - 0, 6 * 9 - 9 - 0));
  IntgFreeProfileScratch(scratch);
  IntgFreeProfileScratch(scratch);
  EXPECT_TRUE(scratch.values.empty());
}

TEST(IntgProfiles, EnvelopesJumpToExtremesAndRelaxSlowly) {
  std::vector<int32_t> in(40, 100);
  in[20] = 200;
  std::vector<int32_t> lower(40);
  std::vector<int32_t> upper(40);
  IntgProfileEnvelopes(in.data(), 40, lower.data(), upper.data(), 2, 10);
  EXPECT_EQ(upper[20], 200);
  // A quarter of the spread per sample either way from the spike: forward and backward alike.
  EXPECT_EQ(upper[21], 175);
  EXPECT_EQ(upper[19], 175);
  EXPECT_LT(upper[30], 110);
  EXPECT_EQ(lower[0], 100);
  EXPECT_GE(lower[21], 100);
}

std::vector<int32_t> Edges(const std::vector<int32_t>& profile, int32_t base) {
  const int n = static_cast<int>(profile.size());
  std::vector<int32_t> lower(n);
  std::vector<int32_t> upper(n);
  IntgProfileEnvelopes(profile.data(), n, lower.data(), upper.data(), 8, 10);
  std::vector<int32_t> edges(n + 1);
  edges.resize(IntgProfileToEdges(edges.data(), profile.data(), n, lower.data(), upper.data(), 1, base));
  return edges;
}

TEST(IntgProfiles, EdgeListsAlternateAndClose) {
  // High, a dark bar from 4 to 7, high again: two crossings, the later sample taking a tie on the middle, the rising
  // one pending at the end and a closing entry; 2k + 2 entries for a profile that starts and ends high.
  const std::vector<int32_t> bar{200, 200, 200, 200, 30, 30, 30, 30, 200, 200, 200, 200};
  EXPECT_THAT(Edges(bar, 100), ElementsAre(100, -(4 + 100), 8 + 100, -(11 + 100)));
  // Starting at its lowest the profile records a falling edge at its very start, -1 for any base.
  const std::vector<int32_t> rising{20, 20, 20, 220, 220, 220, 20, 20};
  EXPECT_THAT(Edges(rising, 50), ElementsAre(50, -1, 3 + 50, -(6 + 50), 7 + 50));
  EXPECT_THAT(Edges({5, 9}, 10), ElementsAre(10, -10, 11));
  // Flat: nothing beats the minimum contrast of 6.
  EXPECT_EQ(Edges(std::vector<int32_t>(30, 80), 0).size(), 3u);
  EXPECT_EQ(Edges({80, 83, 80, 84, 80, 83, 80}, 0).size(), 3u);
}

TEST(IntgProfiles, SecondDifferencePeaksByTheirSigns) {
  EXPECT_EQ(IntgSecondDifferencePeak(0, 100, -100, 0), 1);
  EXPECT_EQ(IntgSecondDifferencePeak(5, 0, -3, 99), 1);  // a flat valley; the fourth sign does not count
  EXPECT_EQ(IntgSecondDifferencePeak(0, -1, 1, 0), -1);
  EXPECT_EQ(IntgSecondDifferencePeak(-2, 0, 2, -7), -1);
  EXPECT_EQ(IntgSecondDifferencePeak(0, 100, -100, 1), 0);
  EXPECT_EQ(IntgSecondDifferencePeak(0, 0, -3, 0), 0);
}

}  // namespace
}  // namespace kestro
