// The character decoding of Aztec data codewords, from hand-made bit streams: FNC1 and the modifier, ECI escapes,
// FLG(7), and the filler at the end of the last codeword.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

// Packs "value:bits" pairs into 8-bit codewords of a four-layer compact symbol, filling the last with ones.
std::string DecodeBits(std::initializer_list<std::pair<int, int>> fields, int eciSetting = 0) {
  static IntgAztecContext az;
  az = {};
  az.shape = {.compact = true, .layers = 4};
  std::string bits;
  for (const auto& [value, n] : fields) {
    for (int b = n - 1; b >= 0; --b) bits += ((value >> b) & 1) != 0 ? '1' : '0';
  }
  while (bits.size() % 8 != 0) bits += '1';
  az.dataWords = static_cast<int>(bits.size() / 8);
  for (int i = 0; i < az.dataWords; ++i)
    az.codewords[static_cast<size_t>(i)] = std::stoi(bits.substr(8 * i, 8), nullptr, 2);
  IntgEngineSettings()[IntgSetting::EciTransmission] = eciSetting;
  if (!IntgAztecDecodeText(az)) return "discarded";
  return std::string(reinterpret_cast<const char*>(az.text.data()), static_cast<size_t>(az.length));
}

constexpr int kPunctShift = 0;
constexpr int kFlag = 0;

TEST(AztecText, Fnc1FirstAndAfterALetterSetTheModifier) {
  // P/S FLG(0), then "AB" in Upper.
  EXPECT_EQ(DecodeBits({{kPunctShift, 5}, {kFlag, 5}, {0, 3}, {2, 5}, {3, 5}}, 2), "]z1AB");
  EXPECT_EQ(DecodeBits({{kPunctShift, 5}, {kFlag, 5}, {0, 3}, {2, 5}, {3, 5}}, 0), "]z4AB");
  // "A", then FNC1: second position.
  EXPECT_EQ(DecodeBits({{2, 5}, {kPunctShift, 5}, {kFlag, 5}, {0, 3}, {3, 5}}, 2), "]z2AB");
  // Elsewhere it is a group separator.
  EXPECT_EQ(DecodeBits({{2, 5}, {3, 5}, {4, 5}, {kPunctShift, 5}, {kFlag, 5}, {0, 3}, {5, 5}}, 2),
            "]z0ABC\x1d"
            "D");
}

TEST(AztecText, EciEscapesAndFlagSeven) {
  // P/S FLG(2) digits 2, 6 (values 4 and 8), then "A".
  EXPECT_EQ(DecodeBits({{kPunctShift, 5}, {kFlag, 5}, {2, 3}, {4, 4}, {8, 4}, {2, 5}}, 0), "]z3\\000026A");
  EXPECT_EQ(DecodeBits({{kPunctShift, 5}, {kFlag, 5}, {2, 3}, {4, 4}, {8, 4}, {2, 5}}, 2), "]z0A");
  EXPECT_EQ(DecodeBits({{2, 5}, {3, 5}, {kPunctShift, 5}, {kFlag, 5}, {7, 3}, {4, 5}}, 2), "discarded");
}

TEST(AztecText, AFinalByteOfOnesIsDataAndFillerIsNot) {
  // B/S of one byte 0xFF: the ones that follow fill the codeword and end the message.
  EXPECT_EQ(DecodeBits({{2, 5}, {31, 5}, {1, 5}, {0xFF, 8}}, 2), "]z0A\xff");
  EXPECT_EQ(DecodeBits({{2, 5}, {3, 5}}, 2), "]z0AB");
}

}  // namespace
}  // namespace kestro
