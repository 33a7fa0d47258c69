// Code 39 through the engine's instance interface, on camera frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/integrated.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kCode39Code = 0x20;
constexpr int32_t kCheckVerified = 1;  // property Code39Check
constexpr int32_t kCheckRemoved = 2;
constexpr int32_t kMatcherReader = 32;  // property SearchLevelA, bit 5

struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  std::string data;
};

std::vector<Read> reads;

class Code39 : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::Code39Enable, 1);
    Set(Id::RunExtraction, 1);
    Set(Id::SearchLevelA, 0);
    Set(Id::Code39Check, 0);
    Set(Id::Code39FullAscii, 0);
    Set(Id::TriopticEnable, 0);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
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

// Both character readers, on a symbol holding every kind of character, at ratios 2 and 3.
TEST_F(Code39, ReadsTheEncoderSymbolAtAnyTurnAndSizeWithEitherReader) {
  const std::string text = "C-39 $/+%.";  // at ratio 3 and 2 pixels a module still within the frame turned upright
  const std::pair<double, double> shots[] = {{2, 0}, {2, 180}, {2, 90}, {2, 15}, {3, 0}, {3, 180}, {3, 15}};
  for (const int symbology : {BARCODE_CODE39, BARCODE_LOGMARS}) {
    const Artwork artwork = Encode({.symbology = symbology, .data = text, .height = 30});
    for (const int32_t readers : {0, kMatcherReader}) {
      Set(Id::SearchLevelA, readers);
      for (const auto& [moduleSize, angle] : shots) {
        Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.7});
        const auto got = Decode(frame);
        ASSERT_EQ(got.size(), 1U) << symbology << ", reader " << readers << ", " << moduleSize << " pixels, " << angle
                                  << " degrees";
        EXPECT_EQ(got[0].code, kCode39Code);
        EXPECT_EQ(got[0].modifier, '0');
        EXPECT_EQ(got[0].data, text);
      }
    }
  }
}

TEST_F(Code39, VerifiesTheCheckCharacterAndMayLeaveItOut) {
  struct Case {
    std::string data;
    int zintCheck;  // the encoder appends the check character
    int32_t check;  // property Code39Check
    bool reads;
    int32_t modifier;
    std::string text;
  };
  const Case cases[] = {
      {"ABC", 1, kCheckVerified, true, '1', "ABCX"},
      {"ABC", 1, kCheckRemoved, true, '3', "ABC"},
      {"ABC", 1, 0, true, '0', "ABCX"},
      {"ABC", 0, kCheckVerified, false, 0, ""},  // 10 + 11 is the check value of L, not of C
      {"ABL", 0, kCheckVerified, true, '1', "ABL"},
  };
  for (const Case& c : cases) {
    Set(Id::Code39Check, c.check);
    const Artwork artwork = Encode({.symbology = BARCODE_CODE39, .data = c.data, .option2 = c.zintCheck});
    Image frame = Photograph(artwork, {.moduleSize = 3});
    const auto got = Decode(frame);
    if (!c.reads) {
      EXPECT_TRUE(got.empty()) << c.data;
      continue;
    }
    ASSERT_EQ(got.size(), 1U) << c.data << " check " << c.check;
    EXPECT_EQ(got[0].modifier, c.modifier);
    EXPECT_EQ(got[0].data, c.text);
  }
}

TEST_F(Code39, FullAsciiTurnsPairsIntoTheirCharacters) {
  using namespace std::string_literals;
  struct Case {
    int symbology;
    std::string data;
    int32_t fullAscii;
    int32_t modifier;
    std::string text;
  };
  const Case cases[] = {
      {BARCODE_EXCODE39, "a!", 1, '4', "a!"},
      {BARCODE_EXCODE39, "a!", 0, '0', "+A/A"},
      {BARCODE_CODE39, "/M%U", 1, '4', "/M\0"s},  // /M is no pair
      {BARCODE_EXCODE39, "Kestro 1.0\x7F", 1, '4', "Kestro 1.0\x7F"},
  };
  for (const Case& c : cases) {
    Set(Id::Code39FullAscii, c.fullAscii);
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .height = 30});
    Image frame = Photograph(artwork, {.moduleSize = 2});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.data;
    EXPECT_EQ(got[0].modifier, c.modifier);
    EXPECT_EQ(got[0].data, c.text);
  }
  // With the check character left out, a shift before it stands for itself.
  Set(Id::Code39FullAscii, 1);
  Set(Id::Code39Check, kCheckRemoved);
  const Artwork artwork = Encode({.symbology = BARCODE_CODE39, .data = "A+", .option2 = 1});
  Image frame = Photograph(artwork, {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].modifier, '7');
  EXPECT_EQ(got[0].data, "A+");
}

