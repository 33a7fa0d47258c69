// MicroPDF417 and composite components through the engine's instance interface, on frames of the independent
// encoder's symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

constexpr int32_t kPdf417Code = 0x1000;
// Enable bits of the DataBar property.
constexpr int32_t kLimitedOn = 4;
constexpr int32_t kOmniOn = 8;

class CompositeReads : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::MicroPdf417Enable, 1);
    Set(Id::EdgeDecoding, 2);
  }
};

TEST_F(CompositeReads, ReadsMicroPdf417OfEveryWidthUprightAndUpsideDown) {
  struct Case {
    int columns;
    double angle;
    std::string data;
  };
  const Case cases[] = {
      {1, 0, "12345"},
      {2, 180, "Micro text"},
      {3, 0, "Bytes \x01\x02\xFE"},
      {4, 180, "0123456789012345678901234567890123456789"},
      {4, 20, "Turned a little"},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Encode({.symbology = BARCODE_MICROPDF417, .data = c.data, .option2 = c.columns});
    Image frame = Photograph(artwork, {.moduleSize = 3, .angle = c.angle});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.data;
    EXPECT_EQ(got[0].code, kPdf417Code) << c.data;
    EXPECT_EQ(got[0].data, c.data);
  }
}

// As a screen or a file shows them: whole pixels a module, rows two modules high, no blur, at the four right angles.
TEST_F(CompositeReads, SharpMicroPdf417ReadsAtEveryModuleSizeAndTurn) {
  const std::string data = "Sharp micro";
  ModuleRows modules;
  for (const auto& row : EncodeModules({.symbology = BARCODE_MICROPDF417, .data = data, .option2 = 2}))
    modules.insert(modules.end(), 2, row);
  for (const int moduleSize : {2, 3, 4, 5}) {
    for (int turns = 0; turns < 4; ++turns) {
      Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
      const auto got = Decode(frame);
      EXPECT_TRUE(got.size() == 1 && got[0].data == data)
          << moduleSize << " px a module, " << turns << " quarter turns";
    }
  }
}

