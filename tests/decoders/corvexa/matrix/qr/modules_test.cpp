// From a matrix of modules to text, without any image.
#include "decoders/corvexa/matrix/qr/modules.h"

#include "base/bit_reader.h"
#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/matrix/qr/data.h"
#include "decoders/corvexa/support.h"
#include "decoders/symbology/qr/placement.h"

namespace kestro::qr {
namespace {

constexpr int ZintMask(int mask) { return (mask + 1) << 8; }

// '0' and '1'; anything else is for the eye.
Bytes Packed(std::string_view bits) {
  Bytes bytes;
  int count = 0;
  for (const char bit : bits) {
    if (bit != '0' && bit != '1') continue;
    if (count % 8 == 0) bytes.push_back(0);
    bytes.back() |= (bit - '0') << (7 - count++ % 8);
  }
  return bytes;
}

// No independent encoder makes Model 1.
ModuleRows EncodeModel1(std::string_view text, int version, int formatValue) {
  const BlockLayout layout = *BlocksOf(Model::One, version, LevelOfFormat(formatValue));
  Bytes words{0x04, static_cast<uint8_t>(text.size())};
  if (version >= 10) words.insert(words.begin() + 1, 0);
  words.insert(words.end(), text.begin(), text.end());
  words.resize(layout.dataWords);
  std::vector<int> generator{1};
  for (int root = 0; root < layout.checksPerBlock; ++root) {
    generator.push_back(0);
    for (int i = root + 1; i > 0; --i) generator[i] ^= kGf256Qr.Multiply(generator[i - 1], kGf256Qr.Power(root));
  }
  for (int block = 0; block < layout.blocks; ++block) {
    Bytes rest = ToBytes(ByteView(words).subspan(layout.DataStartOf(block), layout.DataWordsOf(block)));
    rest.resize(rest.size() + layout.checksPerBlock);
    for (int i = 0; i < layout.DataWordsOf(block); ++i) {
      for (int k = layout.checksPerBlock; k >= 0; --k) rest[i + k] ^= kGf256Qr.Multiply(rest[i], generator[k]);
    }
    words.insert(words.end(), rest.end() - layout.checksPerBlock, rest.end());
  }

  ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = "0", .option2 = version});
  BitReader bits(words);
  WalkModel1(version,
             [&](int x, int y) { rows[y][x] = bits.ReadBit() != MaskInverts(MaskOfFormat(formatValue), x, y); });
  const uint32_t format = kFormatWords[formatValue] ^ kModel1FormatMask;
  const int size = SizeOfVersion(version);
  for (int bit = 0; bit < kFormatBits; ++bit) {
    const bool dark = format >> bit & 1;
    rows[8][bit < 8 ? size - 1 - bit : bit == 8 ? 7 : 14 - bit] = dark;
    rows[bit < 6 ? bit : bit < 8 ? bit + 1 : size - 15 + bit][8] = dark;
  }
  return rows;
}

class QrModulesTest : public testing::Test {
 protected:
  std::string Decode() {
    const int version = VersionOfSize(rows.size());
    const auto format = ReadFormat(modules, rows.size());
    const auto data = format ? ReadData(ctx, modules, version, *format) : std::nullopt;
    return Message(data && DecodeMessage(ctx, *data, format->model, version));
  }

  std::string DecodeMicro() {
    const auto format = ReadMicroFormat(modules);
    const auto data = format ? ReadMicroData(ctx, modules, *format) : std::nullopt;
    return Message(data && DecodeMicroMessage(ctx, *data, SymbolOfMicroFormat(*format)));
  }

  std::string Message(bool read) const {
    return read ? static_cast<char>(ctx.result.aim.modifier) + (":" + std::string(ctx.result.message.Text()))
                : "refused";
  }

  CvxRig rig;
  CorvexaContext& ctx = rig.ctx;
  ModuleRows rows;
  int rowsInView = kMaxSize;
  const ModuleSource modules = [this](int x, int y) { return y < rowsInView ? rows[y][x] : kCvxOutside; };
};

TEST_F(QrModulesTest, ReadsEveryVersionAndLevelWithoutCorrection) {
  for (int version = 1; version <= kMaxVersion; ++version) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(testing::Message() << version << " level " << level);
      std::string text = "x";
      for (int i = 1; i < version * version / 2; ++i)
        text += i % 40 < 12 ? 'a' + i % 7 : i % 40 < 25 ? 'A' + i % 9 : '0' + i % 10;
      rows = EncodeModules({BARCODE_QRCODE, text, level, version, ZintMask((version + level) % 8)});
      ASSERT_EQ(Decode(), "1:" + text);
      EXPECT_EQ(ctx.rs.safetyMargin, 100);
      if (version >= kFirstVersionWithVersionInfo) {
        EXPECT_EQ(ReadVersion(modules, rows.size()), version);
      }
    }
  }
}

