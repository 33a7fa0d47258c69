// COOP 2 of 5 (X'5') and China Post 2 of 5 (X'9') through the engine's instance interface. The encoder makes China
// Post symbols (its "Data Logic 2 of 5", wide elements 3 modules); it has no COOP 2 of 5, so those symbols are drawn
// here from the code's digit table (wide elements 2 modules).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/linear/five_element/five_element.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kXCode = 0;  // the 'X' codes have no code of their own; the sub-code tells them apart

// Start: wide bar, space, wide bar, space; each digit five elements and a narrow space; stop: narrow bar, wide
// space, wide bar.
Artwork CoopSymbol(const std::string& digits) {
  std::vector<double> widths{2, 1, 2, 1};
  for (const char c : digits) {
    const unsigned pattern = two_of_five::kCoopPatterns[static_cast<size_t>(c - '0')];
    for (int i = 0; i < 5; ++i) widths.push_back(((pattern >> (4 - i)) & 1) != 0 ? 2 : 1);
    widths.push_back(1);
  }
  widths.insert(widths.end(), {1, 2, 2});
  return DrawBars(widths, 24);
}

std::string WithCheckDigit(const std::string& digits) {
  return digits +
         static_cast<char>(Mod10CheckDigit(ByteView(reinterpret_cast<const uint8_t*>(digits.data()), digits.size())));
}

class Coop25 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Nec25Enable, 1);
  }
};

TEST_F(Coop25, ReadsAtAnyTurn) { ExpectEverywhere(CoopSymbol("1234567890"), kEveryTurn, kXCode, '5', "1234567890"); }

TEST_F(Coop25, VerifiesTheCheckDigitAndSendsOrRemovesItAsTheOptionSays) {
  struct Case {
    int32_t option;
    int32_t modifier;
    std::string text;
  };
  const std::string symbol = WithCheckDigit("1234567890");
  const Case cases[] = {{1, '6', symbol}, {2, '7', "1234567890"}};
  for (const Case& c : cases) {
    Set(Id::Nec25Check, c.option);
    ExpectEverywhere(CoopSymbol(symbol), {{2.5, 0}, {2.5, 180}}, kXCode, c.modifier, c.text);
  }
  Set(Id::Nec25Check, 1);
  std::string wrong = symbol;
  wrong.back() = wrong.back() == '9' ? '0' : static_cast<char>(wrong.back() + 1);
  Image frame = Photograph(CoopSymbol(wrong), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
}

TEST_F(Coop25, ReadsOneAndTwoDigitsOnlyWhenAllowed) {
  for (const std::string data : {"7", "42"}) {
    Image frame = Photograph(CoopSymbol(data));
    EXPECT_TRUE(Decode(frame).empty()) << data;
  }
  Set(Id::Nec25ShortLengths, 3);
  for (const std::string data : {"7", "42"}) {
    ExpectEverywhere(CoopSymbol(data), {{3, 0}, {3, 180}}, kXCode, '5', data);
  }
  // A lone digit cannot carry a check digit as well.
  Set(Id::Nec25Check, 1);
  Image frame = Photograph(CoopSymbol("7"));
  EXPECT_TRUE(Decode(frame).empty());
}

class ChinaPost25 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::ChinaPostEnable, 1);
  }
};

TEST_F(ChinaPost25, ReadsTheEncodersSymbolsAtAnyTurn) {
  const Artwork artwork = Encode({.symbology = BARCODE_C25LOGIC, .data = "1234567890", .height = 20});
  ExpectEverywhere(artwork, kEveryTurn, kXCode, '9', "1234567890");
}

TEST_F(ChinaPost25, ReadsOneAndTwoDigitsOnlyWhenAllowed) {
  for (const std::string data : {"7", "42"}) {
    Image frame = Photograph(Encode({.symbology = BARCODE_C25LOGIC, .data = data, .height = 20}));
    EXPECT_TRUE(Decode(frame).empty()) << data;
  }
  Set(Id::ChinaPostShortLengths, 3);
  for (const std::string data : {"7", "42"}) {
    ExpectEverywhere(Encode({.symbology = BARCODE_C25LOGIC, .data = data, .height = 20}), {{3, 0}, {3, 180}}, kXCode,
                     '9', data);
  }
}

TEST_F(ChinaPost25, NeitherCodeReadsAsTheOther) {
  Set(Id::Nec25Enable, 1);
  const auto got = [&](const Artwork& artwork) {
    Image frame = Photograph(artwork);
    return Decode(frame);
  };
  const auto chinaPost = got(Encode({.symbology = BARCODE_C25LOGIC, .data = "1234567890", .height = 20}));
  ASSERT_EQ(chinaPost.size(), 1U);
  EXPECT_EQ(chinaPost[0].modifier, '9');
  const auto coop = got(CoopSymbol("1234567890"));
  ASSERT_EQ(coop.size(), 1U);
  EXPECT_EQ(coop[0].modifier, '5');
}

// A digit drawn straight into the tracker's edges: narrow 5 samples, wide 10, between two given spaces.
class FiveElementDigit : public testing::Test {
 protected:
  using Reader = int (*)(IntgScanTracker&);
  int Read(Reader read, unsigned pattern, int32_t before, int32_t after) {
    std::vector<int32_t> widths{before};
    for (int i = 0; i < 5; ++i) widths.push_back(((pattern >> (4 - i)) & 1) != 0 ? 10 : 5);
    widths.push_back(after);
    edges_.assign(1, 0);
    for (const int32_t w : widths) edges_.push_back(edges_.back() + 64 * w);
    IntgScanTracker t;
    t.edges = edges_;
    t.edgeCount = static_cast<int>(edges_.size());
    t.firstEdge = 1;
    return read(t);
  }

  std::vector<int32_t> edges_;
};

TEST_F(FiveElementDigit, EachCodeReadsItsOwnTable) {
  for (int digit = 0; digit < 10; ++digit) {
    const auto d = static_cast<size_t>(digit);
    EXPECT_EQ(Read(IntgX5ReadDigit, two_of_five::kCoopPatterns[d], 5, 5), digit);
    EXPECT_EQ(Read(IntgX9ReadDigit, two_of_five::kPatterns[d], 5, 5), digit);
  }
}

TEST_F(FiveElementDigit, CoopNeedsSpacesNarrowerThanTwoModulesAround) {
  const unsigned seven = two_of_five::kCoopPatterns[7];
  EXPECT_EQ(Read(IntgX5ReadDigit, seven, 9, 5), 7);
  EXPECT_EQ(Read(IntgX5ReadDigit, seven, 10, 5), -1);  // 640 edge units
  EXPECT_EQ(Read(IntgX5ReadDigit, seven, 5, 10), -1);
  EXPECT_EQ(Read(IntgX9ReadDigit, two_of_five::kPatterns[7], 10, 10), 7);
}

TEST_F(FiveElementDigit, ThreeNarrowSpansAndOneWithAWideElementReadAsNoDigit) {
  // Elements 0 and 1 of five, one of them only a little wide: a 2 of 5 misprint.
  EXPECT_EQ(Read(IntgX9ReadDigit, 0b10000, 5, 5), -1);
}

}  // namespace
}  // namespace kestro
