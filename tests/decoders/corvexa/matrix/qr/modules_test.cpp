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

// No independent encoder makes Model 1, so this one is written by hand, apart from the decoder's walk, masks, format
// words and checks: only the sizes of the blocks are the decoder's.
namespace model1 {

// The codeword blocks in the order in which they are laid out from the bottom right corner; `along` counts rows and
// `across` columns. A block is 8 modules, its most significant bit first.
std::vector<Point> Walk(int size) {
  std::vector<Point> order;
  const int n = size;
  // Two modules across and four along, or four across and two along; from the far end.
  const auto tall = [&](int along, int across) {
    for (int a = along + 3; a >= along; --a) {
      for (const int c : {across + 1, across}) order.push_back({c, a});
    }
  };
  const auto wide = [&](int along, int across) {
    for (const int a : {along + 1, along}) {
      for (int c = across + 3; c >= across; --c) order.push_back({c, a});
    }
  };
  // Every second block along the two far edges is an extension pattern.
  const auto isExtension = [&](int start) { return start != 9 && (n - start) % 8 == 4; };
  tall(n - 4, n - 2);  // its first four modules are the fixed corner
  for (int along = n - 8; along > 8; along -= 4) {
    if (!isExtension(along)) tall(along, n - 2);
  }
  for (int along = n - 4; along > 8; along -= 4) tall(along, n - 4);
  for (int along = n - 2; along > 8; along -= 2) wide(along, n - 8);
  for (int across = n - 12; across > 8; across -= 4) {
    for (int along = n - 2; along > 6; along -= 2) {
      if (along != n - 2 || !isExtension(across)) wide(along, across);
    }
    for (const int along : {4, 2, 0}) wide(along, across);
  }
  for (int along = n - 12; along > 8; along -= 4) tall(along, 7);
  for (const int across : {4, 2, 0}) {
    for (int along = n - 12; along > 8; along -= 4) tall(along, across);
  }
  return order;
}

// BCH (15, 5), generator x^10 + x^8 + x^5 + x^4 + x^2 + x + 1, masked with Model 1's pattern.
uint32_t FormatWord(int value) {
  constexpr uint32_t kGenerator = 0b101'0011'0111;
  constexpr uint32_t kModel1Mask = 0b010'1000'0010'0101;
  uint32_t remainder = static_cast<uint32_t>(value) << 10;
  for (int bit = 14; bit >= 10; --bit) {
    if ((remainder >> bit & 1) != 0) remainder ^= kGenerator << (bit - 10);
  }
  return (static_cast<uint32_t>(value) << 10 | remainder) ^ kModel1Mask;
}

// GF(256) with x^8 + x^4 + x^3 + x^2 + 1.
uint8_t Multiply(uint8_t a, uint8_t b) {
  unsigned product = 0;
  for (unsigned high = a; b != 0; b >>= 1, high = high << 1 ^ (high & 0x80 ? 0x11D : 0)) {
    if ((b & 1) != 0) product ^= high;
  }
  return static_cast<uint8_t>(product);
}

// The remainder of data x^checks over the product of (x - 2^i), i = 0 .. checks - 1.
Bytes Checks(ByteView data, int checks) {
  std::vector<uint8_t> generator{1};
  for (uint8_t root = 1; static_cast<int>(generator.size()) <= checks; root = Multiply(root, 2)) {
    generator.push_back(0);
    for (size_t i = generator.size() - 1; i > 0; --i) generator[i] ^= Multiply(generator[i - 1], root);
  }
  Bytes remainder(checks, 0);
  for (const uint8_t word : data) {
    const uint8_t factor = word ^ remainder.front();
    remainder.erase(remainder.begin());
    remainder.push_back(0);
    for (int i = 0; i < checks; ++i) remainder[i] ^= Multiply(factor, generator[i + 1]);
  }
  return remainder;
}

// i counts the rows as printed and j the columns.
bool MaskInverts(int mask, int i, int j) {
  const std::array<bool, 8> conditions{(i + j) % 2 == 0,
                                       i % 2 == 0,
                                       j % 3 == 0,
                                       (i + j) % 3 == 0,
                                       (i / 2 + j / 3) % 2 == 0,
                                       i * j % 2 + i * j % 3 == 0,
                                       (i * j % 2 + i * j % 3) % 2 == 0,
                                       (i * j % 3 + (i + j) % 2) % 2 == 0};
  return conditions[mask];
}

// Byte mode: its indicator fills the first codeword, which has four bits.
Bytes Codewords(std::string_view text, int version, const BlockLayout& layout) {
  constexpr uint8_t kByteMode = 4;
  Bytes words{kByteMode};
  if (version >= 10) words.push_back(0);
  words.push_back(static_cast<uint8_t>(text.size()));
  words.insert(words.end(), text.begin(), text.end());
  words.push_back(0);  // the terminator, where there is room, and padding
  for (int pad = 0; static_cast<int>(words.size()) < layout.dataWords; ++pad) words.push_back(pad % 2 ? 0x11 : 0xEC);
  words.resize(layout.dataWords);
  // The blocks follow each other: all their data, then all their checks.
  for (int block = 0; block < layout.blocks; ++block) {
    const Bytes checks =
        Checks(ByteView(words).subspan(layout.DataStartOf(block), layout.DataWordsOf(block)), layout.checksPerBlock);
    words.insert(words.end(), checks.begin(), checks.end());
  }
  return words;
}

// The finders and timing patterns are those of a Model 2 symbol of the same size.
ModuleRows Encode(std::string_view text, int version, int formatValue) {
  constexpr int kFormatLine = 8;
  const int size = SizeOfVersion(version);
  const BlockLayout layout = *BlocksOf(Model::One, version, LevelOfFormat(formatValue));
  const Bytes words = Codewords(text, version, layout);
  const std::vector<Point> walk = Walk(size);
  // Where the blocks do not fill the symbol, what is left over stays unused.
  const size_t codewords = walk.size() / 8;
  EXPECT_EQ(walk.size() % 8, 0u);
  EXPECT_LE(words.size(), codewords) << version;
  EXPECT_LT(codewords - words.size(), words.size() / layout.blocks) << version;

  ModuleRows rows = EncodeModules({.symbology = BARCODE_QRCODE, .data = "0", .option2 = version});
  const auto set = [&](Point place, bool dark) { rows[place.y][place.x] = dark; };
  for (size_t bit = 4; bit < std::min(walk.size(), 8 * words.size()); ++bit) {
    const auto [across, along] = walk[bit];
    const bool dark = (words[bit / 8] >> (7 - bit % 8) & 1) != 0;
    set({across, along}, dark != MaskInverts(formatValue & 7, along, across));
  }
  // One copy beside the first finder; the other is split between the other two.
  const uint32_t format = FormatWord(formatValue);
  const auto formatBit = [&](int bit) { return (format >> bit & 1) != 0; };
  const std::array<int, 7> nearHigh{0, 1, 2, 3, 4, 5, 7};
  const std::array<int, 8> nearLow{8, 7, 5, 4, 3, 2, 1, 0};
  for (int k = 0; k < 7; ++k) {
    set({nearHigh[k], kFormatLine}, formatBit(14 - k));
    set({kFormatLine, size - 1 - k}, formatBit(14 - k));
  }
  for (int k = 0; k < 8; ++k) {
    set({kFormatLine, nearLow[k]}, formatBit(7 - k));
    set({size - 8 + k, kFormatLine}, formatBit(7 - k));
  }
  return rows;
}

}  // namespace model1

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

