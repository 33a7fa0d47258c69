// Matrix 2 of 5 through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/linear/matrix25/matrix25.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kX2Code = 0;  // X'2' has no code of its own; its sub-code tells it apart

class Matrix25 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Matrix25Enable, 1);
  }
};

TEST_F(Matrix25, ReadsAtAnyTurn) {
  const Artwork artwork = Encode({.symbology = BARCODE_C25MATRIX, .data = "1234567890", .height = 20});
  ExpectEverywhere(artwork, kEveryTurn, kX2Code, '2', "1234567890");
}

TEST_F(Matrix25, VerifiesAndRemovesTheCheckDigitAsTheOptionSays) {
  struct Case {
    int32_t option;
    int32_t modifier;
    std::string text;
  };
  // The encoder appends 5, the modulo 10 check digit of 1234567890.
  const Case cases[] = {{1, '3', "12345678905"}, {2, '4', "1234567890"}};
  const Artwork artwork = Encode({.symbology = BARCODE_C25MATRIX, .data = "1234567890", .option2 = 1, .height = 20});
  for (const Case& c : cases) {
    Set(Id::Matrix25Check, c.option);
    ExpectEverywhere(artwork, {{2.5, 0}, {2.5, 180}}, kX2Code, c.modifier, c.text);
  }
}

TEST_F(Matrix25, DropsASymbolWhoseCheckDigitFails) {
  Set(Id::Matrix25Check, 1);
  Image frame = Photograph(Encode({.symbology = BARCODE_C25MATRIX, .data = "1234567891", .height = 20}));
  EXPECT_TRUE(Decode(frame).empty());
}

TEST_F(Matrix25, ReadsOneAndTwoDigitsOnlyWhenAllowed) {
  for (const std::string data : {"7", "42"}) {
    Image frame = Photograph(Encode({.symbology = BARCODE_C25MATRIX, .data = data, .height = 20}));
    EXPECT_TRUE(Decode(frame).empty()) << data;
  }
  Set(Id::Matrix25ShortLengths, 3);
  for (const std::string data : {"7", "42"}) {
    ExpectEverywhere(Encode({.symbology = BARCODE_C25MATRIX, .data = data, .height = 20}), {{3, 0}, {3, 180}}, kX2Code,
                     '2', data);
  }
}

// A character drawn straight into the tracker's edges: narrow 4 samples, wide 10, between two given elements.
class Matrix25Character : public testing::Test {
 protected:
  static constexpr int32_t kNarrow = 4;
  static constexpr int32_t kWide = 10;

  int Read(unsigned pattern, int32_t before, int32_t after, int column) {
    static IntgX2State state;
    state.initialColumn = kIntgX2FirstColumn;
    std::vector<int32_t> widths{before};
    for (int i = 0; i < 5; ++i) widths.push_back(((pattern >> (4 - i)) & 1) != 0 ? kWide : kNarrow);
    widths.push_back(after);
    edges_.assign(1, 0);
    for (const int32_t w : widths) edges_.push_back(edges_.back() + 64 * w);
    IntgScanTracker& t = state.tracker;
    t.user = &state;
    t.edges = edges_;
    t.edgeCount = static_cast<int>(edges_.size());
    t.firstEdge = 1;
    t.lattice.curCol = column;
    return IntgX2ReadCharacter(t);
  }

  std::vector<int32_t> edges_;
};

TEST_F(Matrix25Character, ReadsEveryDigitBetweenNarrowSpaces) {
  for (int digit = 0; digit < 10; ++digit) {
    EXPECT_EQ(Read(two_of_five::kPatterns[static_cast<size_t>(digit)], kNarrow, kNarrow, 5), digit);
  }
}

TEST_F(Matrix25Character, NeedsNarrowNeighboursExceptOnTheOuterSide) {
  constexpr unsigned kStartStop = 0b10000;
  constexpr int kDataColumn = 5;
  const unsigned seven = two_of_five::kPatterns[7];
  EXPECT_EQ(Read(seven, kWide, kNarrow, kDataColumn), -1);  // ten samples is wide
  EXPECT_EQ(Read(seven, kNarrow, kWide, kDataColumn), -1);
  EXPECT_EQ(Read(seven, kWide - 1, kNarrow, kDataColumn), 7);
  // The start character in the first column has its quiet zone before it, the symbol after it.
  EXPECT_EQ(Read(kStartStop, 40, kNarrow, kIntgX2FirstColumn), kIntgX2StartStop);
  EXPECT_EQ(Read(kStartStop, kNarrow, 40, kIntgX2FirstColumn), -1);
  EXPECT_EQ(Read(kStartStop, 40, 40, kDataColumn), kIntgX2StartStop);  // the far end: either side may be open
}

TEST(Matrix25RowEnds, TheEndColumnMustLeadTheColumnsBeforeIt) {
  constexpr int kNone = kIntgX2NoEnd;
  // Five rows end in column 12 and four in column 14: the leader comes first and stands.
  std::vector<int> ends{12, 12, 14, 12, 14, 12, 14, kNone, 12, 14};
  ASSERT_TRUE(IntgX2VoteRowEnds(ends, 3, 2));
  EXPECT_EQ(ends, (std::vector<int>{12, 12, kNone, 12, kNone, 12, kNone, kNone, 12, kNone}));
  // The same split with the leader second: it leads column 12 by one row only.
  ends = {12, 14, 14, 12, 14, 12, 14, kNone, 12, 14};
  EXPECT_FALSE(IntgX2VoteRowEnds(ends, 3, 2));
  EXPECT_EQ(ends[0], 12);
  ends = {20, 20, kNone};  // too few rows
  EXPECT_FALSE(IntgX2VoteRowEnds(ends, 3, 2));
}

TEST(Matrix25QuietZone, NeedsLightOverFiveEighthsMoreThanTheSpan) {
  const auto measure = [](uint32_t before, uint32_t after, uint32_t span) { return before << 20 | after << 10 | span; };
  EXPECT_FALSE(IntgX2QuietOk(true, measure(13, 0, 8)));  // exactly 1.625 times the span
  EXPECT_TRUE(IntgX2QuietOk(true, measure(14, 0, 8)));
  EXPECT_FALSE(IntgX2QuietOk(false, measure(14, 13, 8)));
  EXPECT_TRUE(IntgX2QuietOk(false, measure(0, 14, 8)));
}

}  // namespace
}  // namespace kestro