TEST_F(CompositeReads, ReadsTheCcCComponentOverGs1128) {
  Set(Id::Code128Enable, 1);
  Set(Id::Composite, 1);
  const Artwork artwork = Encode({.symbology = BARCODE_GS1_128_CC,
                                  .data = "[21]ABC123456789",
                                  .option1 = 3,
                                  .primary = "[01]12345678901231",
                                  .inputMode = GS1_MODE});
  Image frame = Photograph(artwork, {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 2U);
  EXPECT_EQ(got[1].code, kPdf417Code);
  EXPECT_EQ(got[1].data, "21ABC123456789");
}

// A CC-C component of five rows has a single row of the class whose indicators give the columns. Bars just below its
// last row that read as that row's indicator (as the linear symbol's own can) must not outvote it.
TEST_F(CompositeReads, AShortCcCComponentReadsOverBarsThatLookLikeARowBelowIt) {
  Set(Id::Code128Enable, 1);
  Set(Id::Composite, 1);
  const ModuleRows encoded = EncodeModules({.symbology = BARCODE_GS1_128_CC,
                                            .data = "[21]4QUULL2K5KAVUMRN",
                                            .option1 = 3,
                                            .primary = "[01]14747704472605",
                                            .inputMode = GS1_MODE});
  constexpr int kComponentRows = 5, kRowModules = 3, kLinearModules = 40;
  constexpr int kStrayIndicator = 32;  // row 5's left indicator, with a columns field of 2
  const auto component = std::ranges::count_if(encoded, [](const std::vector<bool>& row) {
    return std::all_of(row.begin(), row.begin() + 8, [](bool dark) { return dark; });  // the start pattern's bar
  });
  ASSERT_EQ(component, kComponentRows);
  // The start pattern, the stray indicator in the left indicator column and a bar behind it, then paper.
  std::vector<bool> stray(encoded.front().size(), false);
  auto module = std::copy_n(encoded.front().begin(), pdf417::kCodewordModules, stray.begin());
  constexpr int kStrayCluster = kComponentRows % pdf417::kClusters;  // the row just below the last
  for (bool bar = false;
       const int width : pdf417::kCodewordPatterns[kStrayCluster * pdf417::kCodewordValues + kStrayIndicator])
    module = std::fill_n(module, width, bar = !bar);
  *module = true;
  ModuleRows rows;
  for (int r = 0; r < kComponentRows; ++r) rows.insert(rows.end(), kRowModules, encoded[static_cast<size_t>(r)]);
  rows.insert(rows.end(), kRowModules, stray);
  rows.push_back(encoded[kComponentRows]);  // the separator
  rows.insert(rows.end(), kLinearModules, encoded.back());
  Image frame = Photograph(DrawModules(rows), {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 2U);
  EXPECT_EQ(got[1].data, "214QUULL2K5KAVUMRN");
}

TEST_F(CompositeReads, ReadsTheCcAAndCcBComponentsOverDataBar) {
  struct Case {
    int symbology;
    int32_t variant;  // the DataBar property's enable bit
    int component;    // zint's mode: 1 CC-A, 2 CC-B
    std::string primary, data, linear, element;
  };
  const Case cases[] = {
      {BARCODE_DBAR_OMN_CC, kOmniOn, 1, "0401234567890", "[21]A12345678", "0104012345678901", "21A12345678"},
      {BARCODE_DBAR_LTD_CC, kLimitedOn, 2, "0401234567890", "[21]ABCDEFGHIJKLMNOP0123", "0104012345678901",
       "21ABCDEFGHIJKLMNOP0123"},
      {BARCODE_DBAR_OMN_CC, kOmniOn, 2, "0312345678901", "[10]ABC123[11]990102", "0103123456789019",
       "10ABC123\x1D"
       "11990102"},
  };
  Set(Id::Composite, 1);
  for (const Case& c : cases) {
    Set(Id::DataBarEnable, c.variant);
    const Artwork artwork = Encode({.symbology = c.symbology,
                                    .data = c.data,
                                    .option1 = c.component,
                                    .primary = c.primary,
                                    .inputMode = GS1_MODE});
    for (const double angle : {0.0, 180.0}) {
      Image frame = Photograph(artwork, {.moduleSize = 3, .angle = angle});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 2U) << c.data << " at " << angle << " degrees";
      EXPECT_EQ(got[0].data, c.linear) << c.data;
      EXPECT_EQ(got[1].code, kPdf417Code) << c.data;
      EXPECT_EQ(got[1].data, c.element) << c.data;
    }
  }
}

// The component is looked for above the UPC/EAN symbol's characters, one module step along its rows.
TEST_F(CompositeReads, ReadsTheCcAAndCcBComponentsOverUpcAndEan) {
  struct Case {
    int symbology;
    int component;  // 1 CC-A, 2 CC-B
    std::string primary, linear;
  };
  const Case cases[] = {
      {BARCODE_EANX_CC, 1, "331234567890", "3312345678903"}, {BARCODE_EANX_CC, 2, "331234567890", "3312345678903"},
      {BARCODE_EANX_CC, 1, "1234567", "12345670"},           {BARCODE_UPCA_CC, 1, "01234567890", "012345678905"},
      {BARCODE_UPCE_CC, 1, "0123456", "01234565"},           {BARCODE_UPCE_CC, 2, "0123456", "01234565"},
  };
  const std::string data = "[99]1234-abcd";
  const std::string element = "991234-abcd";
  Set(Id::Composite, 1);
  Set(Id::UpcEanEnable, 1);
  for (const Case& c : cases) {
    const Artwork artwork = Encode(
        {.symbology = c.symbology, .data = data, .option1 = c.component, .primary = c.primary, .inputMode = GS1_MODE});
    for (const auto& [moduleSize, angle] : {std::pair{2.0, 0.0}, {3.0, 180.0}, {2.5, 90.0}, {3.0, 8.0}}) {
      Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle});
      const auto got = Decode(frame);
      const bool read = got.size() == 2 && got[0].data == c.linear && got[1].data == element;
      EXPECT_TRUE(read) << c.symbology << " " << c.primary << " CC-" << static_cast<char>('A' + c.component - 1) << ", "
                        << moduleSize << " px a module, " << angle << " degrees: " << got.size() << " reads";
    }
  }
}

