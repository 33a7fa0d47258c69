// The GS1 data of DataBar Expanded symbols and composite components, to exact element strings.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "decoders/integrated/linear/databar/expanded_data.h"
#include "decoders/integrated/linear/gs1/decompress.h"
#include "expanded_symbols.h"

namespace kestro {
namespace {

using namespace std::string_literals;

std::string Gs(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = c == '|' ? '\x1d' : c;
  return out;
}

std::optional<std::string> Expanded(const std::string& data) {
  const std::vector<int32_t> characters = testing_databar::ExpandedCharacters(data);
  std::array<uint8_t, 256> buffer{};
  TextWriter out(buffer);
  if (!IntgDataBarExpandedDataBits(std::span(characters).subspan(1), out)) return std::nullopt;
  return std::string(out.Text());
}

struct ExpandedCase {
  const char* data;
  const char* expected;  // '|' stands for GS
};

// One symbol for each encodation method the encoder chooses, and each character set of the general-purpose field.
constexpr ExpandedCase kExpandedCases[] = {
    {"[01]98898765432106[3202]012345[15]991231", "0198898765432106320201234515991231"},
    {"[01]09501101530003[10]AB-12", "010950110153000310AB-12"},
    {"[01]09501101530003", "0109501101530003"},
    {"[10]abc def[21]12", "10abc def|2112"},
    {"[21]A*B,C/D[90]xy!", "21A*B,C/D|90xy!"},
    {"[01]99501101530006[3103]001750", "01995011015300063103001750"},
    {"[01]99501101530006[3202]001234", "01995011015300063202001234"},
    {"[01]99501101530006[3203]002345", "01995011015300063203002345"},
    {"[01]99501101530006[3922]12345", "0199501101530006392212345"},
    {"[01]99501101530006[3932]978123", "01995011015300063932978123"},
    {"[01]99501101530006[3101]012345[11]991231", "0199501101530006310101234511991231"},
    {"[01]99501101530006[3204]012345[13]010101", "0199501101530006320401234513010101"},
    {"[01]99501101530006[3105]099999[15]251231", "0199501101530006310509999915251231"},
    {"[01]99501101530006[3203]000001[17]000101", "0199501101530006320300000117000101"},
    {"[01]99501101530006[3103]123456", "01995011015300063103123456"},
};

TEST(Gs1Decompression, ReadsEveryExpandedMethodOfTheEncoder) {
  for (const ExpandedCase& c : kExpandedCases) {
    EXPECT_EQ(Expanded(c.data), Gs(c.expected)) << c.data;
  }
}

// Bits written by hand, as the standards lay them out.
class Bits {
 public:
  Bits& Put(uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      if (size_ % 16 == 0) words_.push_back(0);
      if ((value >> bit & 1) != 0) words_.back() |= static_cast<uint16_t>(0x8000 >> (size_ % 16));
      ++size_;
    }
    return *this;
  }
  Bits& Put(const char* binary) {
    for (const char* c = binary; *c != 0; ++c) {
      if (*c != ' ') Put(*c == '1' ? 1 : 0, 1);
    }
    return *this;
  }
  std::span<const uint16_t> Words() const { return words_; }
  int32_t Size() const { return size_; }

