// Code 128 and GS1-128 through the engine's instance interface, on camera frames of the independent encoder's symbols
// and of a few patterns of our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "decoders/symbology/linear/code128.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;
using namespace std::string_literals;

constexpr int32_t kCode128Code = 0x10;
constexpr int32_t kInterpretFunctions = 4;  // property Misreads, bit 2
constexpr int32_t kMatcherReader = 16;      // property SearchLevelA, bit 4

struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  int32_t linkKind = 0;
  std::string data;
};

std::vector<Read> reads;

class Code128 : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::Code128Enable, 1);
    Set(Id::RunExtraction, 1);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      r.linkKind = IntgGetNumber(handle, Id::ResultLinkKind).value_or(0);
      std::array<uint8_t, 256> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      reads.push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  std::vector<Read> Decode(Image& frame) {
    reads.clear();
    std::span<uint8_t> pixels = frame.Pixels();
    Set(Id::ImagePixels, PropertyValue(pixels));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

// Element widths of a symbol of our own: the values' patterns, then what follows the last of them.
std::vector<double> Bars(const std::vector<int>& values, std::vector<double> before = {},
                         std::vector<double> after = {}) {
  std::vector<double> widths = std::move(before);
  for (const int v : values) {
    for (const uint8_t w : code128::kPatterns[static_cast<size_t>(v)]) widths.push_back(w);
  }
  widths.insert(widths.end(), after.begin(), after.end());
  return widths;
}

std::vector<double> Symbol(const std::vector<int>& values) {
  return Bars(values, {}, {code128::kStopPattern.begin(), code128::kStopPattern.end()});
}

TEST_F(Code128, ReadsTheEncoderSymbolAtAnyTurnAndSize) {
  // Sets A, B and C, a shift and a Latin-1 letter.
  const std::string text =
      "Ab\x01"
      "12345678\xC4z";
  const Artwork artwork = Encode({.symbology = BARCODE_CODE128, .data = text, .height = 20});
  Set(Id::Misreads, kInterpretFunctions);
  // 178 modules: at 3 pixels a module the symbol is longer than the frame is high.
  const std::pair<double, double> shots[] = {{2, 0}, {2, 180}, {2, 90}, {2, 15}, {3, 0}, {3, 180}, {3, 15}};
  for (const auto& [moduleSize, angle] : shots) {
    Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.7});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << moduleSize << " pixels, " << angle << " degrees";
    EXPECT_EQ(got[0].code, kCode128Code);
    EXPECT_EQ(got[0].modifier, '0');
    EXPECT_EQ(got[0].data, text);
  }
  // Not interpreted, FNC4 is a byte of its own.
  Set(Id::Misreads, 0);
  Image frame = Photograph(artwork, {.moduleSize = 2});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data,
            "Ab\x01"
            "12345678\xF4"
            "Dz");
}

TEST_F(Code128, ReadsWithEitherCharacterReaderAndEitherFirstLevel) {
  const Artwork artwork = Encode({.symbology = BARCODE_CODE128, .data = "Reader 42", .height = 20});
  for (const int32_t reader : {0, kMatcherReader}) {
    for (const int32_t runExtraction : {0, 1}) {
      Set(Id::SearchLevelA, reader);
      Set(Id::RunExtraction, runExtraction);
      Image frame = Photograph(artwork, {.moduleSize = 2.5, .angle = 8});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << reader << " " << runExtraction;
      EXPECT_EQ(got[0].data, "Reader 42");
    }
  }
}

TEST_F(Code128, ReadsInThoroughModeAndWithCornersFromTheLattice) {
  const Artwork artwork = Encode({.symbology = BARCODE_CODE128, .data = "Thorough", .height = 20});
  Image frame = Photograph(artwork, {.moduleSize = 2.5, .angle = -10});
  for (const Id id : {Id::Code128Security, Id::Code128Tuning}) {
    Set(id, 1);
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << std::hex << static_cast<uint32_t>(id);
    EXPECT_EQ(got[0].data, "Thorough");
    Set(id, 0);
  }
}

TEST_F(Code128, ReadsGs1128WithOrWithoutInterpretingTheFunctionCharacters) {
  const Artwork artwork = Encode({.symbology = BARCODE_GS1_128, .data = "[01]09501101530003[10]AB[21]7", .height = 20});
  Set(Id::Misreads, kInterpretFunctions);
  Image frame = Photograph(artwork, {.moduleSize = 2.5});
  auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].modifier, '1');
  EXPECT_EQ(got[0].data,
            "010950110153000310AB\x1D"
            "217");

  Set(Id::Misreads, 0);
  got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].modifier, '0');
  EXPECT_EQ(got[0].data,
            "\xF1"
            "010950110153000310AB\xF1"
            "217");
}

