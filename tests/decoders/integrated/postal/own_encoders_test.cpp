// The four-state codes that no encoder at hand makes: each symbol is built here from the codes' own construction,
// drawn bar by bar, and must read back. That proves the decoders consistent with that construction, not with print.
#include <gtest/gtest.h>

#include <bit>
#include <span>
#include <string>
#include <vector>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/linear/engine_reads.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

// Builds four-state symbols as strings of bar letters from chosen field values, has them drawn and
// photographed, and checks the text and modifier that come back. Field values are packed into
// codewords, Checks supplies the Reed-Solomon words, and the codewords become the letters F, A, D
// and T. Read selects a code, has the letters drawn as they stand and decodes the frame;
// ExpectBothWays does this upright and upside down. The builders share Checks and the letter
// order, so a change to either reaches several codes at once.
constexpr int32_t kJ18 = 0x8000000;
constexpr int32_t kFourState = 0x1000;
constexpr int32_t kFormatId = 0x10000;
constexpr int32_t kThreeBar = 0x40000;
constexpr int32_t kInterleaved = 0x100000;

// The index is the two-bit value of a bar, 0 for F up to 3 for T. The weight and extender tables
// of the three-bar code are indexed in the same order and must change with it.
constexpr char kBarLetter[] = "FADT";  // by bar state: full, ascender, descender, tracker

// Check words of the systematic code whose generator has the roots alpha^1 .. alpha^n, transmission order.
std::vector<int> Checks(IntgFieldId id, const std::vector<int>& data, int n) {
  const GaloisField& f = *IntgGetGaloisField(id).field;
  // The product (x + alpha)(x + alpha^2)... is built one root at a time, XOR being the field's
  // addition: {1}, then {1, a}, then {1, a ^ a^2, a^3}. The first coefficient stays 1, so the
  // division below needs no inverse.
  std::vector<int> g{1};  // highest coefficient first
  for (int i = 1; i <= n; ++i) {
    const int root = f.Power(i);
    std::vector<int> next(g.size() + 1, 0);
    for (size_t j = 0; j < g.size(); ++j) {
      next[j] ^= g[j];
      next[j + 1] ^= f.Multiply(g[j], root);
    }
    g = next;
  }
  std::vector<int> message(data);
  message.resize(data.size() + static_cast<size_t>(n), 0);
  for (size_t i = 0; i < data.size(); ++i) {
    const int c = message[i];
    if (c == 0) continue;
    // Starts at j = 1 because the leading 1 would only clear message[i], which is not read again.
    // After the last data word the remainder stands in the n appended places.
    for (size_t j = 1; j < g.size(); ++j) message[i + j] ^= f.Multiply(g[j], c);
  }
  return {message.begin() + static_cast<long>(data.size()), message.end()};
}

// The top two bits give the first bar: 40 is 10 10 00, so "DDF".
std::string CodewordBars(int v) { return {kBarLetter[(v >> 4) & 3], kBarLetter[(v >> 2) & 3], kBarLetter[v & 3]}; }

class OwnCodes : public EngineReads {
 protected:
  std::vector<testing_linear::Read> Read(int32_t selection, const std::string& bars, double angle) {
    Set(Id::PostalSelection, selection);
    const Artwork artwork = Encode({.symbology = BARCODE_DAFT, .data = bars, .outputOptions = COMPLIANT_HEIGHT});
    Image frame = Photograph(artwork, {.moduleSize = 2.5, .angle = angle});
    return Decode(frame);
  }
  void ExpectBothWays(int32_t selection, const std::string& bars, const std::string& text, int32_t modifier) {
    for (const double angle : {0.0, 180.0}) {
      const auto got = Read(selection, bars, angle);
      // A failed ASSERT leaves this helper, so got[0] is not touched when nothing was read; the
      // calling test goes on.
      ASSERT_EQ(got.size(), 1U) << text << " at " << angle;
      EXPECT_EQ(got[0].data, text) << angle;
      EXPECT_EQ(got[0].modifier, modifier);
    }
  }
};

// --- J18 ------------------------------------------------------------------------------------------------------------

struct Bits {
  std::vector<int> b = std::vector<int>(78, 0);
  void Put(int position, int count, int64_t v) {
    // Writes the highest bit first and drops bits of v above count. Both 0 and 1 are stored, so a
    // second Put over the same range replaces the field, which the date forms below use on a copy.
    for (int i = count - 1; i >= 0; --i, v >>= 1) b[static_cast<size_t>(position + i)] = static_cast<int>(v & 1);
  }
};

