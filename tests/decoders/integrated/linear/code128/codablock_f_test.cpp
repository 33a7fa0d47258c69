// Codablock F through the engine's instance interface: stacks of the independent encoder, and stacks of our own whose
// message checks we can spoil.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/code128/decode.h"
#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro::testing_linear {
namespace {

constexpr int32_t kCodablockFCode = 0x11;
constexpr int32_t kMatcherReader = 16;  // property SearchLevelA, bit 4

class CodablockF : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Code128Enable, 1);
    Set(Id::CodablockFEnable, 1);
    Set(Id::Code128CodablockLink, 1);  // as the application has it with both on: a lone row is no Code 128
  }
};

// A stack of our own in code set B: start A, Code B, the row indicator, perRow data values, the row check and the
// stop, ten modules high, with a one-module rule above, between and below the rows.
ModuleRows Stack(const std::string& message, int perRow, int k2Error = 0) {
  std::vector<int> values;
  for (const char c : message) values.push_back(c - ' ');
  const auto checks =
      code128::CodablockCheckValues(ByteView(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
  // A number 0..85 as a set B value whose set A character stands for it.
  const auto asSetA = [](int n) { return n < 32 ? n + 64 : (n < 48 ? n - 32 : n - 22); };
  values.push_back(asSetA(checks.first));
  values.push_back(asSetA((checks.second + k2Error) % 86));
  const int rows = static_cast<int>(values.size()) / perRow;
  EXPECT_EQ(rows * perRow, static_cast<int>(values.size())) << "the message must fill the rows";

  ModuleRows symbol;
  const auto rule = [&](size_t width) { symbol.push_back(std::vector<bool>(width, true)); };
  for (int r = 0; r < rows; ++r) {
    std::vector<int> row{code128::kStartA, code128::kCodeB, asSetA(r == 0 ? rows - 2 : r + 42)};
    row.insert(row.end(), values.begin() + r * perRow, values.begin() + (r + 1) * perRow);
    row.push_back(code128::CheckValue(row));
    std::vector<bool> modules;
    bool dark = true;
    const auto put = [&](int width) {
      modules.insert(modules.end(), static_cast<size_t>(width), dark);
      dark = !dark;
    };
    for (const int v : row) {
      for (const uint8_t w : code128::kPatterns[static_cast<size_t>(v)]) put(w);
    }
    for (const uint8_t w : code128::kStopPattern) put(w);
    if (r == 0) rule(modules.size());
    for (int i = 0; i < 10; ++i) symbol.push_back(modules);
    rule(modules.size());
  }
  return symbol;
}

TEST_F(CodablockF, ReadsTheEncoderStacksWholeWithEitherReaderAndEitherWayUp) {
  struct Case {
    std::string message;
    int columns;
  };
  // Two rows, and five rows with all three code sets.
  const Case cases[] = {{"CODABLOCK", 9}, {"Stack of 5 rows: 0123456789012345 abcdefgh", 9}};
  for (const auto& [message, columns] : cases) {
    const Artwork artwork = Encode({.symbology = BARCODE_CODABLOCKF, .data = message, .option2 = columns});
    for (const int32_t reader : {kMatcherReader, 0}) {
      Set(Id::SearchLevelA, reader);
      for (const double angle : {0.0, 180.0, 90.0, 8.0}) {
        Image frame = Photograph(artwork, {.moduleSize = 2.5, .angle = angle, .blur = 0.7});
        const auto got = Decode(frame);
        ASSERT_EQ(got.size(), 1U) << message << ", reader " << reader << ", " << angle << " degrees";
        EXPECT_EQ(got[0].code, kCodablockFCode);
        EXPECT_EQ(got[0].modifier, '4');
        EXPECT_EQ(got[0].data, message);
      }
    }
  }
}

TEST_F(CodablockF, ReportsNothingWhenTheMessageCheckFails) {
  const std::string message = "CODABLOCK F13";  // with K1 and K2, three rows of five
  Image good = Photograph(DrawModules(Stack(message, 5)), {.moduleSize = 2.5});
  const auto got = Decode(good);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].code, kCodablockFCode);
  EXPECT_EQ(got[0].data, message);

  Image wrongK2 = Photograph(DrawModules(Stack(message, 5, 1)), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(wrongK2).empty());
}

TEST(CodablockFRowIndicator, FollowsTheSelectorsCodeSet) {
  struct Case {
    int selector;
    int value;
    int number;
  };
  const Case cases[] = {
      {code128::kCodeC, 85, 85}, {code128::kCodeC, 86, -1}, {code128::kCodeB, 0, 32},  {code128::kShift, 15, 47},
      {code128::kCodeB, 16, -1}, {code128::kShift, 25, -1}, {code128::kCodeB, 26, 48}, {code128::kCodeB, 63, 85},
      {code128::kCodeB, 64, 0},  {code128::kShift, 95, 31}, {code128::kCodeB, 96, -1}, {code128::kCodeA, 10, -1},
  };
  for (const auto& [selector, value, number] : cases) {
    EXPECT_EQ(IntgCodablockRowIndicator(selector, value), number) << selector << " " << value;
  }
  EXPECT_TRUE(IntgCodablockIndicatorFits(42, 0));
  EXPECT_FALSE(IntgCodablockIndicatorFits(43, 0));
  EXPECT_TRUE(IntgCodablockIndicatorFits(45, 3));
  EXPECT_FALSE(IntgCodablockIndicatorFits(47, 3));  // a row indicating 5 is never row 3
}

}  // namespace
}  // namespace kestro::testing_linear
