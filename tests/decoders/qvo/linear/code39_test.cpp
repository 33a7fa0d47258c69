/*
 * Exercises the linear engine's reading of Code 39: both scan directions, the check modes, full
 * ASCII, dollar stops and the conversion to a nine-digit number. Text with its start and stop
 * characters is turned into module widths, scaled and decoded by a bench; one test scans rendered
 * Zint frames instead. Options are bits in bytes 0 and 1 of store 'B', written before Restart and
 * then the decode. Cases with different settings use a fresh bench, so none inherits another's.
 */
#include "decoders/qvo/linear/symbologies/code39.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bench.h"
#include "decoders/symbology/linear/code39.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// Widths of a Code 39 text (start and stop included) in modules, wide = `wide`.
std::vector<int> Modules(std::string_view text, int wide = 3) {
  std::vector<int> m;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every character of the text must be in kAlphabet, the start and stop included, since the
    // position found is used as an index unchecked.
    const uint16_t p = code39::kPatterns[code39::kAlphabet.find(text[i])];
    // Bit 8 of the pattern is the first element and a set bit means wide. One narrow space
    // separates characters but none follows the last, so n characters give 10n - 1 elements and
    // the line ends with a bar.
    for (int e = 0; e < 9; ++e) m.push_back(p >> (8 - e) & 1 ? wide : 1);
    if (i + 1 < text.size()) m.push_back(1);
  }
  return m;
}

TEST(QvoCode39, ReadsElementWidthsFromEitherEnd) {
  for (const bool reversed : {false, true}) {
    LinearBench bench;
    auto widths = Scaled(Modules("*CODE-39 $/+%*"), 4);
    if (reversed) std::reverse(widths.begin(), widths.end());
    bench.DecodeWidths(widths, true);
    EXPECT_EQ(bench.Text(), "CODE-39 $/+%") << reversed;
    EXPECT_EQ(bench.Aim(), "]A0");
    EXPECT_EQ(bench.engine.result.symbology, 13);
  }
}

struct SettingCase {
  const char* name;
  uint8_t byte0, byte1;
  std::string symbol;
  std::string text;
  std::string aim;
};

TEST(QvoCode39, CheckCharactersFullAsciiAndDollarStops) {
  const auto check = [](std::string_view data) {
    int sum = 0;
    for (const char c : data) sum += int(code39::kAlphabet.find(c));
    // "ABC12" sums to 10 + 11 + 12 + 1 + 2 = 36, so its check character is '-'. The modulo 43
    // can't pick '*', which lies beyond the 43 data characters.
    return std::string(data) + code39::kAlphabet[size_t(sum % 43)];
  };
  // Bits 6 and 7 of byte 0 choose the check mode, bit 1 full ASCII and bit 4 dollar stops; byte 1
  // set to 1 sends the check character. In full ASCII "+A" is 'a' and "%U" is NUL, so that
  // expected string needs an explicit length.
  const std::vector<SettingCase> cases = {
      {"check stripped", 0x25 | 1 << 6, 0, "*" + check("ABC12") + "*", "ABC12", "]A3"},
      {"check sent", 0x25 | 1 << 6, 1, "*" + check("ABC12") + "*", check("ABC12"), "]A1"},
      {"full ascii", 0x25 | 1 << 1, 0, "*+A%U+B*", std::string("a\0b", 3), "]A4"},
      {"dollar stops", 0x01 | 0x04 | 1 << 4, 0, "$AB12$", "AB12", "]X0"},
  };
  for (const SettingCase& c : cases) {
    LinearBench bench;
    bench.SetByte('B', 0, c.byte0);
    bench.SetByte('B', 1, c.byte1);
    bench.Restart();
    bench.DecodeWidths(Scaled(Modules(c.symbol), 4), true);
    EXPECT_EQ(bench.Text(), c.text) << c.name;
    EXPECT_EQ(bench.Aim(), c.aim) << c.name;
  }
  LinearBench bench;
  bench.SetByte('B', 0, 0x25 | 1 << 6);
  bench.Restart();
  // Z has the value 35 where the sum calls for 36, so this differs from a good symbol only in its
  // check.
  bench.DecodeWidths(Scaled(Modules("*ABC12Z*"), 4), true);
  EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded) << "a wrong check character";
}

