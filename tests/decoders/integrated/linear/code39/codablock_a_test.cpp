// Codablock A through the engine's instance interface. No encoder at hand makes it, so the stacks are our own: rows
// of Code 39 characters laid out as the engine reads them, with K1 and K2 computed here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/code39/decode.h"
#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro::testing_linear {
namespace {

constexpr int32_t kCodablockACode = 0x21;
constexpr int32_t kCode39Code = 0x20;

int Value(char c) { return static_cast<int>(code39::kAlphabet.find(c)); }

// The message's values, then K1 and K2: the sums of their check values weighted by place from 1 and from 0.
std::vector<int> WithChecks(const std::string& message, int k2Error) {
  std::vector<int> values;
  int k1 = 0, k2 = 0;
  for (size_t i = 0; i < message.size(); ++i) {
    values.push_back(Value(message[i]));
    k1 += values.back() * static_cast<int>(i + 1);
    k2 += values.back() * static_cast<int>(i);
  }
  values.push_back(k1 % 43);
  values.push_back((k2 + k2Error) % 43);
  return values;
}

// Modules of one Code 39 row at a wide-to-narrow ratio of 3, with one-module gaps.
std::vector<bool> Row(const std::vector<int>& values) {
  std::vector<bool> modules;
  for (size_t c = 0; c < values.size(); ++c) {
    if (c > 0) modules.push_back(false);
    const uint16_t pattern = code39::kPatterns[static_cast<size_t>(values[c])];
    for (int i = 0; i < code39::kCharacterElements; ++i) {
      const bool wide = ((pattern >> (code39::kCharacterElements - 1 - i)) & 1) != 0;
      modules.insert(modules.end(), wide ? 3 : 1, i % 2 == 0);
    }
  }
  return modules;
}

// Rows of a star, the row indicator, perRow values, the indicator again and a star, ten modules high, with a rule
// above, between and below them. The first row's indicator is the character whose check value is 20 plus the count.
ModuleRows Stack(const std::string& message, int perRow, int k2Error = 0) {
  const std::vector<int> values = WithChecks(message, k2Error);
  const int rows = static_cast<int>(values.size()) / perRow;
  EXPECT_EQ(rows * perRow, static_cast<int>(values.size())) << "the message must fill the rows";
  ModuleRows symbol;
  for (int r = 0; r < rows; ++r) {
    const int indicator = r == 0 ? 20 + rows : r - 1;
    std::vector<int> row{code39::kStartStop, indicator};
    row.insert(row.end(), values.begin() + r * perRow, values.begin() + (r + 1) * perRow);
    row.push_back(indicator);
    row.push_back(code39::kStartStop);
    const std::vector<bool> modules = Row(row);
    if (r == 0) symbol.emplace_back(modules.size(), true);
    for (int i = 0; i < 10; ++i) symbol.push_back(modules);
    symbol.emplace_back(modules.size(), true);
  }
  return symbol;
}

class CodablockA : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Code39Enable, 1);
    Set(Id::Code39Check, 0);
    Set(Id::Code39FullAscii, 0);
    Set(Id::TriopticEnable, 0);
    Set(Id::CodablockAEnable, 1);
    Set(Id::Code39CodablockLink, 1);  // as the application has it with both on: a lone row is no Code 39
  }
};

TEST_F(CodablockA, ReadsAStackOfThreeRowsEitherWayUp) {
  const std::string message = "CODABLOCK A 1";  // with K1 and K2, three rows of five
  const Artwork artwork = DrawModules(Stack(message, 5));
  for (const double angle : {0.0, 180.0, 90.0, 7.0}) {
    Image frame = Photograph(artwork, {.moduleSize = 2, .angle = angle});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << angle << " degrees";
    EXPECT_EQ(got[0].code, kCodablockACode);
    EXPECT_EQ(got[0].modifier, '6');
    EXPECT_EQ(got[0].data, message);
  }
}

// As a screen shows it: whole pixels a module, no blur, at each right angle.
TEST_F(CodablockA, ReadsASharpStackAtEachRightAngle) {
  const std::string message = "CODABLOCK A 1";
  const ModuleRows modules = Stack(message, 5);
  for (const int moduleSize : {2, 3}) {
    for (int turns = 0; turns < 4; ++turns) {
      Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << moduleSize << " pixels, " << 90 * turns << " degrees";
      EXPECT_EQ(got[0].code, kCodablockACode);
      EXPECT_EQ(got[0].data, message);
    }
  }
}

// Where the option word waives the quiet zone, a stack found at a star without one is read as a stack too.
TEST_F(CodablockA, ReadsAStackWithoutQuietZonesWhenTheyAreWaived) {
  const std::string message = "CODABLOCK A 1";
  ModuleRows modules = Stack(message, 5);
  // A bar two modules wide one module from each end: no light margin on either side.
  for (std::vector<bool>& row : modules) {
    row.insert(row.begin(), {true, true, false});
    row.insert(row.end(), {false, true, true});
  }
  constexpr int32_t kNoQuietZone = 2;  // property Code39ShortMargin, bit 1
  Set(Id::Code39ShortMargin, kNoQuietZone);
  Image frame = SharpFrame(modules, {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].code, kCodablockACode);
  EXPECT_EQ(got[0].data, message);
}

TEST_F(CodablockA, ReportsNothingWhenK2IsWrong) {
  Image frame = Photograph(DrawModules(Stack("CODABLOCK A 1", 5, 1)), {.moduleSize = 2});
  EXPECT_TRUE(Decode(frame).empty());
}

TEST_F(CodablockA, TellsAStackOfOneRowFromPlainCode39ByItsChecks) {
  // A star, 'L', the data, K1, K2 and a star: one row.
  const auto oneRow = [](const std::string& data, int k2Error) {
    std::vector<int> values{code39::kStartStop, Value('L')};
    for (const int v : WithChecks(data, k2Error)) values.push_back(v);
    values.push_back(code39::kStartStop);
    return DrawModules(ModuleRows(40, Row(values)));
  };
  Image good = Photograph(oneRow("AB12", 0), {.moduleSize = 2.5});
  auto got = Decode(good);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].code, kCodablockACode);
  EXPECT_EQ(got[0].data, "AB12");

  Image plain = Photograph(oneRow("AB12", 1), {.moduleSize = 2.5});
  got = Decode(plain);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].code, kCode39Code);
  EXPECT_EQ(got[0].data.substr(0, 5), "LAB12");
}

TEST(CodablockAIndicator, NamesRowsByDigitsThenLetters) {
  EXPECT_TRUE(IntgCodablockAIndicatorFits(Value('L'), 0));
  EXPECT_TRUE(IntgCodablockAIndicatorFits(Value('%'), 0));
  EXPECT_FALSE(IntgCodablockAIndicatorFits(Value('K'), 0));
  EXPECT_FALSE(IntgCodablockAIndicatorFits(code39::kStartStop, 0));
  EXPECT_TRUE(IntgCodablockAIndicatorFits(Value('0'), 1));
  EXPECT_TRUE(IntgCodablockAIndicatorFits(Value('A'), 11));
  EXPECT_TRUE(IntgCodablockAIndicatorFits(Value('K'), 21));
  EXPECT_FALSE(IntgCodablockAIndicatorFits(Value('5'), 3));  // a row indicating 6 is never row 3
}

}  // namespace
}  // namespace kestro::testing_linear
