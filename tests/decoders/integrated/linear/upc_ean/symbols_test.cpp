// UPC/EAN with add-ons through the engine's instance interface, on camera frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/integrated.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/saved.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kUpcEanCode = 4;     // the result's symbology code, for AIM letter 'E'
constexpr int32_t kMatcherReader = 4;  // property SearchLevelA, bit 2 for UPC/EAN
constexpr int32_t kAddOnsSearched = 1;

struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  std::string data;
};

std::vector<Read> reads;

class UpcEan : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::UpcEanEnable, 1);
    Set(Id::UpcEExpand, 1);
    Set(Id::UpcEanAddOns, kAddOnsSearched);
    Set(Id::RunExtraction, 1);
    Set(Id::SearchLevelA, kMatcherReader);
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

  std::vector<Read> Decode(Image frame) {
    reads.clear();
    std::span<uint8_t> pixels = frame.Pixels();
    Set(Id::ImagePixels, PropertyValue(pixels));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

struct Case {
  int symbology;
  const char* data;
  const char* text;
  char modifier;
};

// The encoder's input and what the engine reports: the digits in printed order, the check digit included, and
// the add-on's digits straight after them.
constexpr Case kCases[] = {
    {BARCODE_EANX, "590123412345", "5901234123457", 'E'},
    {BARCODE_EANX, "9638507", "96385074", 'D'},
    {BARCODE_UPCA, "03600029145", "036000291452", 'A'},
    {BARCODE_UPCE, "0123456", "012345000065", 'B'},
    {BARCODE_UPCE, "1123456", "112345000062", 'C'},
    {BARCODE_EANX, "590123412345+12", "590123412345712", 'e'},
    {BARCODE_EANX, "590123412345+52495", "590123412345752495", '4'},
    {BARCODE_UPCA, "03600029145+07", "03600029145207", 'a'},
    {BARCODE_UPCE, "0123456+13579", "01234500006513579", '1'},
    {BARCODE_EANX, "9638507+05", "9638507405", 'd'},
    {BARCODE_EANX, "9638507+52495", "9638507452495", '3'},
    {BARCODE_UPCE, "1123456+24", "11234500006224", 'c'},
};

TEST_F(UpcEan, ReadsTheEncoderSymbolsUprightUpsideDownAndTurned) {
  const std::pair<double, double> shots[] = {{2.5, 0}, {2.5, 180}, {2.5, 90}, {2, 15}};
  for (const Case& c : kCases) {
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .height = 30});
    for (const auto& [moduleSize, angle] : shots) {
      const auto got = Decode(Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.7}));
      ASSERT_EQ(got.size(), 1U) << c.data << " at " << moduleSize << " pixels, " << angle << " degrees";
      EXPECT_EQ(got[0].code, kUpcEanCode) << c.data;
      EXPECT_EQ(got[0].modifier, c.modifier) << c.data << " at " << angle;
      EXPECT_EQ(got[0].data, c.text) << c.data << " at " << angle;
    }
  }
}

TEST_F(UpcEan, ReadsWithEitherCharacterReaderAndEitherFirstLevel) {
  // 1, 7, 2 and 8 in both halves: the values that the edge distances alone confuse.
  const Artwork artwork = Encode({.symbology = BARCODE_EANX, .data = "172817281728", .height = 30});
  for (const int32_t reader : {0, kMatcherReader}) {
    for (const int32_t runExtraction : {0, 1}) {
      Set(Id::SearchLevelA, reader);
      Set(Id::RunExtraction, runExtraction);
      const auto got = Decode(Photograph(artwork, {.moduleSize = 2.5, .angle = 7}));
      ASSERT_EQ(got.size(), 1U) << reader << " " << runExtraction;
      EXPECT_EQ(got[0].data, "1728172817286");
    }
  }
}

TEST_F(UpcEan, FitsTheOutlineForALinkedComponentAndStillReports) {
  constexpr int32_t kCompositeOn = 3;
  Set(Id::Composite, kCompositeOn);
  for (const Case& c : kCases) {
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .height = 30});
    for (const double angle : {0.0, 180.0}) {
      const auto got = Decode(Photograph(artwork, {.moduleSize = 2.5, .angle = angle}));
      ASSERT_EQ(got.size(), 1U) << c.data << " at " << angle;
      EXPECT_EQ(got[0].data, c.text);
    }
  }
}

TEST_F(UpcEan, UpcEAsEightDigitsAndNoAddOnWhenNotSearched) {
  Set(Id::UpcEExpand, 0);
  auto got = Decode(Photograph(Encode({.symbology = BARCODE_UPCE, .data = "0123453", .height = 30})));
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "01234531");  // expanded it would be 012300000451
  EXPECT_EQ(got[0].modifier, 'B');

  Set(Id::UpcEanAddOns, 0);
  got = Decode(Photograph(Encode({.symbology = BARCODE_EANX, .data = "590123412345+52495", .height = 30})));
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "5901234123457");
  EXPECT_EQ(got[0].modifier, 'E');
}