std::string J18Bars(const Bits& bits, bool shortForm) {
  std::vector<int> data(13);
  for (int w = 0; w < 13; ++w) {
    for (int k = 0; k < 6; ++k)
      data[static_cast<size_t>(w)] = 2 * data[static_cast<size_t>(w)] + bits.b[static_cast<size_t>(6 * w + k)];
  }
  const std::vector<int> checks = Checks(IntgFieldId::Gf64, data, 12);
  // The symbol's codewords: ten data words, the check words, then the last three data words.
  std::vector<int> symbol(data.begin(), data.begin() + 10);
  // The short form leaves out the last six of the twelve check words, still computed with all
  // twelve roots. That makes 19 codewords instead of 25.
  symbol.insert(symbol.end(), checks.begin(), checks.begin() + (shortForm ? 6 : 12));
  symbol.insert(symbol.end(), data.begin() + 10, data.end());
  std::string bars;
  for (const int v : symbol) bars += CodewordBars(v);
  return bars;
}

TEST_F(OwnCodes, ReadsJ18InItsNumberAndDateFormsAndShortened) {
  Bits number;
  number.Put(0, 4, 3);
  // Base 40 with A as 25, B as 24 and C as 23 gives 40983. Its 16 bits go into two separate
  // fields: 160 at bit 4 and 23 at bit 18.
  const int32_t letters = 25 * 1600 + 24 * 40 + 23;  // "ABC"
  number.Put(4, 8, letters >> 8);
  number.Put(18, 8, letters & 0xFF);
  number.Put(12, 6, 22);
  number.Put(26, 4, 1);
  number.Put(30, 4, 2);
  number.Put(34, 4, 0xC);
  number.Put(38, 2, 2);
  // The number is split too: 120563 goes here and the low ten bits, 277, go to bit 68.
  number.Put(40, 20, 123456789 >> 10);
  number.Put(60, 6, 38);
  number.Put(66, 2, 1);
  number.Put(68, 10, 123456789 & 1023);
  ExpectBothWays(kJ18, J18Bars(number, false), "J18DABC12CH000123456789F", '7');
  ExpectBothWays(kJ18, J18Bars(number, true), "J18DABC12CH000123456789F", '6');

  Bits date = number;
  date.Put(0, 4, 2);
  // Gives 60242, which comes apart again as month index 11, day 24 and 82, that is 13 * 6 + 4.
  // With the four bits at 56 it replaces the 20-bit upper part of the number.
  date.Put(40, 16, (12 - 1) * 5120 + 24 * 160 + 13 * 6 + 4);  // 24 December, 13 hours, and 4
  date.Put(56, 4, 3);
  date.Put(68, 10, 71);
  ExpectBothWays(kJ18, J18Bars(date, false), "J18CABC12CH122413403143F", '7');

  Bits month13 = date;
  // Month index 12 gives 65280, which still fits the 16 bits, so the value reaches the decoder
  // whole and the month itself is what must be refused.
  month13.Put(40, 16, 12 * 5120 + 24 * 160);
  EXPECT_TRUE(Read(kJ18, J18Bars(month13, false), 0).empty());
}

// --- The 11/17-character four-state code ----------------------------------------------------------------------------

// Fields to the number, the number to the data codewords, five check words, and every codeword through its
// translation row into the bars of its character.
std::string FourStateBars(std::span<const int> rows, std::span<const int> positions, std::span<const uint64_t> radices,
                          const std::vector<uint64_t>& fields) {
  const int characters = static_cast<int>(rows.size());
  const int dataWords = characters - 5;
  // The last field is the most significant and has no radix, so there is one radix fewer than
  // fields. The first field ends up lowest.
  uint64_t n = fields.back();
  for (int i = static_cast<int>(radices.size()) - 1; i >= 0; --i)
    n = n * radices[static_cast<size_t>(i)] + fields[static_cast<size_t>(i)];
  std::vector<int> data(static_cast<size_t>(dataWords));
  for (int k = dataWords - 1; k >= 0; --k) {
    // Must equal the number of bar patterns in the codeword's row: row 0 has 32, the others 30.
    const uint64_t maximum = rows[static_cast<size_t>(k)] == 0 ? 32 : 30;
    data[static_cast<size_t>(k)] = static_cast<int>(n % maximum);
    n /= maximum;
  }
  std::vector<int> words = data;
  // Check words can be as high as 31, so the last five entries of a row table must be 0; a row of
  // 30 would have no pattern for 30 or 31.
  const std::vector<int> checks = Checks(IntgFieldId::Gf32, data, 5);
  words.insert(words.end(), checks.begin(), checks.end());
  std::vector<int> pattern(static_cast<size_t>(characters));
  for (int k = 0; k < characters; ++k) {
    int symbol = 0;
    const int row = rows[static_cast<size_t>(k)];
    for (int p = 0; p < 64; ++p) {
      const bool odd = std::popcount(static_cast<unsigned>(p)) % 2 == 1;
      const bool in = row == 0   ? odd
                      : row == 1 ? !odd && p != 0 && p != 63
                      : row == 2 ? odd && p != 21 && p != 35
                                 : odd && p != 42 && p != 49;
      // The count moves only on patterns that belong to the row, so a word picks the row's pattern
      // of that rank: in row 0, word 2 passes 1 and 2 and takes 4.
      if (in && symbol++ == words[static_cast<size_t>(k)]) {
        pattern[static_cast<size_t>(positions[static_cast<size_t>(k)])] = p;
        break;
      }
    }
  }
  std::string bars;
  for (int i = 0; i < characters; ++i) {
    const int p = pattern[static_cast<size_t>(i)];
    for (int j = 0; j < 3; ++j) {
      // The upper three bits are ascenders and the lower three descenders, swapped in every second
      // character: pattern 4 is "DTT" at an even place and "ATT" at an odd one.
      bool up = ((p >> (5 - j)) & 1) != 0, down = ((p >> (2 - j)) & 1) != 0;
      if (i % 2 == 1) std::swap(up, down);
      bars += up ? (down ? 'F' : 'A') : (down ? 'D' : 'T');
    }
  }
  return bars;
}