 private:
  std::vector<uint16_t> words_;
  int32_t size_ = 0;
};

std::optional<std::string> Composite(const Bits& bits) {
  std::array<uint8_t, 256> buffer{};
  TextWriter out(buffer);
  if (!IntgDecodeCompositeBits(bits.Words(), bits.Size(), out)) return std::nullopt;
  return std::string(out.Text());
}

std::optional<std::string> General(const Bits& bits, int32_t method = IntgExpandedMethod::kGeneral) {
  std::array<uint8_t, 256> buffer{};
  TextWriter out(buffer);
  if (!IntgDecodeGs1Bits(bits.Words(), bits.Size(), method, out)) return std::nullopt;
  return std::string(out.Text());
}

constexpr uint32_t kDate991231 = 99 * 384 + 11 * 32 + 31;
constexpr uint32_t kNumericPair = 8;  // + 11 x first + second, 10 for FNC1

uint32_t Pair(int first, int second) { return kNumericPair + 11 * first + second; }

TEST(Gs1Decompression, CompositeMethods) {
  // "0": the general-purpose field alone.
  EXPECT_EQ(Composite(Bits().Put("0").Put(Pair(2, 1), 7).Put(Pair(1, 2), 7)), "2112");
  // "10": a production date, then a batch in letters.
  EXPECT_EQ(Composite(Bits().Put("10").Put(kDate991231, 16).Put("0").Put("0000 100000 100001")), "1199123110AB");
  // "10": an expiry date alone.
  EXPECT_EQ(Composite(Bits().Put("10").Put(kDate991231, 16).Put("1")), "17991231");
  // "10": no date, a batch of digits.
  EXPECT_EQ(Composite(Bits().Put("10 11").Put(Pair(1, 2), 7).Put(Pair(3, 4), 7)), "101234");
  // "10": a batch that opens in lower case still gets its identifier.
  EXPECT_EQ(Composite(Bits().Put("10 11").Put("0000 00100 1011010 1011011")), "10ab");
  // "10": data that opens with FNC1 has no batch: the next identifier follows at once.
  EXPECT_EQ(Composite(Bits().Put("10").Put(kDate991231, 16).Put("0").Put(Pair(10, 2), 7).Put(Pair(1, 1), 7)),
            "11991231211");
  // "10": an FNC1 at once in letters also leaves the batch out.
  EXPECT_EQ(Composite(Bits().Put("10 11").Put("0000 01111").Put(Pair(2, 1), 7).Put(Pair(7, 7), 7)), "2177");
  // "11": AI 90 of a number and a common letter, then AI 21 after the FNC1 that ends it.
  EXPECT_EQ(Composite(Bits().Put("11 0 10").Put(12, 5).Put(3, 4).Put("100000 01111").Put(Pair(4, 5), 7)),
            Gs("9012IA|2145"));
  // "11": AI 8004 whose first digit shares the pair of the closing FNC1; numeric data.
  EXPECT_EQ(Composite(Bits()
                          .Put("11 10 11")
                          .Put(31, 5)
                          .Put(123, 10)
                          .Put(25, 5)
                          .Put(Pair(5, 6), 7)
                          .Put(Pair(10, 7), 7)
                          .Put(Pair(8, 9), 7)),
            Gs("90123Z56|8004789"));
  // "11": the upper-case set of letters and digits.
  EXPECT_EQ(Composite(Bits().Put("11 11 0").Put(0, 5).Put(0, 4).Put("00001 111001 11111")), "90BB5");
}

TEST(Gs1Decompression, GeneralPurposeEdges) {
  // A numeric pair with FNC1 first, and the last pair value.
  EXPECT_EQ(General(Bits().Put(Pair(1, 2), 7).Put(118, 7).Put(Pair(3, 4), 7)), Gs("12|034"));
  EXPECT_EQ(General(Bits().Put(Pair(1, 2), 7).Put(127, 7).Put(Pair(3, 4), 7)), Gs("12|934"));
  // A closing FNC1 is no data.
  EXPECT_EQ(General(Bits().Put(Pair(1, 2), 7).Put(Pair(3, 10), 7)), "123");
  // A last single digit in four bits; values above 10 are no digit.
  EXPECT_EQ(General(Bits().Put(Pair(1, 2), 7).Put(8, 4)), "127");
  EXPECT_EQ(General(Bits().Put(Pair(1, 2), 7).Put(11, 4)), std::nullopt);
  // ISO/IEC 646: the two unassigned values.
  EXPECT_EQ(General(Bits().Put("0000 00100").Put(254, 8).Put(0, 8)), std::nullopt);
  EXPECT_EQ(General(Bits().Put("0000 00100").Put(232, 8).Put(252, 8)), "! ");
}

TEST(Gs1Decompression, MethodsOfFixedLengthRefuseOtherLengths) {
  std::array<uint8_t, 256> buffer{};
  TextWriter out(buffer);
  constexpr int32_t kKilograms = 0b0100 << 7;  // below the linkage bit
  constexpr int32_t kWeightAndDate = 0b0111000 << 4;
  const std::vector<int32_t> five(5, kKilograms), four(4, kKilograms), seven(7, kWeightAndDate), six(6, kWeightAndDate);
  EXPECT_TRUE(IntgDataBarExpandedDataBits(five, out));  // N = 6
  EXPECT_FALSE(IntgDataBarExpandedDataBits(four, out));
  EXPECT_TRUE(IntgDataBarExpandedDataBits(seven, out));  // N = 8
  EXPECT_FALSE(IntgDataBarExpandedDataBits(six, out));
}

TEST(Gs1Decompression, ExpandedFixedFields) {
  // Method 5 from 10000 on has three decimals.
  Bits pounds;
  pounds.Put(950, 10).Put(110, 10).Put(153, 10).Put(0, 10).Put(12345, 15);
  EXPECT_EQ(General(pounds, IntgExpandedMethod::kPounds), "01995011015300063203002345");
  // Method 56 with a date value of 38400 or more writes no date.
  Bits noDate;
  noDate.Put(950, 10).Put(110, 10).Put(153, 10).Put(0, 10).Put(123456, 20).Put(38400, 16);
  EXPECT_EQ(General(noDate, 56), "01995011015300063101023456");
  // Fields that no valid symbol holds.
  Bits group;
  group.Put(1000, 10).Put(110, 10).Put(153, 10).Put(0, 10).Put(0, 15);
  EXPECT_EQ(General(group, IntgExpandedMethod::kKilograms), std::nullopt);
  Bits indicator;
  indicator.Put(10, 4).Put(950, 10).Put(110, 10).Put(153, 10).Put(0, 10);
  EXPECT_EQ(General(indicator, IntgExpandedMethod::kAnyItem), std::nullopt);
  Bits heavy;
  heavy.Put(950, 10).Put(110, 10).Put(153, 10).Put(0, 10).Put(1000000, 20).Put(0, 16);
  EXPECT_EQ(General(heavy, 56), std::nullopt);
  // A fixed field beyond the bits.
  Bits shortItem;
  shortItem.Put(1, 4).Put(950, 10).Put(110, 10).Put(15, 8);
  EXPECT_EQ(General(shortItem, IntgExpandedMethod::kAnyItem), std::nullopt);
}

// Any bits, any length, any method, into a short buffer: a result or a refusal, within the buffer.
TEST(Gs1Decompression, AnyBitsEndWithinTheBuffer) {
  std::mt19937 random(7);
  constexpr int32_t kMethods[] = {0, 1, 4, 5, 12, 13, 56, 61, 63, 2};
  for (int round = 0; round < 3000; ++round) {
    std::array<uint16_t, 16> words{};
    for (uint16_t& word : words) word = static_cast<uint16_t>(random());
    const auto bits = static_cast<int32_t>(random() % 260);
    std::array<uint8_t, 24> buffer{};
    TextWriter out(buffer);
    const bool composite = IntgDecodeCompositeBits(words, bits, out);
    EXPECT_LE(out.Size(), buffer.size());
    EXPECT_TRUE(!composite || !out.Overflowed());
    TextWriter expanded(buffer);
    IntgDecodeGs1Bits(words, bits, kMethods[round % std::size(kMethods)], expanded);
    EXPECT_LE(expanded.Size(), buffer.size());
  }
}

}  // namespace
}  // namespace kestro