// An EAN-8 of our own, whose check digit need not be right: guard, four set-A digits, centre guard, four set-C
// digits (set A's widths, a bar first), guard.
Artwork Ean8(const std::string& digits) {
  constexpr std::array<const char*, 10> kSetA = {"3211", "2221", "2122", "1411", "1132",
                                                 "1231", "1114", "1312", "1213", "3112"};
  std::vector<double> widths = {1, 1, 1};
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i == 4) widths.insert(widths.end(), {1, 1, 1, 1, 1});
    for (const char* m = kSetA[static_cast<size_t>(digits[i] - '0')]; *m != 0; ++m) widths.push_back(*m - '0');
  }
  widths.insert(widths.end(), {1, 1, 1});
  return DrawBars(widths, 40);
}

TEST_F(UpcEan, ReadsNothingOfAWrongCheckDigitABlankFrameOrASymbologyTurnedOff) {
  const auto right = Decode(Photograph(Ean8("96385074"), {.moduleSize = 2.5}));
  ASSERT_EQ(right.size(), 1U);
  EXPECT_EQ(right[0].data, "96385074");
  EXPECT_TRUE(Decode(Photograph(Ean8("96385075"), {.moduleSize = 2.5})).empty());

  EXPECT_TRUE(Decode(BlankFrame()).empty());
  Set(Id::UpcEanEnable, 0);
  EXPECT_TRUE(Decode(Photograph(Encode({.symbology = BARCODE_EANX, .data = "9638507", .height = 30}))).empty());
}

TEST_F(UpcEan, ReportsTheReadPartOfASymbolCutByTheFrameOnlyWhenAskedTo) {
  const Artwork artwork = Encode({.symbology = BARCODE_EANX, .data = "590123412345", .height = 30});
  // The symbol's right third lies beyond the frame's right edge.
  const Shot cut{.moduleSize = 2.5, .centre = {kFrameWidth - 40, kFrameHeight / 2}};
  EXPECT_TRUE(Decode(Photograph(artwork, cut)).empty());
  Set(Id::UpcEanMinLength, 6);
  const auto got = Decode(Photograph(artwork, cut));
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].modifier, 'F');
  // The left half with set-B digits as letters: 9 0 1 2 3 4 in the sets A B B A A B that the leading 5 chose; then
  // the first character of the right half, which reads as set B outwards from the centre.
  EXPECT_EQ(got[0].data, "9AB23EB");
}

TEST_F(UpcEan, CollectedCandidatesReadAgainWhenReplayed) {
  // Nothing in a decode replays what it collected; the replay is called here by hand on the frame the decode saw.
  Image frame = Photograph(Encode({.symbology = BARCODE_EANX, .data = "590123412345", .height = 30}), {.angle = 5});
  IntgUpcEanSaved().Clear();
  Set(Id::UpcAFromEan13, 1);  // the collection setting
  ASSERT_EQ(Decode(frame).size(), 1U);
  ASSERT_GT(IntgUpcEanSaved().count, 0);

  IntgDecodeParams request;
  request.upcEanOptions = 1 << upc_ean_option::kNoAddOnBit;
  IntgDecodeContext ctx;
  ctx.params = &request;
  std::span<uint8_t> pixels = frame.Pixels();
  ctx.image = IntgWholeImage(pixels.data(), kFrameWidth, kFrameHeight, kFrameWidth);
  IntgGlobal().image = &ctx.image;
  IntgSettings& settings = IntgEngineSettings();
  settings[IntgSetting::UpcEanCollection] = 1;
  IntgReplayUpcEanCandidates(ctx);
  IntgGlobal().image = nullptr;
  EXPECT_EQ(settings[IntgSetting::UpcEanCollection], 1);
  ASSERT_FALSE(ctx.reported.empty());
  EXPECT_EQ(std::string(AsText(ctx.reported[0].data)), "5901234123457");
  IntgUpcEanSaved().Clear();
}

// The fine scan behind the X'-' finders offers UPC/EAN candidates of its own. With the crossing-list wrappers out of
// the way they alone are read: the first character is placed by the guard found on the tracker's own profile.
TEST_F(UpcEan, ReadsCandidatesOfTheFineScanAlone) {
  Set(Id::SubPixelEdges, 1);
  IntgLinearScanWrappers& wrappers = IntgLinearScanners();
  const auto kept = wrappers.upcEan;
  wrappers.upcEan = {};
  struct Restore {
    IntgLinearScanWrappers& wrappers;
    IntgLinearScanWrappers::Pair kept;
    ~Restore() { wrappers.upcEan = kept; }
  } restore{wrappers, kept};
  const Case cases[] = {{BARCODE_UPCE, "0123456", "012345000065", 'B'},
                        {BARCODE_EANX, "9638507+05", "9638507405", 'd'}};
  for (const Case& c : cases) {
    const Artwork artwork = Encode({.symbology = c.symbology, .data = c.data, .height = 30});
    for (const double angle : {0.0, 90.0}) {
      const auto got = Decode(Photograph(artwork, {.moduleSize = 2.5, .angle = angle, .blur = 0.7}));
      ASSERT_EQ(got.size(), 1U) << c.data << " at " << angle << " degrees";
      EXPECT_EQ(got[0].data, c.text);
    }
  }
}

}  // namespace
}  // namespace kestro