TEST_F(QrModulesTest, ReadsEveryMicroSymbolWithEveryMask) {
  const std::tuple<int, int, std::string> symbols[] = {
      {1, 1, "12345"},       {2, 1, "AB-123"},           {2, 2, "12345678"},      {3, 1, "lower-cas"},
      {3, 2, "A1234567890"}, {4, 1, "abc0123456789DEF"}, {4, 2, "thirteen byte"}, {4, 3, "1"}};
  for (const auto& [version, level, text] : symbols) {
    for (int mask = 0; mask < 4; ++mask) {
      rows = EncodeModules({BARCODE_MICROQR, text, level, version, ZintMask(mask)});
      EXPECT_EQ(DecodeMicro(), "1:" + text);
      EXPECT_EQ(ctx.rs.located, 0);
    }
  }
  rows = EncodeModules({.symbology = BARCODE_MICROQR, .data = "点茗", .inputMode = UNICODE_MODE});
  EXPECT_EQ(DecodeMicro(), "1:\x93\x5F\xE4\xAA");
}

TEST_F(QrModulesTest, ReadsEveryModel1VersionAndLevel) {
  for (int version = 1; version <= kMaxModel1Version; ++version) {
    for (int level = 0; level < 4; ++level) {
      rows = EncodeModel1("Model 1", version, level << 3 | version % 8);
      rows[12][12].flip();
      EXPECT_EQ(Decode(), "0:Model 1") << version;
    }
  }
}

TEST_F(QrModulesTest, CorrectsErrorsAndModulesOutsideTheImage) {
  const std::string text = "Damaged, but still the same";
  rows = EncodeModules({BARCODE_QRCODE, text, 4, 5});
  for (int i = 0; i < 64; ++i) rows[12 + i / 8][12 + i % 8].flip();
  rowsInView = rows.size() - 1;
  EXPECT_EQ(Decode(), "1:" + text);
  EXPECT_GT(ctx.rs.erasures, 0);
  for (int i = 0; i < 400; ++i) rows[9 + i / 20][9 + i % 20] = i % 3 == 0;
  EXPECT_EQ(Decode(), "refused");
}

TEST_F(QrModulesTest, FormatCopiesMayDisagreeInFiveBits) {
  rows = EncodeModules({BARCODE_QRCODE, "format"});
  for (int x = 0; x < 5; ++x) rows[8][x].flip();
  EXPECT_EQ(Decode(), "1:format");
  rows[8][5].flip();
  EXPECT_EQ(Decode(), "refused");
}

TEST_F(QrModulesTest, DecodesTheModesOfTheEncoder) {
  const std::pair<ZintSymbol, std::string> cases[] = {
      {{.data = "点茗点茗", .inputMode = UNICODE_MODE}, "1:\x93\x5F\xE4\xAA\x93\x5F\xE4\xAA"},
      {{.data = "[10]AB%CDEFGHIJ[21]KLMNOP", .inputMode = GS1_MODE}, "3:10AB%CDEFGHIJ\03521KLMNOP"},
      {{.data = "short", .eci = 9}, "2:short"},
      {{.data = "longer", .eci = 900}, "2:longer"},
      {{.data = "longest", .eci = 20000}, "2:longest"},
  };
  for (auto [symbol, expected] : cases) {
    symbol.symbology = BARCODE_QRCODE;
    rows = EncodeModules(symbol);
    EXPECT_EQ(Decode(), expected);
  }
}

TEST_F(QrModulesTest, DecodesRareModesAndRefusesImpossibleData) {
  const std::pair<const char*, const char*> cases[] = {
      {"1001 00100101  0100 00000001 01000001", "5:37A"},
      {"1001 11000001  0100 00000001 01000001", "5:]A"},
      {"1101 0001 00000001 0001111000000  0000", "1:\xB0\xA1"},
      {"0100 00000001 01000001  0011 11111111", "1:A"},  // structured append anywhere but first ends the data
      {"0100 00000011 01000001 0000", "refused"},        // a count beyond the data
      {"0010 000000010 11111101001", "refused"},         // 45 x 45
      {"0001 0000000011 1111101000", "refused"},         // 1000
  };
  for (const auto& [bits, expected] : cases)
    EXPECT_EQ(Message(DecodeMessage(ctx, Packed(bits), Model::Two, 1)), expected);
  rig.Set({{MenuTag::QrMin, 4}});
  EXPECT_EQ(Message(DecodeMessage(ctx, Packed(cases[0].first), Model::Two, 1)), "refused");
}

TEST(QrModel1, ReadsFromAFrame) {
  CvxRig rig({{MenuTag::QrOn, 1}, {MenuTag::MaxRounds, 0}});
  const auto read = rig.Read(Photograph(DrawModules(EncodeModel1("Model 1", 3, 5)), {.moduleSize = 5, .angle = 20}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->aim + read->data, "]Q0Model 1");
}

}  // namespace
}  // namespace kestro::qr
