// No independent encoder makes these symbols, so the tests show only that reader and layout agree with each other.
// Their Reed-Solomon check words were computed apart from the decoder's field tables, from each field's rule alone
// (GF(53) with the primitive element 2; GF(256) with x^8 + x^5 + x^3 + x^2 + 1) and a generator with the roots
// 2^1 .. 2^count, so that a wrong table shows.
#include "decoders/fastlinear/engine_fixture.h"
#include "decoders/symbology/linear/code93.h"

namespace kestro {
namespace {

using Words = std::vector<int>;

Artwork DrawCode93(int start, Words values, int stop) {
  values.insert(values.begin(), start);
  values.push_back(stop);
  std::vector<double> widths;
  for (const int value : values)
    widths.insert(widths.end(), code93::kPatterns[value].begin(), code93::kPatterns[value].end());
  widths.push_back(stop == code93::kStart ? 1 : 2);
  return DrawBars(widths);
}

Words WithMod53Checks(Words values, int seed) {
  for (const int maxWeight : {20, 15}) {
    int sum = maxWeight == 15 ? seed : 0;
    for (size_t i = 0; i < values.size(); ++i) sum += values[values.size() - 1 - i] * (1 + i % maxWeight);
    values.push_back(sum % 53);
  }
  return values;
}

TEST_F(FastLinear, ExtendedCode93) {
  Configure({{FldProperty::Code93Enable, 1}});
  const Words data = {10, 51, 48, 5, 17, 9};
  ExpectBothWays(DrawCode93(code93::kStart, WithMod53Checks(data, 0), code93::kSecondStart), "i]G8 A12345");
  ExpectBothWays(DrawCode93(code93::kStart, WithMod53Checks(data, 1), code93::kSecondStart), "");
  ExpectBothWays(DrawCode93(code93::kSecondStart, WithMod53Checks(data, 1), code93::kSecondStart), "");  // withheld
}

TEST_F(FastLinear, ErrorCorrectingCode93) {
  Configure({{FldProperty::Code93Enable, 1}});
  const Words b = {14, 13, 5, 52, 12, 11, 10, 32, 14, 0, 31, 46, 28};
  Words values = {b[12], b[11], b[10], b[6], b[5], b[4], b[3], b[2], b[1], b[0], b[9], b[8], b[7]};
  values[3] = 33;
  values[9] = code93::kStart;
  ExpectBothWays(DrawCode93(code93::kSecondStart, values, code93::kStart), "i]G0 ABCDE");
  values[0] = (values[0] + 1) % 53;
  ExpectBothWays(DrawCode93(code93::kSecondStart, values, code93::kStart), "");
}

// wideSpace: of the closing guard, from which the reader takes its first estimate of the cell width.
Artwork DrawHexCode(const Words& cells, bool layoutA, int wideSpace = 7) {
  std::string modules = "01001010000000";
  if (layoutA) modules += '1';
  for (const int cell : cells) {
    modules += layoutA ? '0' : '1';
    for (int bit = 0; bit < 8; ++bit) modules += cell >> (layoutA ? bit : 7 - bit) & 1 ? '0' : '1';
    modules += layoutA ? '1' : '0';
  }
  modules += (layoutA ? "" : "1") + std::string(wideSpace, '0') + (layoutA ? "1010100" : "1010010");
  std::vector<bool> bits = {true};
  for (const char module : modules + '1') bits.push_back(module == '1');
  return DrawBars(RunLengths(bits));
}

TEST_F(FastLinear, HexCode) {
  const Words cells = {0x5A, 0x96, 0xA5, 0x2D, 0xB4, 0x69, 0xD2, 0x09, 0xBE, 0xFE, 0x57, 0x1D, 0xFF, 0x1C};
  Words damaged = cells;
  damaged[1] ^= 0x24;
  damaged[9] ^= 0x81;
  for (const bool layoutA : {false, true}) {
    SCOPED_TRACE(layoutA);
    EXPECT_EQ(Read(Photograph(DrawHexCode(cells, layoutA))), "u]X0 5A96A52DB469D2");
    EXPECT_EQ(Read(Photograph(DrawHexCode(damaged, layoutA))), "u]X0 5A96A52DB469D2");
    EXPECT_EQ(Read(Photograph(DrawHexCode(cells, layoutA, 8))), "u]X0 5A96A52DB469D2");
  }
  damaged[3] ^= 0x11;
  damaged[12] ^= 0x42;
  EXPECT_EQ(Read(Photograph(DrawHexCode(damaged, false))), "");
  FldSetProperty(FldProperty::HexCodeEnable, 0);
  EXPECT_EQ(Read(Photograph(DrawHexCode(cells, false))), "");
}

}  // namespace
}  // namespace kestro