// Check mode 2: '*', six digits, a modulo-11 check digit and '*', the digit nearest the check weighted 7 and the
// farthest 2: 2 x 1 + 3 x 2 + 4 x 3 + 5 x 4 + 6 x 5 + 7 x 6 = 112 leaves 2. Weighted the other way round the same
// digits would leave 0.
TEST(QvoCode39, SevenDigitModulo11Check) {
  constexpr uint8_t kCheckModeTwo = 0x25 | 2 << 6;
  const std::vector<SettingCase> cases = {
      {"check stripped", kCheckModeTwo, 0, "*1234562*", "123456", "]X0"},
      {"check sent", kCheckModeTwo, 1, "*1234562*", "1234562", "]A0"},
      {"weighted from the far end", kCheckModeTwo, 0, "*1234560*", "", ""},
      {"not seven digits", kCheckModeTwo, 0, "*12345622*", "", ""},
  };
  for (const SettingCase& c : cases) {
    LinearBench bench;
    bench.SetByte('B', 0, c.byte0);
    bench.SetByte('B', 1, c.byte1);
    bench.Restart();
    bench.DecodeWidths(Scaled(Modules(c.symbol), 4), true);
    // Rows with empty text and AIM expect no decode, and the bench's text is consulted only after
    // a decode.
    const bool decoded = bench.engine.result.kind == QvoResultKind::Decoded;
    EXPECT_EQ(decoded ? bench.Text() : "", c.text) << c.name;
    EXPECT_EQ(decoded ? bench.Aim() : "", c.aim) << c.name;
  }
}

TEST(QvoCode39, ReadsZintFramesBothWays) {
  for (const double angle : {0.0, 180.0}) {
    for (const double moduleSize : {2.0, 3.0}) {
      LinearBench bench;
      bench.Show(Photograph(Encode({.symbology = BARCODE_CODE39, .data = "K39-$/+%"}),
                            {.moduleSize = moduleSize, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << angle << " " << moduleSize;
      EXPECT_EQ(bench.Text(), "K39-$/+%") << angle << " " << moduleSize;
    }
  }
}

TEST(QvoCode39, CpiConversion) {
  // "000000" is the number 000000000, whose ninth digit checks; "00000B" is 000000010, whose ninth digit should be 2.
  for (const bool transmit : {false, true}) {
    LinearBench bench;
    bench.SetByte('B', 0, 0x25 | 3 << 6);
    bench.SetByte('B', 1, transmit ? 1 : 0);
    bench.Restart();
    bench.DecodeWidths(Scaled(Modules("*000000*"), 4), true);
    // Six base-32 characters stand for nine digits; the ninth is the check and is dropped unless
    // it is to be transmitted.
    EXPECT_EQ(bench.Text(), transmit ? "000000000" : "00000000");
    EXPECT_EQ(bench.engine.result.symbology, 29);
    EXPECT_EQ(bench.Aim(), "]X0");
  }
  // A number whose last digit does not check stays plain Code 39.
  LinearBench bench;
  // B counts as 10, giving 000000010: the eighth digit, 1, is doubled to 2, which does not match
  // the final 0. Unlike the other check modes, this one falls back to the six characters as
  // printed instead of refusing the symbol.
  bench.SetByte('B', 0, 0x25 | 3 << 6);
  bench.Restart();
  bench.DecodeWidths(Scaled(Modules("*00000B*"), 4), true);
  EXPECT_EQ(bench.engine.result.symbology, 13);
  EXPECT_EQ(bench.Text(), "00000B");
}

}  // namespace
}  // namespace kestro::qvo
