// From module matrices of the independent encoder to text, without a camera: every version, level and mask, each kind
// of data segment, and the segment faults that drop a symbol.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/hanxin/context.h"
#include "support/frames.h"

namespace kestro {
namespace {

IntgHanXinContext& Context() {
  static IntgHanXinContext hx;
  return hx;
}

// The symbol's modules, as the lattice would have sampled them upright, read to text; empty when any stage fails.
std::string ReadMatrix(const ModuleRows& rows, int orientation = 1) {
  IntgHanXinContext& hx = Context();
  hx.sampledSize = static_cast<int>(rows.size());
  hx.orientation = orientation;
  for (int r = 0; r < hx.sampledSize; ++r) {
    for (int c = 0; c < hx.sampledSize; ++c) hx.Binary(r, c) = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
  if (!IntgHxReadFunctionInfo(hx) || !IntgHxReadCodewords(hx) || !IntgHxCorrectCodewords(hx)) return {};
  if (!IntgHxDecodeData(hx)) return {};
  return std::string(reinterpret_cast<const char*>(hx.text.data()), static_cast<size_t>(hx.length));
}

ModuleRows HanXin(const std::string& data, int version, int level, int mask = -1) {
  return EncodeModules({.symbology = BARCODE_HANXIN,
                        .data = data,
                        .option1 = level,
                        .option2 = version,
                        .option3 = mask < 0 ? 0 : (mask + 1) << 8});
}

bool Fits(const std::string& text, int version, int level) {
  try {
    return HanXin(text, version, level).size() == static_cast<size_t>(hanxin::SymbolSize(version));
  } catch (const std::exception&) {
    return false;
  }
}

// The longest run of random letters that the version holds at the level, so that every block carries data.
std::string Filling(int version, int level, std::mt19937& random) {
  constexpr int kMostLetters = 8000;
  std::uniform_int_distribution<int> letter(0, 25);
  std::string letters(kMostLetters, ' ');
  for (char& c : letters) c = static_cast<char>('A' + letter(random));
  int low = 0, high = kMostLetters;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if (Fits(letters.substr(0, static_cast<size_t>(middle)), version, level)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return letters.substr(0, static_cast<size_t>(low));
}

TEST(HanXinMatrix, EveryVersionAndLevelReadsItsData) {
  std::mt19937 random(5);
  for (int version = 1; version <= hanxin::kVersions; ++version) {
    for (int level = 1; level <= hanxin::kLevels; ++level) {
      const std::string text = Filling(version, level, random);
      ASSERT_FALSE(text.empty()) << version;
      EXPECT_EQ(ReadMatrix(HanXin(text, version, level)), "]h0" + text) << "version " << version << ", level " << level;
    }
  }
}

TEST(HanXinMatrix, EveryMaskAndTurnReads) {
  for (int mask = 0; mask < 4; ++mask) {
    const ModuleRows rows = HanXin("Mask test 0123456789", 4, 2, mask);
    const int n = static_cast<int>(rows.size());
    // The grid as the lattice sees the symbol turned: orientation 2 maps (a, b) to (b, n - 1 - a).
    ModuleRows turned(rows.size(), std::vector<bool>(rows.size()));
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) turned[static_cast<size_t>(b)][static_cast<size_t>(n - 1 - a)] = rows[a][b];
    }
    EXPECT_EQ(ReadMatrix(rows), "]h0Mask test 0123456789") << mask;
    EXPECT_EQ(ReadMatrix(turned, 2), "]h0Mask test 0123456789") << mask;
  }
}

TEST(HanXinMatrix, SegmentsOfEveryKind) {
  struct Case {
    std::string data;
    std::string expected;  // as GB 18030 bytes
    int inputMode = DATA_MODE;
  };
  const Case cases[] = {
      {"12345678901234567", "12345678901234567"},  // numeric, ending in a group of two
      {"Mixed Text, with ~punctuation~ & 2025!", "Mixed Text, with ~punctuation~ & 2025!"},
      {"\x80\x81\x82", "\x80\x81\x82"},                                // binary
      {"\xe6\xb1\x89\xe4\xbf\xa1", "\xba\xba\xd0\xc5", UNICODE_MODE},  // two GB 2312 characters of region one
  };
  for (const Case& c : cases) {
    const ModuleRows rows = EncodeModules({.symbology = BARCODE_HANXIN, .data = c.data, .inputMode = c.inputMode});
    EXPECT_EQ(ReadMatrix(rows), "]h0" + c.expected) << c.data;
  }
}

// Hand-made data codewords for the segment faults.
std::string ReadCodewords(std::initializer_list<int> bits, int width) {
  IntgHanXinContext& hx = Context();
  std::string stream;
  // Each entry is written with the width that precedes it in the list: pairs (value, bits).
  (void)width;
  auto it = bits.begin();
  while (it != bits.end()) {
    const int value = *it++;
    const int n = *it++;
    for (int b = n - 1; b >= 0; --b) stream += ((value >> b) & 1) != 0 ? '1' : '0';
  }
  while (stream.size() % 8 != 0) stream += '0';
  hx.dataCount = static_cast<int>(stream.size() / 8);
  for (int i = 0; i < hx.dataCount; ++i)
    hx.codewords[static_cast<size_t>(i)] = std::stoi(stream.substr(8 * i, 8), nullptr, 2);
  if (!IntgHxDecodeData(hx)) return "dropped";
  return std::string(reinterpret_cast<const char*>(hx.text.data()) + 3, static_cast<size_t>(hx.length - 3));
}

TEST(HanXinSegments, NumericEndsKeepTheirDigitsAndFaultsDropTheSymbol) {
  EXPECT_EQ(ReadCodewords({1, 4, 5, 10, 1021, 10}, 0), "5");
  EXPECT_EQ(ReadCodewords({1, 4, 45, 10, 1022, 10}, 0), "45");
  EXPECT_EQ(ReadCodewords({1, 4, 123, 10, 1023, 10}, 0), "123");
  EXPECT_EQ(ReadCodewords({2, 4, 10, 6, 63, 6, 1, 4, 1021, 10}, 0), "dropped");  // an end with no group before it
  EXPECT_EQ(ReadCodewords({1, 4, 123, 10}, 0), "dropped");                       // no end before the data runs out
  EXPECT_EQ(ReadCodewords({3, 4, 4, 13, 0x41, 8}, 0), "dropped");                // a count beyond the data
  EXPECT_EQ(ReadCodewords({2, 4, 10, 6, 62, 6, 33, 6, 63, 6}, 0), "A%");         // text with a switch to its second set
}

TEST(HanXinSegments, TheBinaryCountOptionDropsTheFirstByte) {
  IntgSettings& settings = IntgEngineSettings();
  settings[IntgSetting::HanXinDropFirstByte] = 1;
  EXPECT_EQ(ReadCodewords({3, 4, 1, 13, 0x41, 8}, 0), "");
  EXPECT_EQ(ReadCodewords({3, 4, 2, 13, 0x41, 8, 0x42, 8}, 0), "B");
  settings[IntgSetting::HanXinDropFirstByte] = 0;
  EXPECT_EQ(ReadCodewords({3, 4, 2, 13, 0x41, 8, 0x42, 8}, 0), "AB");
}

}  // namespace
}  // namespace kestro
