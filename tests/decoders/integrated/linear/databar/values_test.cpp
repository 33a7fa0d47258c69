// The arithmetic that the DataBar decoders share, the item numbers of Omnidirectional and Limited, and the checks of
// the Omnidirectional finder pair and the Expanded value list.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/linear/databar/expanded.h"
#include "decoders/integrated/linear/databar/omni.h"
#include "decoders/integrated/linear/databar/values.h"
#include "decoders/integrated/linear/gs1/bit_field.h"
#include "decoders/integrated/linear/gs1/gtin.h"
#include "expanded_symbols.h"

namespace kestro {
namespace {

TEST(DataBarValues, CombinationsLookUpHalfRowsWithTheShiftByOne) {
  EXPECT_EQ(IntgCombinations(18, 9), 24310);
  EXPECT_EQ(IntgCombinations(18, 10), 24310);  // the mirror entry
  EXPECT_EQ(IntgCombinations(19, 1), 0);
  EXPECT_EQ(IntgCombinations(5, 0), 0);
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(IntgCombinations(n, 1), 1);
  EXPECT_EQ(IntgCombinations(7, 3), 15);  // C(6, 2)
}

TEST(DataBarValues, WidthsToValueNumbersTheWidthSetsInOrder) {
  const auto value = [](std::vector<int32_t> widths, int maxWidth, bool noNarrow) {
    return IntgWidthsToValue(widths, maxWidth, noNarrow);
  };
  EXPECT_EQ(value({1, 1, 1, 1, 1, 3}, 3, true), 0U);
  EXPECT_EQ(value({1, 1, 1, 1, 2, 2}, 3, true), 1U);
  EXPECT_EQ(value({3, 1, 1, 1, 1, 1}, 3, true), 20U);
  // Every set of four widths comes back from its value.
  for (uint32_t v = 0; v < 87; ++v) {
    const auto widths = IntgRssWidths(static_cast<int32_t>(v), 12, 7, false);
    EXPECT_EQ(IntgWidthsToValue(widths, 7, false), v);
  }
}

TEST(DataBarValues, BitFieldsAreBoundedBigEndianStrings) {
  std::array<uint16_t, kIntgBitFieldCapacity / 16> words{};
  IntgPutBitField(words, 1600, 16, 0xBEEF);
  EXPECT_EQ(IntgGetBitField(words, 1600, 16), 0xBEEF);
  IntgPutBitField(words, 1601, 16, 0x1234);  // past the last start: nothing
  IntgPutBitField(words, 0, 17, 0x1FFFF);    // wider than 16 bits: nothing
  EXPECT_EQ(IntgGetBitField(words, 1600, 16), 0xBEEF);
  EXPECT_EQ(words[0], 0);
  IntgPutBitField(words, 3, 5, 0b10110);
  EXPECT_EQ(words[0], 0b0001011000000000);
  EXPECT_EQ(IntgGetBitField(words, 2, 17), 0b1011000000000000);  // the last 16 of 01011000...
  EXPECT_EQ(IntgGetBitField(words, 3, 0), 0);
}

TEST(DataBarValues, GtinCheckDigit) {
  EXPECT_EQ(IntgGtinCheckDigit(AsBytes(std::string_view("0950110153000"))), '3');
  EXPECT_EQ(IntgGtinCheckDigit(AsBytes(std::string_view("0000000000000"))), '0');
}

TEST(DataBarValues, TrackerLineOutsideLooksAtRowsOnlyWhereTheImageChecksThem) {
  IntgDecodeContext ctx;
  ctx.image.xMax = 639;
  ctx.image.yMax = 479;
  IntgScanTracker t;
  t.ctx = &ctx;
  t.line = {{10, -5}, {100, 20}};
  ctx.image.checkRows = true;
  EXPECT_TRUE(IntgTrackerLineOutside(t));
  ctx.image.checkRows = false;
  EXPECT_FALSE(IntgTrackerLineOutside(t));
  t.line = {{10, 5}, {639, 20}};  // ending on the last column
  EXPECT_TRUE(IntgTrackerLineOutside(t));
}

TEST(DataBarValues, ItemNumbersAndTheirLinkage) {
  // Omnidirectional: from 10^13 on the symbol is linked; from 2 x 10^13 no symbol holds the value.
  const auto omni = IntgDataBarOmniItem(0, 0, 0, 0);
  ASSERT_TRUE(omni);
  EXPECT_EQ(omni->number, 0U);
  EXPECT_FALSE(omni->linked);
  const int64_t pairs = 10000000000000 / 4537077;  // the left pair value that reaches 10^13 with a right one
  const auto linked =
      IntgDataBarOmniItem(static_cast<int32_t>(pairs / 1597), static_cast<int32_t>(pairs % 1597), 1, 2000);
  ASSERT_TRUE(linked);
  EXPECT_TRUE(linked->linked);
  EXPECT_EQ(linked->number, static_cast<uint64_t>(pairs * 4537077 + 1597 * 2000 + 1) - 10000000000000);
  EXPECT_FALSE(IntgDataBarOmniItem(2840, 1596, 1596, 2840).has_value());  // beyond 2 x 10^13

  // Limited: below 2 x 10^12 as it stands; from 2 015 133 531 096 linked; between, and from 4 015 133 531 096, no
  // symbol.
  const auto plain = IntgDataBarLimitedItem(0, 0);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->number, 0U);
  const auto at = [](uint64_t value) {
    return IntgDataBarLimitedItem(static_cast<int32_t>(value / 2013571), static_cast<int32_t>(value % 2013571));
  };
  EXPECT_FALSE(at(2000000000000).has_value());
  EXPECT_FALSE(at(2015133531095).has_value());
  const auto first = at(2015133531096);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->linked);
  EXPECT_EQ(first->number, 0U);
  EXPECT_FALSE(at(4015133531096).has_value());
}