// As a screen or a file shows them: whole pixels a module, no blur. The search for the component is placed from the
// linear symbol's characters; an Omnidirectional symbol's outer character spans the finder's first element too,
// which the primaries make 1, 2 and 3 modules wide.
TEST_F(CompositeReads, SharpCompositesReadAtEveryModuleSizeAndTurn) {
  constexpr int32_t kExpandedOn = 3;
  struct Case {
    int symbology;
    int32_t variant;  // the DataBar property; 0 for GS1-128 and UPC/EAN
    int component;    // 1 CC-A, 2 CC-B, 3 CC-C
    std::string primary, linear;
  };
  const Case cases[] = {
      {BARCODE_DBAR_OMN_CC, kOmniOn, 1, "1234567890123", "0112345678901231"},
      {BARCODE_DBAR_OMN_CC, kOmniOn, 2, "1234567890123", "0112345678901231"},
      {BARCODE_DBAR_OMN_CC, kOmniOn, 1, "0000000000000", "0100000000000000"},
      {BARCODE_DBAR_OMN_CC, kOmniOn, 1, "9876543210987", "0198765432109879"},
      {BARCODE_DBAR_LTD_CC, kLimitedOn, 1, "0401234567890", "0104012345678901"},
      {BARCODE_DBAR_EXP_CC, kExpandedOn, 1, "[01]12345678901231", "0112345678901231"},
      {BARCODE_GS1_128_CC, 0, 3, "[01]12345678901231", ""},
      // UPC/EAN: the search is placed from three characters of each layout (two of a UPC-E)
      {BARCODE_EANX_CC, 0, 1, "331234567890", "3312345678903"},
      {BARCODE_EANX_CC, 0, 2, "1234567", "12345670"},
      {BARCODE_UPCA_CC, 0, 2, "01234567890", "012345678905"},
      {BARCODE_UPCE_CC, 0, 1, "0123456", "01234565"},
  };
  const std::string data = "[17]240101[10]abc-def";
  const std::string element = "1724010110abc-def";
  constexpr int kLinearModules = 33;
  Set(Id::Composite, 1);
  Set(Id::Code128Enable, 1);
  for (const Case& c : cases) {
    Set(Id::DataBarEnable, c.variant);
    Set(Id::UpcEanEnable, c.variant == 0 ? 1 : 0);
    const ModuleRows encoded = EncodeModules(
        {.symbology = c.symbology, .data = data, .option1 = c.component, .primary = c.primary, .inputMode = GS1_MODE});
    const int rowModules = c.component == 3 ? 3 : 2;  // CC-C rows are PDF417 rows
    ModuleRows modules;
    for (size_t r = 0; r + 2 < encoded.size(); ++r) modules.insert(modules.end(), rowModules, encoded[r]);
    modules.push_back(encoded[encoded.size() - 2]);  // the separator
    modules.insert(modules.end(), kLinearModules, encoded.back());
    for (const int moduleSize : {2, 3, 4, 5}) {
      for (int turns = 0; turns < 4; ++turns) {
        const int across = static_cast<int>((turns % 2 == 0 ? modules.size() : modules[0].size())) * moduleSize;
        const int along = static_cast<int>((turns % 2 == 0 ? modules[0].size() : modules.size())) * moduleSize;
        if (across > kFrameHeight - 40 || along > kFrameWidth - 40) continue;  // it would not fit the frame
        Image frame = SharpFrame(modules, {.moduleSize = moduleSize, .quarterTurns = turns});
        const auto got = Decode(frame);
        const bool read = got.size() == 2 && (c.linear.empty() || got[0].data == c.linear) && got[1].data == element;
        EXPECT_TRUE(read) << c.symbology << " " << c.primary << " CC-" << static_cast<char>('A' + c.component - 1)
                          << ", " << moduleSize << " px a module, " << turns << " quarter turns: " << got.size()
                          << " reads";
      }
    }
  }
}

