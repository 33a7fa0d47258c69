#include "decoders/qvo/linear/symbologies/gs1_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kestro::qvo {
namespace {

// A bit string written field by field, most significant bit first.
struct Bits {
  std::array<uint16_t, kQvoBitFieldWords> words{};
  uint32_t count = 0;

  Bits& Put(uint32_t value, int n) {
    EXPECT_TRUE(QvoPutBitField(words, count, n, value));
    count += uint32_t(n);
    return *this;
  }
  Bits& Gtin12(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return Put(a, 10).Put(b, 10).Put(c, 10).Put(d, 10); }
  // The byte form the 2D component readers hand over.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    for (const uint16_t w : words) {
      bytes.push_back(uint8_t(w >> 8));
      bytes.push_back(uint8_t(w));
    }
    return bytes;
  }
};

constexpr char kGs = 29;

std::optional<std::string> Expanded(const Bits& bits, uint32_t method) {
  std::array<uint8_t, 150> out{};
  TextWriter text(out);
  if (!QvoDataBarExpandedFields(bits.words, bits.count, method, text)) return std::nullopt;
  return std::string(text.Text());
}

std::string Composite(const Bits& bits) {
  std::array<uint8_t, 200> out{};
  const auto bytes = bits.Bytes();
  const uint32_t n = QvoDecodeCompositeBits(bytes, bits.count, out);
  return std::string(out.begin(), out.begin() + n);
}

TEST(QvoGs1Fields, PutBitFieldStopsAtTheLastPosition) {
  Bits bits;
  EXPECT_TRUE(QvoPutBitField(bits.words, 1600, 16, 0xFFFF));
  EXPECT_EQ(bits.words[100], 0xFFFF);
  EXPECT_FALSE(QvoPutBitField(bits.words, 1601, 1, 1));
  EXPECT_FALSE(QvoPutBitField(bits.words, 0, 17, 1));
  EXPECT_TRUE(QvoPutBitField(bits.words, 1596, 8, 0));  // clears as well as sets
  EXPECT_EQ(bits.words[100], 0x0FFF);
}

TEST(QvoGs1Fields, CompressedHeadersOfTheExpandedMethods) {
  // GTIN 9 501101 53000 3 from its groups 501 101 530 003 (indicator 9, check 3 is computed).
  const auto gtin = [](Bits& b) -> Bits& { return b.Gtin12(501, 101, 530, 3); };
  struct Case {
    uint32_t method;
    Bits bits;
    std::string text;
  };
  Bits any;
  any.Put(0, 4).Gtin12(950, 110, 153, 0);  // indicator 0: 0950110153000 and check 3
  Bits kilo, poundsLow, poundsHigh, price, currency, dated, undated;
  gtin(kilo).Put(1234, 15);
  gtin(poundsLow).Put(9999, 15);
  gtin(poundsHigh).Put(10000, 15);
  gtin(price).Put(2, 2);
  gtin(currency).Put(3, 2).Put(978, 10);
  gtin(dated).Put(4, 4).Put(39090, 16).Put(26 * 384 + 11 * 32 + 24, 16);  // 301234: 3103 and 001234; 261224
  gtin(undated).Put(0, 4).Put(1500, 16).Put(38400, 16);
  const Case cases[] = {
      {1, any,
       "01"
       "09501101530003"},
      {4, kilo,
       "01"
       "95011015300038"
       "3103001234"},
      {5, poundsLow,
       "01"
       "95011015300038"
       "3202009999"},
      {5, poundsHigh,
       "01"
       "95011015300038"
       "3203000000"},
      {12, price,
       "01"
       "95011015300038"
       "3922"},
      {13, currency,
       "01"
       "95011015300038"
       "3933978"},
      {59, dated,
       "01"
       "95011015300038"
       "3203001234"
       "13261224"},
      {62, undated,
       "01"
       "95011015300038"
       "3100001500"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.bits, c.method), c.text) << c.method;
}

TEST(QvoGs1Fields, ImpossibleDigitGroupsAreDataErrors) {
  Bits group;
  group.Gtin12(501, 1000, 530, 3).Put(1, 15);
  EXPECT_EQ(Expanded(group, 4), std::nullopt);
  Bits indicator;
  indicator.Put(10, 4).Gtin12(950, 110, 153, 0);
  EXPECT_EQ(Expanded(indicator, 1), std::nullopt);
  Bits currency;
  currency.Gtin12(501, 101, 530, 3).Put(0, 2).Put(1000, 10);
  EXPECT_EQ(Expanded(currency, 13), std::nullopt);
}

