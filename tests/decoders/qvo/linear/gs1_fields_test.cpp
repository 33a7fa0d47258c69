#include "decoders/qvo/linear/symbologies/gs1_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/symbology/gs1/field.h"
#include "support/databar_votes.h"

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
  // Bits written out by hand; spaces are for the eye.
  Bits& Put(std::string_view written) {
    for (const char bit : written) {
      if (bit != ' ') Put(bit == '1', 1);
    }
    return *this;
  }
  // What fills a symbol's last character once the data end in numeric: a latch to alphanumeric, then 00100 over and
  // over. headerBits are the symbol's bits ahead of these (linkage flag, method, length field).
  Bits& Pad(uint32_t headerBits) {
    constexpr uint32_t kCharacterBits = 12;
    Put(0, 4);
    for (int at = 0; (headerBits + count) % kCharacterBits != 0; ++at) Put(at % 5 == 2, 1);
    return *this;
  }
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

TEST(QvoGs1Fields, ExpandedIgnoresANeedlessNumericLatchAfterLetters) {
  // Some label printers latch to numeric after an FNC1 that has already done so; the standard's form has no "000".
  struct Case {
    uint32_t method, headerBits;
    std::string_view before, after, text;
  };
  const Case cases[] = {
      // 10123456, a latch, A1234A and FNC1; 15991231.
      {0, 5, "0010011 0010101 0101101 1000101 0000 100000 00110 00111 01000 01001 100000 01111",
       "0011000 1110100 0010101 0101010", "10123456A1234A\03515991231"},
      // 9 and 889 876 543 210; 15991231 3103001750 1012, a latch, A and FNC1; 422123, FNC1 2, 1123456 and the FNC1
      // that fills the last pair.
      {1, 4,
       "1001 1101111001 1101101100 1000011111 0011010010 "
       "0011000 1110100 0010101 0101010 0101010 0001011 0001000 0011010 0111111 0010011 0010101 0000 100000 01111",
       "0110110 0011111 0100001 1111000 0010100 0100001 0111001 1010100",
       "0198898765432106159912313103001750"
       "1012A\035"
       "422123\035"
       "21123456"},
      // 10, a latch, a latch to ISO/IEC 646, a and FNC1; 9012, whose identifier reads as the pair 05 after the stray
      // latch.
      {0, 5, "0010011 0000 00100 1011010 01111", "1101011 0010101", "10a\0359012"},
  };
  for (const auto& [method, headerBits, before, after, text] : cases) {
    for (const std::string_view stray : {"", "000"}) {
      Bits bits;
      bits.Put(before).Put(stray).Put(after).Pad(headerBits);
      EXPECT_EQ(Expanded(bits, method), text) << text << " " << stray;
    }
  }
  // The latch to letters that opens the padding after an FNC1 is no stray latch, nor is an identifier 00 to 02.
  EXPECT_EQ(Expanded(Bits{}.Put("0010011 0000 100000 01111").Put(0, 4), 0), "10A");
  EXPECT_EQ(Expanded(Bits{}.Put("0010011 0000 100000 01111 0001001").Pad(5), 0), "10A\03501");
}