// Seen in a mirror, with the mirrored-image setting: the outline's corners and the component's rows come the other way.
TEST_F(CompositeReads, ReadsTheComponentOverAMirroredUpcEan) {
  struct Case {
    int symbology;
    std::string primary, linear;
  };
  const Case cases[] = {
      {BARCODE_EANX_CC, "331234567890", "3312345678903"},
      {BARCODE_EANX_CC, "1234567", "12345670"},
      {BARCODE_UPCE_CC, "0123456", "01234565"},
  };
  const std::string element = "1724010110abc-def";
  constexpr int kLinearModules = 33;
  Set(Id::Composite, 1);
  Set(Id::UpcEanEnable, 1);
  Set(Id::ImageLayout, 1);
  for (const Case& c : cases) {
    const ModuleRows encoded = EncodeModules({.symbology = c.symbology,
                                              .data = "[17]240101[10]abc-def",
                                              .option1 = 1,
                                              .primary = c.primary,
                                              .inputMode = GS1_MODE});
    ModuleRows modules;
    for (size_t r = 0; r + 2 < encoded.size(); ++r) modules.insert(modules.end(), 2, encoded[r]);
    modules.push_back(encoded[encoded.size() - 2]);  // the separator
    modules.insert(modules.end(), kLinearModules, encoded.back());
    for (std::vector<bool>& row : modules) std::reverse(row.begin(), row.end());
    for (const int turns : {0, 3}) {
      Image frame = SharpFrame(modules, {.moduleSize = 3, .quarterTurns = turns});
      const auto got = Decode(frame);
      const bool read = got.size() == 2 && got[0].data == c.linear && got[1].data == element;
      EXPECT_TRUE(read) << c.symbology << " " << c.primary << ", " << turns << " quarter turns: " << got.size()
                        << " reads";
    }
  }
}

TEST_F(CompositeReads, GivesNothingForAComponentWithoutItsLinearSymbol) {
  const Artwork artwork = Encode({.symbology = BARCODE_EANX_CC,
                                  .data = "[21]A1B2C3",
                                  .option1 = 1,
                                  .primary = "331234567890",
                                  .inputMode = GS1_MODE});
  constexpr double kModule = 3;
  Image frame = BlankFrame({.moduleSize = kModule});
  Paint(frame, artwork, {.moduleSize = kModule});
  // Paper over the lower part, where the linear symbol stands.
  const int height = static_cast<int>(artwork.image.Height() / artwork.pixelsPerModule * kModule);
  for (int y = kFrameHeight / 2 - height / 2 + height / 3; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) frame.At(x, y) = 220;
  }
  Develop(frame, {.moduleSize = kModule});
  EXPECT_TRUE(Decode(frame).empty());
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

std::vector<Point>& ReadCorners() {
  static std::vector<Point> corners;
  return corners;
}