// Its one format copy corrects two bits; the codes lie seven apart, so three wrong bits leave no code near enough.
TEST_F(QrModulesTest, AMicroFormatCorrectsTwoBitsAndNoMore) {
  rows = EncodeModules({BARCODE_MICROQR, "12345", 2, 3});
  rows[8][1].flip();
  rows[3][8].flip();
  EXPECT_EQ(DecodeMicro(), "1:12345");
  rows[8][6].flip();
  EXPECT_EQ(DecodeMicro(), "refused");
}

TEST_F(QrModulesTest, ReadsEveryModel1VersionAndLevel) {
  for (int version = 1; version <= kMaxModel1Version; ++version) {
    for (int level = 0; level < 4; ++level) {
      SCOPED_TRACE(testing::Message() << version << " level " << level);
      rows = model1::Encode("Model 1", version, level << 3 | version % 8);
      EXPECT_EQ(Decode(), "0:Model 1");
      EXPECT_EQ(ctx.rs.located, 0) << "every codeword where the walk put it";
      rows[12][12].flip();
      EXPECT_EQ(Decode(), "0:Model 1");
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
  const auto read = rig.Read(Photograph(DrawModules(model1::Encode("Model 1", 3, 5)), {.moduleSize = 5, .angle = 20}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->aim + read->data, "]Q0Model 1");
}

}  // namespace
}  // namespace kestro::qr