constexpr int kRows17[] = {3, 0, 1, 0, 1, 0, 0, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0};
// Each codeword's character place; the list must name every place once. The last two data words go
// to 14 and 16, among the check words.
constexpr int kPositions17[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16, 10, 11, 12, 13, 15};
constexpr uint64_t kRadices17[] = {2, 213868, 100, 4, 366, 50};
constexpr int kRows11[] = {0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
constexpr int kPositions11[] = {0, 1, 2, 3, 4, 10, 5, 6, 7, 8, 9};
constexpr uint64_t kRadices11[] = {2, 213868, 100, 4};

TEST_F(OwnCodes, ReadsTheSeventeenCharacterFourStateCode) {
  // Day 59 of the year is 29 February: printed as day and month.
  ExpectBothWays(kFourState, FourStateBars(kRows17, kPositions17, kRadices17, {1, 123455, 42, 3, 59, 17, 123456}),
                 "1,123456,42,3,2902,17,123456", '9');
}

TEST_F(OwnCodes, ReadsTheElevenCharacterFormOnlyWithTheLastFieldThatSetsItApart) {
  // The last field tells the short form from a code of four-bar characters: one of its four values is right.
  int read = 0;
  for (uint64_t last = 0; last < 4; ++last) {
    const auto got = Read(kFourState, FourStateBars(kRows11, kPositions11, kRadices11, {1, 4566, 7, 2, last}), 0);
    if (got.empty()) continue;
    ++read;
    EXPECT_EQ(got[0].data, "1,004567,07,2," + std::to_string(last));
    EXPECT_EQ(got[0].modifier, 'A');
  }
  EXPECT_EQ(read, 1);
}

// --- The format-identifier code -------------------------------------------------------------------------------------

TEST_F(OwnCodes, ReadsTheFormatIdentifierCodeWithEleven64TableCharacters) {
  constexpr std::string_view kTable = "ABC DEF#GHIabcdeJKLfMNOgPQRhijklSTUmVWXnYZ0opqrs123t456u789vwxyz";
  const std::string characters = "HELLO WORLD";
  std::vector<int> data{40};  // the format identifier fills the first codeword's three bars
  for (const char c : characters) data.push_back(static_cast<int>(kTable.find(c)));
  const std::vector<int> checks = Checks(IntgFieldId::Gf64, data, 4);
  std::string bars = "AT";
  for (const int v : data) bars += CodewordBars(v);
  for (const int v : checks) bars += CodewordBars(v);
  bars += "AT";
  // Two bars, twelve data and four check codewords of three bars each, and two bars: 2 + 36 + 12 +
  // 2.
  ASSERT_EQ(bars.size(), 52U);
  ExpectBothWays(kFormatId, bars, "0100,S,40,HELLO WORLD", 'B');
  std::string damaged = bars;
  // Bar 20 opens the seventh codeword, the space. One wrong codeword is within the two that four
  // check words can correct.
  damaged[20] = damaged[20] == 'T' ? 'F' : 'T';
  ExpectBothWays(kFormatId, damaged, "0100,S,40,HELLO WORLD", 'B');
}

// --- The three-bar code ---------------------------------------------------------------------------------------------

std::string ThreeBarBars(uint64_t n) {
  // The ones mark the places where kPermuted puts the five check words; data characters have an
  // even number of extenders, check characters an odd one.
  constexpr int kParity[] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0};
  constexpr int kPermuted[] = {5, 6, 7, 9, 13, 4, 8, 10, 11, 12};
  std::vector<int> data(9);
  // Base 28, lowest digit last; whatever is left goes into the first word, which must stay below
  // 28 too.
  for (int i = 8; i >= 1; --i, n /= 28) data[static_cast<size_t>(i)] = static_cast<int>(n % 28);
  data[0] = static_cast<int>(n);
  std::vector<int> ordered = data;
  const std::vector<int> checks = Checks(IntgFieldId::Gf32, data, 5);
  ordered.insert(ordered.end(), checks.begin(), checks.end());
  std::vector<int> symbol(ordered.begin(), ordered.begin() + 4);
  symbol.resize(14);
  for (int i = 0; i < 10; ++i) symbol[static_cast<size_t>(kPermuted[i])] = ordered[static_cast<size_t>(4 + i)];
  constexpr int kWeight[] = {9, 8, 1, 0};
  constexpr int kExtenders[] = {2, 1, 1, 0};
  std::string bars;
  for (int k = 0; k < 14; ++k) {
    const int s = symbol[static_cast<size_t>(k)];
    // Data values 0 to 27 skip 0, 16, 25 and 31 of the 32 values, so 14 becomes 15 and 15 becomes
    // 17. Check words need all 32 and pass unchanged.
    const int v = kParity[k] == 1 ? s : s <= 14 ? s + 1 : s <= 22 ? s + 2 : s + 3;
    bool drawn = false;
    for (int code = 0; code < 64 && !drawn; ++code) {
      const int a = code >> 4, b = (code >> 2) & 3, c = code & 3;
      // The weight is a six-bit number, ascenders above descenders. Halving drops the last bar's
      // descender, which the parity then settles, so one code fits each value: data 0 has v = 1
      // and is drawn "TDD".
      const int weight = 4 * kWeight[a] + 2 * kWeight[b] + kWeight[c];
      const int extenders = kExtenders[a] + kExtenders[b] + kExtenders[c];
      if (weight / 2 != v || (extenders + kParity[k]) % 2 != 0) continue;
      bars += std::string{kBarLetter[a], kBarLetter[b], kBarLetter[c]};
      drawn = true;
    }
    EXPECT_TRUE(drawn) << "symbol " << s << " at " << k;
  }
  return bars;
}

