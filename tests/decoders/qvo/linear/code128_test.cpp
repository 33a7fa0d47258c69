/*
 * Exercises the linear engine's reading of Code 128, mostly from element widths built here and in
 * two tests from rendered Zint frames. A list of symbol values, start character first, gains its
 * check value, is turned into module widths and scaled; the bench hands these to the engine, and
 * the tests compare the text, AIM identifier and symbology number it leaves in its result. Where a
 * set-up byte is changed, Restart follows before anything is decoded. The bench carries the
 * engine's state, so cases with different settings take a fresh one, while the segment test keeps
 * one bench on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bench.h"
#include "decoders/symbology/linear/code128.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// The modules of a symbol from its values, start to check, with the stop appended.
std::vector<int> Modules(const std::vector<int>& values) {
  // Values index kPatterns directly, so each must be a valid character value. The stop comes from
  // its own table because it has seven elements where a character has six: five characters and the
  // stop make 5 x 6 + 7 = 37 widths, an odd number, so the line starts and ends with a bar from
  // either side.
  std::vector<int> modules;
  for (const int v : values)
    for (const uint8_t m : code128::kPatterns[size_t(v)]) modules.push_back(m);
  for (const uint8_t m : code128::kStopPattern) modules.push_back(m);
  return modules;
}

std::vector<int> WithCheck(std::vector<int> values) {
  // The check covers the start character as well as the data, and must be worked out before it is
  // appended. Start C, 12, 34, 56 gives 105 + 1 x 12 + 2 x 34 + 3 x 56 = 353, which leaves 44
  // modulo 103.
  values.push_back(code128::CheckValue(values));
  return values;
}

TEST(QvoCode128, ReadsElementWidthsInBothDirections) {
  LinearBench bench;
  // Start B "Ab1"
  const auto modules = Modules(WithCheck({code128::kStartB, 'A' - 32, 'b' - 32, '1' - 32}));
  for (const bool reversed : {false, true}) {
    auto widths = Scaled(modules, 4);
    if (reversed) std::reverse(widths.begin(), widths.end());
    bench.DecodeWidths(widths, false);
    EXPECT_EQ(bench.engine.result.kind, QvoResultKind::Decoded) << reversed;
    EXPECT_EQ(bench.Text(), "Ab1") << reversed;
    EXPECT_EQ(bench.engine.result.symbology, 23);
    EXPECT_EQ(bench.Aim(), "]C0");
  }
}

TEST(QvoCode128, RejectsAWrongCheckCharacter) {
  LinearBench bench;
  auto values = WithCheck({code128::kStartC, 12, 34, 56});
  // The modulo keeps the changed value (45 instead of 44) a real character, so the patterns all
  // stay valid and only the check sum can cause the rejection.
  values.back() = (values.back() + 1) % 103;
  bench.DecodeWidths(Scaled(Modules(values), 4), false);
  EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
}

TEST(QvoCode128, ReadsZintFramesTurnedHalfRound) {
  for (const double angle : {0.0, 180.0}) {
    for (const double moduleSize : {1.8, 2.5, 4.0}) {
      LinearBench bench;
      bench.Show(Photograph(Encode({BARCODE_CODE128, "Kestro-42"}), {.moduleSize = moduleSize, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << angle << " " << moduleSize;
      EXPECT_EQ(bench.Text(), "Kestro-42") << angle << " " << moduleSize;
      EXPECT_EQ(bench.Aim(), "]C0");
    }
  }
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

using code128::kCodeA, code128::kCodeB, code128::kCodeC, code128::kFnc1, code128::kShift, code128::kStartA,
    code128::kStartB, code128::kStartC;

std::vector<int> SymbolModules(const std::vector<int>& values) { return Modules(WithCheck(values)); }

// Two symbols on one line, `gap` modules apart.
std::vector<uint16_t> Pair(const std::vector<int>& a, const std::vector<int>& b, int gap, int unit = 4) {
  std::vector<int> modules = SymbolModules(a);
  // The first symbol ends with a bar and the second begins with one, so the gap takes the place of
  // a single space and bars and spaces keep alternating.
  modules.push_back(gap);
  for (const int m : SymbolModules(b)) modules.push_back(m);
  return Scaled(modules, unit);
}

struct TextCase {
  const char* name;
  std::vector<int> values;
  std::string text;
  std::string aim;
  int symbology;
};

TEST(QvoCode128, ConvertsCodeSetsAndFunctionCharacters) {
  // The same value means different things by code set: the one that latches set B from sets A and
  // C is FNC4 inside set B.
  const int fnc4B = kCodeB, gs1 = kFnc1;
  // Set B values are the character code less 32; set A puts control characters at the code plus
  // 64, so carriage return is 77. Extended characters add 128: 'x' 0x78 becomes 0xF8. A leading
  // FNC1 puts "]C1" before the text, and a later one there becomes 0x1D. Some expected strings are
  // split in two because a hex escape would otherwise swallow the following 'B' or '2'.
  const std::vector<TextCase> cases = {
      {"set C digits", {kStartC, 12, 34, 99}, "123499", "]C0", 23},
      {"shift to A", {kStartB, 'a' - 32, kShift, 13 + 64, 'b' - 32}, "a\rb", "]C0", 23},
      {"latches", {kStartA, 'A' - 32, kCodeC, 7, kCodeB, 'z' - 32, kCodeA, 13 + 64}, "A07z\r", "]C0", 23},
      // FNC4 FNC4 latches extended mode; a single FNC4 then exempts the next character.
      {"extended", {kStartB, fnc4B, fnc4B, 'x' - 32, fnc4B, 'y' - 32, 'z' - 32}, "\xF8y\xFA", "]C0", 23},
      {"single FNC4",
       {kStartB, fnc4B, 'A' - 32, 'B' - 32},
       "\xC1"
       "B",
       "]C0",
       23},
      {"GS1-128",
       {kStartC, gs1, 10, kCodeB, 'A' - 32, 'B' - 32, gs1, '2' - 32, '1' - 32, '7' - 32},
       "]C110AB\x1D"
       "217",
       "]C1",
       34},
      {"FNC1 second", {kStartB, 'a' - 32, gs1, '1' - 32}, "a1", "]C2", 23},
  };
  for (const TextCase& c : cases) {
    LinearBench bench;
    bench.DecodeWidths(Scaled(SymbolModules(c.values), 3), true);
    EXPECT_EQ(bench.Text(), c.text) << c.name;
    EXPECT_EQ(bench.Aim(), c.aim) << c.name;
    EXPECT_EQ(bench.engine.result.symbology, c.symbology) << c.name;
  }
}

// The fixed format (item 'L'): 14 characters whose 7th is a modulo-11 check of the six before it, the digit nearest
// the check weighted 7 and the first 2: 112 for 123456 leaves 2. Weighted the other way round they would leave 0.
TEST(QvoCode128, FixedFormatChecksItsSeventhCharacter) {
  // Each value after Start C is two digits, so 20 supplies the check digit 2 and the eighth
  // character 0. The second row differs only in having 0 as the check; the third has a good check
  // but the wrong length.
  const struct {
    std::vector<int> values;
    bool read;
  } cases[] = {
      {{kStartC, 12, 34, 56, 20, 0, 0, 0}, true},
      {{kStartC, 12, 34, 56, 0, 0, 0, 0}, false},
      {{kStartC, 12, 34, 56, 20, 0, 0}, false},  // 12 characters
  };
  for (const auto& c : cases) {
    LinearBench bench;
    // Bit 6 is added to the byte as the store holds it, so the other settings in that byte keep
    // their values.
    bench.SetByte('C', 1, uint8_t(SetupStore(bench.engine.protocol, 'C')[1] | 1 << 6));
    bench.Restart();
    bench.DecodeWidths(Scaled(SymbolModules(c.values), 3), true);
    EXPECT_EQ(bench.engine.result.kind == QvoResultKind::Decoded, c.read) << c.values[4];
    if (c.read) {
      EXPECT_EQ(bench.Text(), "12345620000000");
    }
  }
}

TEST(QvoCode128, JoinsIsbtPairsSideBySide) {
  // "=A1234" (donation) and "=%5678" (the matching flag pair), printed in either order on the line.
  const std::vector<int> donation = {kStartB, '=' - 32, 'A' - 32, '1' - 32, '2' - 32, '3' - 32, '4' - 32};
  const std::vector<int> flags = {kStartB, '=' - 32, '%' - 32, '5' - 32, '6' - 32, '7' - 32, '8' - 32};
  for (const bool swapped : {false, true}) {
    for (const bool reversed : {false, true}) {
      LinearBench bench;
      bench.SetByte('C', 1, 0x03 | 1 << 2 | 2 << 3);  // ISBT joining on, mode "when possible"
      bench.Restart();
      // Reversing the whole line swaps the order of the symbols as well as their direction. In all
      // four combinations the donation must come first in the joined text, so neither position nor
      // scan direction may decide the order.
      auto widths = swapped ? Pair(flags, donation, 12) : Pair(donation, flags, 12);
      if (reversed) std::reverse(widths.begin(), widths.end());
      bench.DecodeWidths(widths, false);
      EXPECT_EQ(bench.Text(), "=A1234=%5678") << swapped << reversed;
      EXPECT_EQ(bench.Aim(), "]C4") << swapped << reversed;
      EXPECT_EQ(bench.engine.result.symbology, 35);
    }
  }
}

TEST(QvoCode128, IsbtJoiningRequiredHoldsBackALoneSymbol) {
  const std::vector<int> donation = {kStartB, '=' - 32, 'A' - 32, '1' - 32, '2' - 32};
  // The mode sits from bit 3 up. Mode 1 insists on a pair, so the lone symbol gives no result;
  // mode 2 joins if it can and otherwise delivers the symbol as plain Code 128, with "]C0" rather
  // than "]C4".
  for (const int mode : {1, 2}) {
    LinearBench bench;
    bench.SetByte('C', 1, 0x03 | 1 << 2 | mode << 3);
    bench.Restart();
    bench.DecodeWidths(Scaled(SymbolModules(donation), 4), false);
    if (mode == 1) {
      EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
    } else {
      EXPECT_EQ(bench.Text(), "=A12");
      EXPECT_EQ(bench.Aim(), "]C0");
    }
  }
}

// Symbols that begin with FNC2 are segments of one message: each is held, and the next plain Code 128 symbol
// delivers them all with its own data behind them. A new read forgets held segments.
TEST(QvoCode128, AppendedSegmentsAreDeliveredWithTheClosingSymbol) {
  // Value 97 is FNC2 in sets A and B but the digit pair 97 in set C, so the segments have to start
  // in set B.
  constexpr int kFnc2 = 97;
  const std::vector<int> first = {kStartB, kFnc2, 'A' - 32, 'B' - 32}, second = {kStartB, kFnc2, 'C' - 32, 'D' - 32};
  const std::vector<int> closing = {kStartB, 'E' - 32, 'F' - 32};
  LinearBench bench;
  // One bench serves all the decodes because the held segments live in its engine; a new bench for
  // each symbol would lose them.
  for (const auto& segment : {first, second}) {
    bench.DecodeWidths(Scaled(SymbolModules(segment), 4), false);
    EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
  }
  bench.DecodeWidths(Scaled(SymbolModules(closing), 4), false);
  EXPECT_EQ(bench.engine.result.kind, QvoResultKind::Decoded);
  EXPECT_EQ(bench.Text(), "ABCDEF");

  bench.DecodeWidths(Scaled(SymbolModules(first), 4), false);
  // "AB" is being held at this point. Without the reset the closing symbol would deliver "ABEF".
  QvoResetPartialReads(bench.engine);
  bench.DecodeWidths(Scaled(SymbolModules(closing), 4), false);
  EXPECT_EQ(bench.Text(), "EF");
}

TEST(QvoCode128, ElementPatternOfADecodedSymbolIsItsModules) {
  LinearBench bench;
  const std::vector<int> values = {kStartB, 'K' - 32, 'e' - 32, 's' - 32};
  const auto modules = SymbolModules(values);
  bench.DecodeWidths(Scaled(modules, 4), false);
  ASSERT_EQ(bench.Text(), "Kes");
  std::array<uint8_t, 200> bytes{};
  QvoWidthBuffer widths{bytes.data(), uint16_t(bytes.size()), 0};
  ASSERT_TRUE(QvoReencodeResult(bench.engine, widths, 0, bench.engine.result));
  // The pattern is counted in modules, not in the scaled units that were decoded. Start, three
  // characters and check give 30 elements and the stop 7; with the leading 20 and the closing 0
  // that makes 39 bytes, well inside the buffer.
  std::vector<int> expected = {20};
  expected.insert(expected.end(), modules.begin(), modules.end());
  expected.push_back(0);
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + widths.count), expected);
}

}  // namespace
}  // namespace kestro::qvo

namespace kestro::qvo {
namespace {

TEST(QvoCode128, ReadsAZintGs1128Frame) {
  LinearBench bench;
  // The brackets only mark the application identifiers and are not part of the read text. Item 01
  // has a fixed length and needs no separator, while item 10 varies, so 0x1D must follow "AB1"
  // before 21.
  const ZintSymbol symbol{
      .symbology = BARCODE_GS1_128, .data = "[01]09501101530003[10]AB1[21]7", .inputMode = GS1_MODE};
  bench.Show(Photograph(Encode(symbol), {.moduleSize = 2.2, .angle = 180}));
  EXPECT_GT(bench.ScanRows(), 0);
  EXPECT_EQ(bench.Text(),
            "]C1010950110153000310AB1\x1D"
            "217");
  EXPECT_EQ(bench.Aim(), "]C1");
  EXPECT_EQ(bench.engine.result.symbology, 34);
}

}  // namespace
}  // namespace kestro::qvo
