// The character decoding of Aztec data codewords, from hand-made bit streams: FNC1 and the modifier, ECI escapes,
// FLG(7), and the filler at the end of the last codeword.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/aztec/context.h"
#include "decoders/symbology/galois_field.h"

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

// A compact symbol of one layer: twelve data words of six bits and five check words, whose roots are alpha^1 ..
// alpha^5 of GF(64).
std::vector<int32_t> CompactOneLayer() {
  constexpr int kData = 12, kChecks = 5;
  const GaloisField& f = kGf64;
  std::vector<int> generator{1};  // highest coefficient first
  for (int root = 1; root <= kChecks; ++root) {
    generator.push_back(0);
    for (size_t i = generator.size() - 1; i > 0; --i)
      generator[i] = f.Subtract(generator[i], f.Multiply(generator[i - 1], f.Power(root)));
  }
  std::vector<int32_t> words;
  for (int i = 0; i < kData; ++i) words.push_back(1 + (i * 5) % 62);  // neither all zeros nor all ones
  std::vector<int> rest(words.begin(), words.end());
  rest.resize(kData + kChecks, 0);
  for (int i = 0; i < kData; ++i) {
    const int factor = rest[static_cast<size_t>(i)];
    for (int k = 0; k <= kChecks; ++k)
      rest[static_cast<size_t>(i + k)] =
          f.Subtract(rest[static_cast<size_t>(i + k)], f.Multiply(factor, generator[static_cast<size_t>(k)]));
  }
  for (int k = 0; k < kChecks; ++k) words.push_back(f.Negate(rest[static_cast<size_t>(kData + k)]));
  return words;
}

// Five check words of six bits: an erasure and an error beside it stay within the margin, but random layers
// corrected as far pass six times in 100,000, so only the erasure alone is restored.
TEST(AztecCorrect, FewSixBitCheckWordsCorrectNoErrorBesideAnErasure) {
  static IntgAztecContext az;
  const std::vector<int32_t> sent = CompactOneLayer();
  const auto correct = [&](const std::vector<int32_t>& words) {
    az = {};
    az.shape = {.compact = true, .layers = 1};
    az.dataWords = 12;
    std::ranges::copy(words, az.codewords.begin());
    return IntgAztecCorrect(az);
  };
  std::vector<int32_t> words = sent;
  words[3] = 0;  // never written, so taken as lost
  ASSERT_TRUE(correct(words));
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), az.codewords.begin()));
  words[7] ^= 5;
  EXPECT_FALSE(correct(words));
}

}  // namespace
}  // namespace kestro