TEST(QvoGs1Fields, GeneralPurposeDataInEveryState) {
  struct Case {
    const char* what;
    Bits bits;
    std::optional<std::string> text;
  };
  std::vector<Case> cases;
  cases.push_back({"pairs with FNC1 inside",
                   Bits{}.Put(8 + 11 * 1 + 0, 7).Put(8 + 11 * 10 + 2, 7).Put(8 + 11 * 1 + 7, 7),
                   std::string("10") + kGs + "217"});
  cases.push_back({"trailing FNC1 dropped", Bits{}.Put(8 + 11 * 1 + 0, 7).Put(8 + 11 * 5 + 10, 7), "105"});
  cases.push_back({"short numeric tail", Bits{}.Put(8 + 11 * 2 + 1, 7).Put(4, 4), "213"});
  cases.push_back({"tail of value 0", Bits{}.Put(8 + 11 * 2 + 1, 7).Put(0, 4), "21"});
  // 10, latch to alphanumeric, latch to ISO/IEC 646, a - 1 2: the tail digit fits in the last 7 bits.
  cases.push_back({"ISO/IEC 646 tail digit",
                   Bits{}
                       .Put(8 + 11 * 1 + 0, 7)
                       .Put(0, 4)
                       .Put(0b00100, 5)
                       .Put(90, 7)
                       .Put(232 + 10, 8)
                       .Put(1 + 5, 5)
                       .Put(2 + 5, 5)
                       .Put(0, 2),
                   "10a-12"});
  cases.push_back({"alphanumeric letters, punctuation and latch back",
                   Bits{}.Put(0, 4).Put(32 + 1, 6).Put(58 + 2, 6).Put(3 + 5, 5).Put(0, 3).Put(8 + 11 * 4 + 4, 7),
                   "B-344"});
  cases.push_back(
      {"separator marks", Bits{}.Put(0, 4).Put(63, 6).Put(0, 4).Put(4, 5).Put(253, 8).Put(8 + 12, 7), "^^11"});
  cases.push_back({"ISO/IEC 646 value 254", Bits{}.Put(0, 4).Put(4, 5).Put(254, 8), std::nullopt});
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.bits, 0), c.text) << c.what;
}

TEST(QvoGs1Fields, CharacterStatesKeepFnc1InShortTails) {
  for (const int left : {5, 6}) {
    Bits bits;
    bits.Put(15, 5).Put(0, left - 5);
    std::array<uint8_t, 8> out{};
    TextWriter text(out);
    uint32_t pos = 0;
    EXPECT_EQ(QvoGpIso646Step(bits.words, bits.count, pos, text), QvoGpState::Numeric) << left;
    pos = 0;
    EXPECT_EQ(QvoGpAlphanumericStep(bits.words, bits.count, pos, text), QvoGpState::Numeric) << left;
    EXPECT_EQ(std::string(text.Text()), std::string(2, kGs));
  }
}

TEST(QvoGs1Fields, CompositeComponents) {
  struct Case {
    const char* what;
    Bits bits;
    std::string text;
  };
  const uint32_t date = 24 * 384 + 5 * 32 + 31;  // 240631
  std::vector<Case> cases;
  cases.push_back({"general purpose", Bits{}.Put(0, 1).Put(8 + 11 * 2 + 1, 7).Put(8 + 11 * 10 + 3, 7).Put(0, 4),
                   std::string("21") + kGs + "3"});
  cases.push_back({"batch only", Bits{}.Put(0b10, 2).Put(0b11, 2).Put(0, 4).Put(32, 6).Put(5 + 7, 5), "10A7"});
  cases.push_back(
      {"empty batch left out", Bits{}.Put(0b10, 2).Put(0b11, 2).Put(8 + 11 * 10 + 2, 7).Put(8 + 11, 7), "210"});
  cases.push_back({"date and batch", Bits{}.Put(0b10, 2).Put(date, 16).Put(1, 1).Put(8 + 11 * 4 + 2, 7),
                   "17240631"
                   "10"
                   "42"});
  cases.push_back({"date alone", Bits{}.Put(0b10, 2).Put(date, 16), ""});
  cases.push_back({"separator and skipped values",
                   Bits{}.Put(0, 1).Put(0, 4).Put(0b00100, 5).Put(254, 8).Put(253, 8).Put(8 + 11 * 9 + 9, 7), "]e199"});
  // 11, data in upper case (select 3), AI 8004 pending, number 7, letter table entry 2 (H).
  cases.push_back({"data identifier with AI 8004",
                   Bits{}
                       .Put(0b11, 2)
                       .Put(0b11, 2)
                       .Put(0b11, 2)
                       .Put(7, 5)
                       .Put(2, 4)
                       .Put(0, 5)
                       .Put(27, 5)
                       .Put(1, 1)
                       .Put(31, 5)
                       .Put(8 + 11 * 1 + 2, 7)
                       .Put(8 + 11 * 10 + 3, 7)
                       .Put(8 + 11 * 4 + 4, 7),
                   std::string("907HA3") + kGs +
                       "8004"
                       "12" +
                       kGs + "344"});
  for (const Case& c : cases) EXPECT_EQ(Composite(c.bits), c.text) << c.what;
}

TEST(QvoGs1Fields, DecimalHelpersMakeFourteenDigits) {
  QvoDecimal digits{};
  QvoDecimalMultiply(2015133, 4537077, digits);
  QvoDecimalAdd(4537076, digits);
  std::string text;
  for (int i = 0; i < kQvoProductDigits; ++i) text += char('0' + digits[size_t(i)]);
  std::string expected = std::to_string(2015133ull * 4537077ull + 4537076ull);
  expected.insert(0, 14 - expected.size(), '0');
  EXPECT_EQ(text, expected);
  const std::array<uint8_t, 13> sub{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::array<uint8_t, 13> one{};
  QvoDecimalSubtract(sub, one);  // borrows through: 0 - 1 is 9999999999999 in 13 digits
  EXPECT_EQ(one[0], 9);
  EXPECT_EQ(one[12], 9);
  const std::array<uint8_t, 13> gtin{0, 9, 5, 0, 1, 1, 0, 1, 5, 3, 0, 0, 0};
  EXPECT_EQ(QvoGtinCheckDigit(gtin), 3);
}

}  // namespace
}  // namespace kestro::qvo