// With the precise-corner setting the outline follows the symbol's outer edges.
TEST_F(CompositeReads, PreciseCornersLieOnTheSymbolsOutline) {
  Set(Id::MicroPdf417Tuning, 1);
  const PropertyValue::Callback read = [](int32_t handle, int32_t) {
    std::array<uint8_t, 32> bytes{};
    PropertyValue out{std::span<uint8_t>(bytes)};
    ReadCorners().clear();
    if (!IntgGetProperty(handle, IntgPropertyId::ResultCorners, out)) return 1;
    for (int i = 0; i < 4; ++i) {
      const auto word = [&](int k) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + 4 * k, sizeof v);
        return v;
      };
      ReadCorners().push_back({word(2 * i), word(2 * i + 1)});
    }
    return 1;
  };
  Set(Id::ResultCallback, PropertyValue(read));
  const Artwork artwork = Encode({.symbology = BARCODE_MICROPDF417, .data = "Corners", .option2 = 2});
  constexpr double kModule = 3;
  Image frame = Photograph(artwork, {.moduleSize = kModule});
  Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
  ASSERT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
  ASSERT_EQ(ReadCorners().size(), 4U);
  const double w = artwork.image.Width() / artwork.pixelsPerModule * kModule;
  const double h = artwork.image.Height() / artwork.pixelsPerModule * kModule;
  const double left = kFrameWidth / 2 - w / 2, right = kFrameWidth / 2 + w / 2;
  const double top = kFrameHeight / 2 - h / 2, bottom = kFrameHeight / 2 + h / 2;
  for (const Point& p : ReadCorners()) {
    EXPECT_LT(std::min(std::abs(p.x - left), std::abs(p.x - right)), 2 * kModule) << p.x << "," << p.y;
    EXPECT_LT(std::min(std::abs(p.y - top), std::abs(p.y - bottom)), 2 * kModule) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

struct DamagedRead {
  std::string data;
  int32_t quality = 0;
};

std::vector<DamagedRead>& DamagedReads() {
  static std::vector<DamagedRead> reads;
  return reads;
}

// A blot of paper over part of the 2D part: the reads must still give the exact data, the correction having had
// something to do (quality below 100).
TEST_F(CompositeReads, DamagedSymbolsAreCorrectedToTheExactData) {
  const PropertyValue::Callback read = [](int32_t handle, int32_t) {
    std::array<uint8_t, 256> bytes{};
    PropertyValue out{std::span<uint8_t>(bytes)};
    DamagedRead r;
    if (IntgGetProperty(handle, IntgPropertyId::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
    r.quality = IntgGetNumber(handle, IntgPropertyId::ResultQuality).value_or(-1);
    DamagedReads().push_back(r);
    return 1;
  };
  Set(Id::ResultCallback, PropertyValue(read));
  Set(Id::Composite, 1);
  Set(Id::Code128Enable, 1);
  Set(Id::DataBarEnable, kLimitedOn);
  struct Case {
    ZintSymbol symbol;
    std::string component;  // the data of the 2D part
    double across, down;    // the blot's corner in parts of the symbol's width and height
    double width, height;   // and its size
  };
  const Case cases[] = {
      {{.symbology = BARCODE_MICROPDF417, .data = "Damaged MicroPDF417, still read exactly: 0123456789", .option2 = 4},
       "Damaged MicroPDF417, still read exactly: 0123456789",
       0.45,
       0.3,
       0.12,
       0.2},
      {{.symbology = BARCODE_DBAR_LTD_CC,
        .data = "[21]DAMAGEDBUTREAD0123",
        .option1 = 2,
        .primary = "0401234567890",
        .inputMode = GS1_MODE},
       "21DAMAGEDBUTREAD0123",
       0.5,
       0.15,
       0.12,
       0.15},
      {{.symbology = BARCODE_GS1_128_CC,
        .data = "[21]DAMAGED0123456789",
        .option1 = 3,
        .primary = "[01]12345678901231",
        .inputMode = GS1_MODE},
       "21DAMAGED0123456789",
       0.45,
       0.05,
       0.1,
       0.12},
  };
  constexpr double kModule = 3;
  for (const Case& c : cases) {
    const Artwork artwork = Encode(c.symbol);
    Image frame = BlankFrame({.moduleSize = kModule});
    Paint(frame, artwork, {.moduleSize = kModule});
    const double width = artwork.image.Width() / artwork.pixelsPerModule * kModule;
    const double height = artwork.image.Height() / artwork.pixelsPerModule * kModule;
    const int left = static_cast<int>(kFrameWidth / 2 - width / 2 + c.across * width);
    const int top = static_cast<int>(kFrameHeight / 2 - height / 2 + c.down * height);
    for (int y = top; y < top + static_cast<int>(c.height * height); ++y) {
      for (int x = left; x < left + static_cast<int>(c.width * width); ++x) frame.At(x, y) = 220;
    }
    Develop(frame, {.moduleSize = kModule});
    DamagedReads().clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    ASSERT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    const auto component =
        std::ranges::find_if(DamagedReads(), [&](const DamagedRead& r) { return r.data == c.component; });
    ASSERT_NE(component, DamagedReads().end()) << c.component;
    EXPECT_LT(component->quality, 100) << c.component;
    if (c.symbol.symbology != BARCODE_MICROPDF417) {
      EXPECT_EQ(DamagedReads().size(), 2U) << c.component;  // the linear symbol too
    }
  }
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

// zint's MicroPDF417 of four rows of four columns with other data codewords (eight), their check codewords computed
// here: for codewords that no encoder writes.
ModuleRows MicroPdfWith(std::vector<int> words) {
  using namespace pdf417;
  constexpr int kCheckWords = 8;
  constexpr int kColumns = 4;
  constexpr int kFirstRowCluster = 46;  // the size's first left row address, less one
  std::vector<int> generator{1};
  for (int root = 1; root <= kCheckWords; ++root) {
    generator.push_back(0);
    for (int i = root; i > 0; --i)
      generator[i] = kGf929.Subtract(generator[i], kGf929.Multiply(generator[i - 1], kGf929.Power(root)));
  }
  std::vector<int> rest = words;
  rest.resize(words.size() + kCheckWords);
  for (size_t i = 0; i < words.size(); ++i) {
    for (int k = kCheckWords; k >= 0; --k)
      rest[i + k] = kGf929.Subtract(rest[i + k], kGf929.Multiply(rest[i], generator[k]));
  }
  for (const int remainder : std::span(rest).last(kCheckWords)) words.push_back(kGf929.Negate(remainder));

  ModuleRows rows = EncodeModules({.symbology = BARCODE_MICROPDF417, .data = "A", .option2 = kColumns});
  for (int i = 0; i < std::ssize(words); ++i) {
    const int cluster = (kFirstRowCluster + i / kColumns) % kClusters;
    auto module = rows[i / kColumns].begin() + MicroColumnStart(kColumns, i % kColumns);
    for (bool bar = false; const int width : kCodewordPatterns[cluster * kCodewordValues + words[i]])
      module = std::fill_n(module, width, bar = !bar);
  }
  return rows;
}

// A symbol whose data cannot be interpreted gives no result, not the text read before the fault; nor does a
// component of a composite symbol found without its linear symbol.
TEST_F(CompositeReads, AStandAloneSymbolGivesNothingButTheTextOfValidData) {
  constexpr int kPad = 900;
  const auto pairs = [](char a, char b) { return (a - 'A') * 30 + (b - 'A'); };
  struct Case {
    std::vector<int> words;
    std::string data;  // empty: nothing is reported
  };
  const Case cases[] = {
      {{pairs('A', 'B'), pairs('C', 'D'), kPad, kPad, kPad, kPad, kPad, kPad}, "ABCD"},
      {{pairs('A', 'B'), pairs('C', 'D'), 924, 1, 2, kPad, kPad, kPad}, ""},  // a 924 run of two codewords
      {{920, pairs('A', 'B'), kPad, kPad, kPad, kPad, kPad, kPad}, ""},       // a composite's component
  };
  for (const Case& c : cases) {
    Image frame = Photograph(DrawModules(MicroPdfWith(c.words), 2), {.moduleSize = 3});
    const auto got = Decode(frame);
    if (c.data.empty()) {
      EXPECT_TRUE(got.empty()) << got.front().data;
    } else {
      ASSERT_EQ(got.size(), 1U);
      EXPECT_EQ(got[0].data, c.data);
    }
  }
}

}  // namespace
}  // namespace kestro