// The dollar variant: Code 39 characters between two dollar characters, the stars cut off the encoder's symbol.
TEST_F(Code39, ReadsTheDollarVariantOnlyWhenItIsOn) {
  const auto dollarSymbol = [](const std::string& inner) {
    ModuleRows rows = EncodeModules({.symbology = BARCODE_CODE39, .data = "$" + inner + "$", .height = 30});
    constexpr size_t kStarAndGap = 13;  // at the encoder's ratio of 2
    for (auto& row : rows) row = std::vector<bool>(row.begin() + kStarAndGap, row.end() - kStarAndGap);
    constexpr int kHeight = 30;  // modules
    return DrawModules(rows, kHeight / static_cast<int>(rows.size()));
  };
  Set(Id::Code39Enable, 0);
  Image frame = Photograph(dollarSymbol("ABC123"), {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
  Set(Id::TriopticEnable, 1);
  for (const double angle : {0.0, 180.0}) {
    frame = Photograph(dollarSymbol("ABC123"), {.moduleSize = 3, .angle = angle});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << angle;
    EXPECT_EQ(got[0].modifier, '8');
    EXPECT_EQ(got[0].data, "ABC123");
  }
  // Six characters exactly.
  for (const std::string inner : {"ABC12", "ABC1234"}) {
    frame = Photograph(dollarSymbol(inner), {.moduleSize = 3});
    EXPECT_TRUE(Decode(frame).empty()) << inner;
  }
}

// A symbol running out of the frame is recorded as found, whichever of its ends the frame shows, so that later scan
// lines leave it alone: the decoder's found regions, seen after each Code 39 decode.
TEST_F(Code39, RecordsASymbolCutByTheFrameWhicheverWayItIsRead) {
  static int mostRegions = 0;
  IntgDecoderEntries& entries = IntgEntries();
  const auto composite = entries.decodeLinkedComposite;
  entries.decodeLinkedComposite = [](IntgDecodeContext& ctx) {
    mostRegions = std::max(mostRegions, ctx.foundRegions.Count());
    return false;
  };
  const std::vector<bool> modules = EncodeModules({.symbology = BARCODE_CODE39, .data = "KESTRO39ABCDEFGH"})[0];
  constexpr int kModule = 4;
  const int length = static_cast<int>(modules.size()) * kModule;
  ASSERT_GT(length, kFrameWidth + 100);
  // The start with the light before it inside the frame, or the stop with the light after it.
  constexpr int kQuiet = 40;  // pixels
  for (const int left : {kQuiet, kFrameWidth - kQuiet - length}) {
    Image frame(kFrameWidth, kFrameHeight, 255);
    for (int x = 0; x < kFrameWidth; ++x) {
      const int module = (x - left) / kModule;
      if (x < left || module >= static_cast<int>(modules.size()) || !modules[static_cast<size_t>(module)]) continue;
      for (int y = 160; y < 320; ++y) frame.At(x, y) = 0;
    }
    mostRegions = 0;
    EXPECT_TRUE(Decode(frame).empty());
    EXPECT_GE(mostRegions, 1) << (left == kQuiet ? "start" : "stop") << " in the frame";
  }
  entries.decodeLinkedComposite = composite;
}

TEST_F(Code39, GivesNothingForBlankNoiseOrADisabledSymbology) {
  Image blank = Photograph(Artwork{Image(8, 8, 255), 1}, {.moduleSize = 1});
  EXPECT_TRUE(Decode(blank).empty());
  const Artwork artwork = Encode({.symbology = BARCODE_CODE39, .data = "OFF"});
  Set(Id::Code39Enable, 0);
  Image frame = Photograph(artwork, {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
}

}  // namespace
}  // namespace kestro