TEST_F(Code128, TellsTheLinkageOfAComposite) {
  const Artwork artwork = Encode({.symbology = BARCODE_GS1_128_CC,
                                  .data = "[10]ABCD1234",
                                  .option1 = 1,
                                  .primary = "[01]09501101530003[21]1234",
                                  .height = 20});
  Set(Id::Misreads, kInterpretFunctions);
  Set(Id::Composite, 3);
  Image frame = Photograph(artwork, {.moduleSize = 2.5});
  const auto got = Decode(frame);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].data, "0109501101530003211234");
  EXPECT_NE(got[0].linkKind, 0);
}

TEST_F(Code128, DropsASymbolWithAWrongCheckCharacter) {
  // Start B, "ABCD", and the check character of "ABCE".
  const std::vector<int> values{code128::kStartB, 'A' - ' ', 'B' - ' ', 'C' - ' ', 'D' - ' '};
  const int check = code128::CheckValue(std::vector<int>{code128::kStartB, 'A' - ' ', 'B' - ' ', 'C' - ' ', 'E' - ' '});
  std::vector<int> wrong = values;
  wrong.push_back(check);
  Image frame = Photograph(DrawBars(Symbol(wrong), 60), {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
  // Asked for, what the rows agree on is read without the check, as far as it goes.
  Set(Id::Code128MinLength, 4);
  auto partial = Decode(frame);
  ASSERT_EQ(partial.size(), 1U);
  EXPECT_EQ(partial[0].data, "ABCD");
  Set(Id::Code128MinLength, 5);
  EXPECT_TRUE(Decode(frame).empty());
  Set(Id::Code128MinLength, 0);

  std::vector<int> right = values;
  right.push_back(code128::CheckValue(values));
  frame = Photograph(DrawBars(Symbol(right), 60), {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "ABCD");
}

TEST_F(Code128, ReadsFromTheStopWhenTheStartHasLittleLightBeforeIt) {
  // A bar stands a few modules before the start: too close for the start to be found (six modules), so the symbol is
  // read from its stop, and then the light before the start must still be five modules.
  const std::vector<int> data{code128::kStartB, 'Q' - ' ', 'u' - ' ', 'i' - ' ', 'e' - ' ', 't' - ' '};
  std::vector<int> values = data;
  values.push_back(code128::CheckValue(data));
  const auto withGap = [&](double gap) {
    std::vector<double> widths{6, gap};
    const std::vector<double> symbol = Symbol(values);
    widths.insert(widths.end(), symbol.begin(), symbol.end());
    return Photograph(DrawBars(widths, 60), {.moduleSize = 3});
  };
  Image five = withGap(5.5);
  const auto got = Decode(five);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Quiet");
  Image three = withGap(3);
  EXPECT_TRUE(Decode(three).empty());
  // Short far quiet zones may do in the second pass, on enough rows.
  Set(Id::Code128ShortMargin, 1);
  const auto relaxed = Decode(three);
  ASSERT_EQ(relaxed.size(), 1U);
  EXPECT_EQ(relaxed[0].data, "Quiet");
}

TEST_F(Code128, ReadsTheShortVariantWhenEnabled) {
  // A one-module bar and space, four digit pairs, the check character and a closing two-module bar.
  const std::vector<int> pairs{12, 34, 56, 78};
  int sum = code128::kStartC;
  for (size_t i = 0; i < pairs.size(); ++i) sum += pairs[i] * static_cast<int>(i + 1);
  std::vector<int> values = pairs;
  values.push_back(sum % code128::kCheckModulus);
  const std::vector<double> widths = Bars(values, {1, 1}, {2});
  Image frame = Photograph(DrawBars(widths, 60), {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());

  Set(Id::Code128Enable, 3);
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].modifier, 'F');
  EXPECT_EQ(got[0].data, "12345678");
}

TEST_F(Code128, ReadsNothingWhenOffOrOnABlankFrame) {
  Image blank = BlankFrame();
  EXPECT_TRUE(Decode(blank).empty());
  Set(Id::Code128Enable, 0);
  Image frame = Photograph(Encode({.symbology = BARCODE_CODE128, .data = "off"}), {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
}

}  // namespace
}  // namespace kestro