TEST(DataBarOmni, ChecksumResiduesSkipTheUnusedFinderPairs) {
  struct Case {
    int32_t residue;
    int32_t left, right;
  };
  for (const Case& c : {Case{7, 0, 7}, Case{8, 1, 0}, Case{70, 7, 8}, Case{71, 8, 1}}) {
    IntgDataBarOmniState s;
    s.votedChecksum[kIntgOmniOuterLeft] = c.residue + 79;
    s.voted[kIntgOmniLeftFinder] = c.left;
    s.voted[kIntgOmniRightFinder] = c.right;
    EXPECT_TRUE(IntgDataBarOmniChecksumOk(s)) << c.residue;
    s.voted[kIntgOmniRightFinder] = (c.right + 1) % 9;
    EXPECT_FALSE(IntgDataBarOmniChecksumOk(s)) << c.residue;
  }
}

// The value list of the encoder's symbol as the column vote leaves it: check character, A1, and so on.
IntgDataBarExpandedState RunOf(const std::vector<int32_t>& characters) {
  constexpr std::array<std::array<int, 11>, 12> kFinders{{{},
                                                          {},
                                                          {0, 6},
                                                          {0, 7, 1},
                                                          {0, 8, 1, 9},
                                                          {0, 10, 1, 9, 2},
                                                          {0, 10, 1, 9, 3, 11},
                                                          {0, 10, 1, 9, 4, 11, 5},
                                                          {0, 6, 1, 7, 2, 8, 3, 9}}};
  IntgDataBarExpandedState s;
  s.values.fill(kIntgExpandedUndecided);
  const int pairs = static_cast<int>(characters.size() + 1) / 2;
  int col = 10;
  s.run.first = col;
  for (size_t i = 0; i < characters.size(); ++i) {
    s.values[static_cast<size_t>(col++)] = characters[i];
    if (i % 2 == 0) s.values[static_cast<size_t>(col++)] = kIntgExpandedFinder + kFinders[pairs][i / 2];
  }
  s.run.last = col - 1;
  return s;
}

TEST(DataBarExpanded, ChecksAFinderSequenceAndTheChecksum) {
  for (const char* data : {"[01]98898765432106[3202]012345[15]991231", "[01]09501101530003", "[10]ABC"}) {
    const std::vector<int32_t> characters = testing_databar::ExpandedCharacters(data);
    IntgDataBarExpandedState s = RunOf(characters);
    EXPECT_TRUE(IntgDataBarExpandedRunOk(s, false)) << data;
    EXPECT_TRUE(IntgDataBarExpandedChecksumOk(s)) << data;
    EXPECT_EQ(s.run.symbolCharacters, static_cast<int>(characters.size())) << data;

    IntgDataBarExpandedState wrong = RunOf(characters);
    wrong.values[static_cast<size_t>(wrong.run.last)] ^= 1;
    EXPECT_FALSE(IntgDataBarExpandedChecksumOk(wrong)) << data;
  }
  // A check character that announces more than 22 symbol characters.
  IntgDataBarExpandedState big = RunOf({211 * 19, 1, 2, 3, 4, 5});
  EXPECT_FALSE(IntgDataBarExpandedChecksumOk(big));
  // A run that begins with a finder.
  IntgDataBarExpandedState shifted = RunOf(testing_databar::ExpandedCharacters("[01]09501101530003"));
  ++shifted.run.first;
  EXPECT_FALSE(IntgDataBarExpandedRunOk(shifted, false));
}

// A symbol that the frame cuts is marked only when its decided finders are those of the size its check character
// gives: a finder out of the sequence is a misread.
TEST(DataBarExpanded, ACutSymbolsDecidedFindersFollowTheSequenceOfItsSize) {
  const std::vector<int32_t> characters =
      testing_databar::ExpandedCharacters("[01]98898765432106[3202]012345[15]991231");
  IntgDataBarExpandedState s = RunOf(characters);
  const int a1 = s.run.first + 1;
  // The frame ends after the third finder.
  s.run.last = a1 + 6;
  for (int col = s.run.last + 1; col < kIntgExpandedColumns; ++col) s.values[static_cast<size_t>(col)] = -1;
  EXPECT_FALSE(IntgDataBarExpandedChecksumOk(s));
  ASSERT_GT(s.run.pairs, 3);  // the check character gave the size
  EXPECT_TRUE(IntgDataBarExpandedFindersFollowSequence(s));
  s.values[static_cast<size_t>(a1 + 3)] += 1;
  EXPECT_FALSE(IntgDataBarExpandedFindersFollowSequence(s));
}

}  // namespace
}  // namespace kestro
