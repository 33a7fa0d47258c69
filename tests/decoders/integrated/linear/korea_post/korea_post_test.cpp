// Korea Post (X'C') through the engine's instance interface, on frames of the independent encoder's symbols. The
// encoder prints the six data digits last first, then the check digit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/linear/korea_post/korea_post.h"
#include "decoders/symbology/linear/korea_post.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kXCode = 0;
constexpr int32_t kModifier = '0';  // the result reader reports X'C' under modifier 0, its sub-code tells it apart

// The standard's own proportions, digits in reading order: a bar a module wide, spaces of 2, 5 and 8 modules, each
// digit with the space before it 18 modules; `before` (from a bar) and `after` stand beside the symbol.
Artwork DrawnSymbol(const std::string& digits, const std::vector<double>& after = {},
                    const std::vector<double>& before = {}) {
  std::vector<double> widths = before;
  for (const char c : digits) {
    const auto& classes = korea_post::kSpaceClasses[static_cast<size_t>(c - '0')];
    double digitModules = 4;
    for (const uint8_t k : classes) digitModules += korea_post::kSpaceModules[k];
    if (widths.size() > before.size()) widths.push_back(korea_post::kPartModules - digitModules);
    widths.push_back(1);
    for (const uint8_t k : classes) widths.insert(widths.end(), {double(korea_post::kSpaceModules[k]), 1.0});
  }
  widths.insert(widths.end(), after.begin(), after.end());
  return DrawBars(widths, 24);
}

class KoreaPost : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::KoreaPostEnable, 1);
  }
  static Artwork Symbol(const std::string& data) {
    return Encode({.symbology = BARCODE_KOREAPOST, .data = data, .height = 20});
  }
};

TEST_F(KoreaPost, ReadsAtAnyTurn) { ExpectEverywhere(Symbol("123456"), kEveryTurn, kXCode, kModifier, "6543219"); }

TEST_F(KoreaPost, SendsTheDigitsAsTheOptionsSay) {
  Set(Id::KoreaPostReversed, 1);
  ExpectEverywhere(Symbol("123456"), {{2.5, 0}, {2.5, 180}}, kXCode, kModifier, "1234569");
  Set(Id::KoreaPostNoCheck, 1);
  ExpectEverywhere(Symbol("123456"), {{2.5, 0}, {2.5, 180}}, kXCode, kModifier, "123456");
}

TEST_F(KoreaPost, ReadsEveryDigit) {
  for (const std::string data : {"000000", "777777", "098765", "543210", "918273"}) {
    Set(Id::KoreaPostReversed, 1);
    Image frame = Photograph(Symbol(data), {.moduleSize = 2.5});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << data;
    EXPECT_EQ(got[0].data.substr(0, 6), data);
  }
}

TEST_F(KoreaPost, RefusesAWrongCheckDigit) {
  ExpectEverywhere(DrawnSymbol("1234569"), {{2.5, 0}, {2.5, 180}}, kXCode, kModifier, "1234569");
  Image frame = Photograph(DrawnSymbol("1234568"), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
}

// With bars close beside one end, the digit there stands beside no quiet zone: the symbol is read from the other.
TEST_F(KoreaPost, ReadsFromEitherEndAlone) {
  for (const std::string digits : {"1234550", "2233550", "9876550"}) {
    ExpectEverywhere(DrawnSymbol(digits, {3, 1, 3, 1}), {{2.5, 0}, {2.5, 180}}, kXCode, kModifier, digits);
    ExpectEverywhere(DrawnSymbol(digits, {}, {1, 3, 1, 3}), {{2.5, 0}, {2.5, 180}}, kXCode, kModifier, digits);
  }
}

TEST(KoreaPostDigits, EverySpacePatternOfTheTableAndNoOther) {
  int digits = 0;
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      for (int c = 0; c < 3; ++c) {
        const auto d = IntgXcDigitOfSpaces({a, b, c});
        if (!d) continue;
        ++digits;
        // Read backwards, a digit is another digit (or itself).
        EXPECT_TRUE(IntgXcDigitOfSpaces({c, b, a}).has_value());
      }
    }
  }
  EXPECT_EQ(digits, 10);
  EXPECT_EQ(IntgXcDigitOfSpaces({0, 0, 2}), 0);
  EXPECT_EQ(IntgXcDigitOfSpaces({0, 1, 1}), 9);
  EXPECT_FALSE(IntgXcDigitOfSpaces({2, 2, 0}));
}

}  // namespace
}  // namespace kestro