TEST_F(OwnCodes, ReadsTheThreeBarCodeAlsoWithoutItsFirstBar) {
  // The layout takes the low three bits, so n + 3 below changes the layout and leaves the fields
  // alone.
  const uint64_t n = ((uint64_t{123} * 10000 + 4567) * 100000 + 89012) * 8;  // layout 0
  const std::string bars = ThreeBarBars(n);
  ExpectBothWays(kThreeBar, bars, "0,89012,4567,123", 'C');
  ExpectBothWays(kThreeBar, bars.substr(1), "0,89012,4567,123", 'C');
  EXPECT_TRUE(Read(kThreeBar, ThreeBarBars(n + 3), 0).empty());  // layout 3 holds nothing
}

// --- The interleaved GF(16) code ------------------------------------------------------------------------------------

std::string InterleavedBars(const std::vector<int>& d0, const std::vector<int>& d1, int checks) {
  std::vector<int> b0 = d0, b1 = d1;
  const std::vector<int> c0 = Checks(IntgFieldId::Postal, d0, checks), c1 = Checks(IntgFieldId::Postal, d1, checks);
  b0.insert(b0.end(), c0.begin(), c0.end());
  b1.insert(b1.end(), c1.begin(), c1.end());
  std::string bars = "FT";
  // The data and check symbols of each block must come to 15, here 3 + 12.
  for (int i = 0; i < 15; ++i) {
    for (const int symbol : {b0[static_cast<size_t>(i)], b1[static_cast<size_t>(i)]}) {
      // Symbols are drawn inverted: 0 becomes "TT", 15 "FF" and 3 "TF".
      const int v = 15 - symbol;
      bars += kBarLetter[v >> 2];
      bars += kBarLetter[v & 3];
    }
  }
  return bars + "TF";
}

TEST_F(OwnCodes, ReadsTheInterleavedCodeWithTwelveCheckSymbols) {
  // Format 5: D1[1] & 7 = 1 and D1[2] >> 2 = 1, with bit 0 of D1[2] clear.
  const std::vector<int> d0{3, 0, 9}, d1{7, 9, 6};
  // Four symbols and one bit make a 17-bit number: 24576 + 0 + 288 + 14 + 1 = 24879, so the text
  // is "2487910".
  const uint32_t value = (3U << 13) + (0U << 9) + 9U * 32 + 7U * 2 + 1U;
  const std::string bars = InterleavedBars(d0, d1, 12);
  ASSERT_EQ(bars.size(), 64U);
  ExpectBothWays(kInterleaved, bars, std::to_string(value) + "1" + "0", 'G');
}

}  // namespace
}  // namespace kestro