TEST(QvoGs1Fields, CompositeIgnoresANeedlessNumericLatchAfterLetters) {
  // The general-purpose method; 1012, a latch, A and FNC1; then what some label printers add, and more data.
  constexpr std::string_view kBefore = "0 0010011 0010101 0000 100000 01111";
  struct Case {
    std::string_view after, text;
  };
  const Case cases[] = {
      // 422123 and a latch: the stray latch would read as a latch to letters.
      {"0110110 0011111 0100001 0000", "1012A\035422123"},
      // 8004 and 12: the stray latch would read as the pair 04.
      {"1100000 0001100 0010101 0000", "1012A\035800412"},
  };
  for (const auto& [after, text] : cases) {
    for (const std::string_view stray : {"", "000"}) {
      EXPECT_EQ(Composite(Bits{}.Put(kBefore).Put(stray).Put(after)), text) << text << " " << stray;
    }
  }
  EXPECT_EQ(Composite(Bits{}.Put("0 0010011 0000 100000 01111 0000 00100")), "10A");
  // Behind the first FNC1 of a component with AI 21 pending come the serial number's data, which may well open with
  // a latch to letters: 90, letter B, FNC1, then 21 and A.
  EXPECT_EQ(Composite(Bits{}.Put("11 0 10 00000 0000 01111 0000 100000 0000")), "90B\03521A");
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

// Random element strings: fixed- and variable-length identifiers, digits (long runs too), upper and lower case,
// punctuation. `bracketed` is the encoder's form, `text` what a reader gives.
struct ElementStrings {
  std::string bracketed, text;
};

ElementStrings RandomElementStrings(std::mt19937& random) {
  struct Ai {
    std::string_view id;
    int fixedLength;  // 0: variable, up to mostLength
    int mostLength;
  };
  constexpr Ai kAis[] = {{"00", 18, 0}, {"01", 14, 0},   {"02", 14, 0},   {"11", 6, 0},   {"15", 6, 0},
                         {"17", 6, 0},  {"20", 2, 0},    {"3103", 6, 0},  {"3202", 6, 0}, {"10", 0, 20},
                         {"21", 0, 20}, {"240", 0, 30},  {"422", 0, 3},   {"90", 0, 30},  {"91", 0, 40},
                         {"92", 0, 40}, {"8004", 0, 30}, {"7003", 0, 10}, {"3922", 0, 15}};
  constexpr std::string_view kSets[] = {
      "0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*,-./",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!\"%&'()*+,-./:;<=>?_ "};
  ElementStrings strings;
  for (int count = 1 + int(random() % 4); count > 0; --count) {
    const Ai& ai = kAis[random() % std::size(kAis)];
    const int length = ai.fixedLength != 0 ? ai.fixedLength : 1 + int(random() % uint32_t(ai.mostLength));
    const std::string_view set = kSets[ai.fixedLength != 0 ? 0 : random() % std::size(kSets)];
    std::string data;
    for (int i = 0; i < length; ++i) data += set[random() % set.size()];
    if (ai.fixedLength >= 14) {  // a GTIN or SSCC carries its check digit
      uint32_t sum = 0;
      for (int i = 0; i + 1 < length; ++i) sum += uint32_t(data[size_t(i)] - '0') * ((length - i) % 2 == 0 ? 3 : 1);
      data.back() = char('0' + (10 - sum % 10) % 10);
    }
    strings.bracketed += "[" + std::string(ai.id) + "]" + data;
    strings.text += std::string(ai.id) + data + (ai.fixedLength != 0 ? "" : "\x1D");
  }
  if (strings.text.back() == kGs) strings.text.pop_back();
  return strings;
}

// What the shared reader makes of general-purpose data: FNC1 that fills an odd digit or pads letters is no data.
std::string SharedField(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t end) {
  std::array<uint8_t, 200> out{};
  TextWriter text(out);
  BitReader bits(bytes, int(end));
  bits.Skip(int(from));
  gs1::FieldState state;
  gs1::DecodeField(bits, state, text);
  if (!text.Empty() && text.Written().back() == kGs) text.Truncate(text.Size() - 1);
  return std::string(text.Text());
}

TEST(QvoGs1Fields, EncoderElementStringsReadAsTheSharedReaderReadsThem) {
  // The header bits (linkage flag, method, length field) by the seven bits behind the linkage flag.
  struct Method {
    uint32_t value, headerBits, dataFrom;  // dataFrom: the general-purpose data, counted behind the header
  };
  const auto methodOf = [](uint32_t m) -> Method {
    if (m < 32) return {0, 5, 0};
    if (m < 48) return {m / 8, 5, 55};
    if (m < 56) return {m / 4, 8, m / 4 == 12 ? 42u : 52u};
    if (m < 64) return {m, 8, 76};
    return {1, 4, 44};
  };
  std::mt19937 random(1);
  int read = 0;
  for (int i = 0; i < 3000; ++i) {
    const ElementStrings strings = RandomElementStrings(random);
    ZintSymbol request{BARCODE_DBAR_EXP, strings.bracketed};
    request.inputMode = GS1_MODE | GS1NOCHECK_MODE;
    std::optional<databar::ExpandedVotes::DataCharacters> characters;
    try {
      characters = ScanDataBar<databar::ExpandedVotes>(request, &databar::LineSearch::ExpandedAt).Assemble();
    } catch (const std::exception&) {
      continue;  // too long for the symbology
    }
    ASSERT_TRUE(characters) << strings.bracketed;
    Bits all;
    for (const int character : *characters) all.Put(uint32_t(character), 12);
    const std::vector<uint8_t> symbolBytes = all.Bytes();
    const Method method = methodOf(QvoCompositeGetBits(symbolBytes, 1, 7));
    Bits data;
    for (uint32_t bit = method.headerBits; bit < all.count; ++bit)
      data.Put(QvoCompositeGetBits(symbolBytes, bit, 1), 1);
    EXPECT_EQ(Expanded(data, method.value), strings.text) << strings.bracketed;
    ++read;

    // The same general-purpose bits as the general-purpose method of a composite component.
    Bits component;
    component.Put(0, 1);
    const std::vector<uint8_t> dataBytes = data.Bytes();
    for (uint32_t bit = method.dataFrom; bit < data.count; ++bit)
      component.Put(QvoCompositeGetBits(dataBytes, bit, 1), 1);
    EXPECT_EQ(Composite(component), SharedField(component.Bytes(), 1, component.count)) << strings.bracketed;
  }
  EXPECT_GT(read, 2000);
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
