#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/qvo/linear/symbologies/interleaved25.h"
#include "decoders/qvo/linear/symbologies/straight25.h"
#include "decoders/symbology/linear/two_of_five.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

struct Case {
  int symbology;
  uint8_t group;
  std::vector<std::pair<uint32_t, uint8_t>> bytes;  // store bytes to set
  uint8_t id;
};

std::string Read(const Case& c, const std::string& data, double angle, LinearBench& bench, double module = 2.5) {
  for (const auto& [at, value] : c.bytes) bench.SetByte(c.group, at, value);
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = c.symbology, .data = data}), {.moduleSize = module, .angle = angle}));
  bench.ScanRows();
  return bench.Text();
}

// zint makes each of the family; each reads in both directions with its symbology number.
TEST(QvoTwoOfFive, ReadsZintFramesInBothDirections) {
  const Case kCases[] = {
      {BARCODE_C25INTER, 'D', {{0, 0x01}}, 15}, {BARCODE_C25IND, 'H', {{0, 0x81}}, 16},
      {BARCODE_C25IATA, 'H', {{0, 0x89}}, 16},  {BARCODE_C25STANDARD, 'E', {{0, 0x81}}, 17},
      {BARCODE_C25LOGIC, 'E', {{0, 0x89}}, 68},
  };
  for (const Case& c : kCases) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      EXPECT_EQ(Read(c, "12345678", angle, bench), "12345678") << c.symbology << " at " << angle;
      EXPECT_EQ(bench.engine.result.symbology, c.id) << c.symbology;
    }
  }
}

TEST(QvoTwoOfFive, ReportsItsIdentifiers) {
  LinearBench bench;
  EXPECT_EQ(Read({BARCODE_C25INTER, 'D', {{0, 0x01}}, 15}, "123456", 0, bench), "123456");
  EXPECT_EQ(bench.Aim(), "]I0");
  LinearBench matrix;
  EXPECT_EQ(Read({BARCODE_C25LOGIC, 'E', {{0, 0x89}}, 68}, "123456", 0, matrix), "123456");
  EXPECT_EQ(matrix.Aim(), "]X0");
}

// Industrial and IATA exclude each other through item 'X', as Matrix 2 of 5 and China Post do through 'C'.
TEST(QvoTwoOfFive, VariantsExcludeEachOther) {
  const Case kWrong[] = {
      {BARCODE_C25IATA, 'H', {{0, 0x81}}, 0},
      {BARCODE_C25IND, 'H', {{0, 0x89}}, 0},
      {BARCODE_C25LOGIC, 'E', {{0, 0x81}}, 0},
      {BARCODE_C25STANDARD, 'E', {{0, 0x89}}, 0},
  };
  for (const Case& c : kWrong) {
    for (const double angle : {0.0, 180.0}) {
      LinearBench bench;
      EXPECT_EQ(Read(c, "12345678", angle, bench), "") << c.symbology << " at " << angle;
    }
  }
}

// Check mode 1 (modulo 10, weights 3 and 1) holds the check digit back unless 'T' is set.
TEST(QvoTwoOfFive, InterleavedCheckDigit) {
  LinearBench sent;
  EXPECT_EQ(Read({BARCODE_C25INTER, 'D', {{0, 0x01 | 0x02 | 0x08}}, 15}, "12345670", 0, sent), "12345670");
  EXPECT_EQ(sent.Aim(), "]I1");
  LinearBench dropped;
  EXPECT_EQ(Read({BARCODE_C25INTER, 'D', {{0, 0x01 | 0x02}}, 15}, "12345670", 180, dropped), "1234567");
  EXPECT_EQ(dropped.Aim(), "]I3");
  LinearBench wrong;
  EXPECT_EQ(Read({BARCODE_C25INTER, 'D', {{0, 0x01 | 0x02}}, 15}, "12345671", 0, wrong), "");
}

// ITF widths in modules; the pair at `oddAt` has all spaces narrow and carries one digit only.
std::vector<uint16_t> ItfWidths(const std::string& digits, int oddAt = -1) {
  std::vector<int> m{1, 1, 1, 1};
  for (size_t i = 0; i < digits.size(); i += 2) {
    const uint8_t bars = two_of_five::kPatterns[size_t(digits[i] - '0')];
    const uint8_t spaces = int(i) == oddAt ? 0 : two_of_five::kPatterns[size_t(digits[i + 1] - '0')];
    for (int e = 4; e >= 0; --e) {
      m.push_back(bars >> e & 1 ? 3 : 1);
      m.push_back(spaces >> e & 1 ? 3 : 1);
    }
  }
  for (const int w : {3, 1, 1}) m.push_back(w);
  return Scaled(m, 8);
}

std::string ReadItfWidths(const std::vector<uint16_t>& widths, uint8_t flags) {
  LinearBench bench;
  bench.SetByte('D', 0, flags);
  bench.Restart();
  bench.DecodeWidths(widths, false);
  // The acceptance check writes the identifiers; a rejected read leaves them empty.
  return bench.engine.result.aimCode == 0 ? "" : bench.Text() + bench.Aim();
}

// An odd digit count: the last pair's spaces are all narrow. Elsewhere such a pair rejects the symbol.
TEST(QvoTwoOfFive, InterleavedOddCount) {
  EXPECT_EQ(ReadItfWidths(ItfWidths("12345670", 6), 0x01), "1234567]I0");
  EXPECT_EQ(ReadItfWidths(ItfWidths("12345670", 2), 0x01), "");
}

// Check mode 2 takes seven digits only, the last a modulo-11 check with weights 7 to 2 from the check leftwards:
// 7*6 + 6*5 + 5*4 + 4*3 + 3*2 + 2*1 = 112 leaves 2.
TEST(QvoTwoOfFive, InterleavedSevenDigitCheck) {
  EXPECT_EQ(ReadItfWidths(ItfWidths("12345620", 6), 0x01 | 0x04), "123456]X0");
  EXPECT_EQ(ReadItfWidths(ItfWidths("12345610", 6), 0x01 | 0x04), "");
  EXPECT_EQ(ReadItfWidths(ItfWidths("01234562"), 0x01 | 0x04), "");
}

}  // namespace
}  // namespace kestro::qvo
