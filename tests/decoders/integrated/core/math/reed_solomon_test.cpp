/*
 * Checks error correction by damaging code words in known places and requiring the decoder to
 * restore the exact word and report the exact number of repairs. A small encoder, built only on
 * the library's field arithmetic, makes the words as coefficients with the check words at the low
 * end, the order IntgRsDecode takes; EncodeInOrder turns them round for the functions that work in
 * transmission order. Parameterised cases sweep fields and mixes of damage, and single ones pin
 * down refusals, field arithmetic, the stored generator and interleaved Data Matrix blocks. Fixed
 * seeds drive the random damage.
 */
#include "decoders/integrated/core/math/reed_solomon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace kestro {
namespace {

// A plain systematic encoder: coefficient i of x^i at index i, the check words at 0 .. nCheck - 1.
std::vector<int32_t> Encode(const IntgGaloisField& gf, std::vector<int32_t> data, int nCheck) {
  const GaloisField& f = *gf.field;
  // g is the generator, the product of (x + alpha^(first + r)), lowest coefficient first. With two
  // check words and roots from zero it goes 1, then 1 + x, then alpha + (alpha + 1)x + x^2.
  std::vector<int32_t> g{1};
  const int first = gf.rootsFromZero ? 0 : 1;
  for (int r = 0; r < nCheck; ++r) {
    std::vector<int32_t> next(g.size() + 1, 0);
    for (size_t i = 0; i < g.size(); ++i) {
      next[i + 1] ^= g[i];
      next[i] ^= f.Multiply(g[i], f.Power(first + r));
    }
    g = next;
  }
  std::vector<int32_t> word(nCheck, 0);
  word.insert(word.end(), data.begin(), data.end());
  std::vector<int32_t> rest = word;
  // Long division from the top coefficient down. g is monic, so c is itself the quotient digit and
  // k == nCheck clears rest[i]; the remainder is left in the low nCheck places.
  for (int i = static_cast<int>(rest.size()) - 1; i >= nCheck; --i) {
    const int32_t c = rest[i];
    if (c == 0) continue;
    for (int k = 0; k <= nCheck; ++k) rest[i - nCheck + k] ^= f.Multiply(c, g[k]);
  }
  // Subtraction is XOR here, so putting the remainder below the shifted data makes the word a
  // multiple of g, with all of g's roots.
  std::copy_n(rest.begin(), nCheck, word.begin());
  return word;
}

// Data words in transmission order, and the code word in transmission order.
std::vector<int32_t> EncodeInOrder(const IntgGaloisField& gf, std::vector<int32_t> data, int nCheck) {
  // The first word sent is the highest coefficient, so the data is reversed before encoding and
  // the whole word after it, which leaves the check words last.
  std::reverse(data.begin(), data.end());
  std::vector<int32_t> word = Encode(gf, data, nCheck);
  std::reverse(word.begin(), word.end());
  return word;
}

// length counts the whole word, check words included.
struct FieldCase {
  int field;
  int length;
  int nCheck;
};

class EveryField : public testing::TestWithParam<FieldCase> {};

TEST_P(EveryField, RestoresEveryMixOfErrorsAndErasuresWithinTheCheckWords) {
  const auto [number, length, nCheck] = GetParam();
  const IntgGaloisField gf = *IntgSelectGaloisField(number);
  std::mt19937 random(number * 7919 + 1);
  // An error costs two check words, its place and its value both being unknown, and an erasure
  // costs one. With 5 check words the loops reach 2 errors with 1 erasure, but not with 2.
  for (int errors = 0; 2 * errors <= nCheck; ++errors) {
    for (int erasures = 0; 2 * errors + erasures <= nCheck; ++erasures) {
      for (int trial = 0; trial < 4; ++trial) {
        std::vector<int32_t> data(length - nCheck);
        for (int32_t& v : data) v = std::uniform_int_distribution<int32_t>(0, gf.Size() - 1)(random);
        const std::vector<int32_t> sent = Encode(gf, data, nCheck);
        std::vector<int32_t> received = sent;
        std::vector<int> positions(length);
        std::iota(positions.begin(), positions.end(), 0);
        // Shuffling the full list gives distinct positions: the first entries become errors and
        // the next ones erasures, so the two never overlap and the counts below are exact.
        std::shuffle(positions.begin(), positions.end(), random);
        // The first trial forces an error onto the highest coefficient, which chance alone might
        // miss.
        if (trial == 0 && errors > 0)
          std::swap(*std::find(positions.begin(), positions.end(), length - 1), positions[0]);
        for (int k = 0; k < errors; ++k) {
          // A mask of zero would leave the word intact and spoil the expected count, so the range
          // starts at 1.
          received[positions[k]] ^= std::uniform_int_distribution<int32_t>(1, gf.Size() - 1)(random);
        }
        for (int k = errors; k < errors + erasures; ++k) received[positions[k]] = -1;
        const IntgRsOutcome outcome = IntgRsDecode(gf, received, nCheck);
        SCOPED_TRACE(testing::Message() << "field " << number << ", " << errors << " errors, " << erasures
                                        << " erasures, trial " << trial);
        EXPECT_EQ(outcome.erasures, erasures);
        // Erased places count as corrections too: 2 errors and 1 erasure give 3, and an undamaged
        // word gives 0.
        EXPECT_EQ(outcome.status, errors + erasures);
        EXPECT_EQ(received, sent);
      }
    }
  }
}

// Odd check counts such as 9 leave one word over: 4 errors use 8, and a single erasure still fits.
INSTANTIATE_TEST_SUITE_P(IntgReedSolomon, EveryField,
                         testing::Values(FieldCase{0, 60, 10}, FieldCase{1, 40, 9}, FieldCase{2, 80, 12},
                                         FieldCase{3, 15, 6}, FieldCase{4, 120, 10}, FieldCase{5, 200, 11},
                                         FieldCase{6, 31, 5}, FieldCase{7, 100, 8}, FieldCase{8, 15, 4}));

TEST(IntgReedSolomon, CodesMetInTurnAreEachCorrectedAsTheirOwn) {
  // Repeated codes are corrected through products kept for a few of them: more codes than that, taken in turn,
  // with fields and check counts that differ a little, must each still be corrected exactly.
  struct Code {
    IntgFieldId field;
    int nCheck;
  };
  const Code codes[] = {{IntgFieldId::Qr, 10},         {IntgFieldId::DataMatrix, 10}, {IntgFieldId::Qr, 11},
                        {IntgFieldId::HanXin, 10},     {IntgFieldId::Qr, 12},         {IntgFieldId::Gf16, 6},
                        {IntgFieldId::DataMatrix, 12}, {IntgFieldId::Postal, 4},      {IntgFieldId::Qr, 13},
                        {IntgFieldId::DataMatrix, 14}, {IntgFieldId::Gf64, 8},        {IntgFieldId::Qr, 14},
                        {IntgFieldId::HanXin, 12},     {IntgFieldId::Gf16, 5}};
  std::mt19937 random(5);
  // The second round returns to each code after the other thirteen have had their turn.
  for (int round = 0; round < 2; ++round) {
    for (const Code& code : codes) {
      for (int block = 0; block < 12; ++block) {  // a code met often is the one that is given products
        const IntgGaloisField& gf = IntgGetGaloisField(code.field);
        // A word over a field of q elements has at most q - 1 symbols here, so q = 16 gives 15
        // instead of 40.
        const int length = std::min(gf.Size() - 1, 40);
        std::vector<int32_t> data(static_cast<size_t>(length - code.nCheck));
        for (int32_t& v : data) v = std::uniform_int_distribution<int32_t>(0, gf.Size() - 1)(random);
        const std::vector<int32_t> sent = Encode(gf, data, code.nCheck);
        std::vector<int32_t> received = sent;
        // Both masks are non-zero, so there are exactly two errors, one near each end. They cost
        // four check words, which is all that the Postal code has.
        received[1] ^= 1;
        received[static_cast<size_t>(length - 2)] ^= gf.Size() - 1;
        SCOPED_TRACE(testing::Message() << "round " << round << ", field " << static_cast<int>(code.field) << ", "
                                        << code.nCheck << " check words, block " << block);
        EXPECT_EQ(IntgRsDecode(gf, received, code.nCheck).status, 2);
        EXPECT_EQ(received, sent);
      }
    }
  }
}

TEST(IntgReedSolomon, QrFieldCorrectsValuesAwayFromPositionZero) {
  // Roots from alpha^0: each error value must come out multiplied by its locator.
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::Qr);
  std::vector<int32_t> data(16);
  std::iota(data.begin(), data.end(), 40);
  const std::vector<int32_t> sent = Encode(gf, data, 10);
  std::vector<int32_t> received = sent;
  // Position 0 is left alone because its locator, alpha^0, is 1 and would hide a missing factor.
  // 25 is the last of the 26 positions.
  received[25] ^= 0x5A;
  received[7] ^= 0x01;
  received[3] = -1;
  EXPECT_EQ(IntgRsDecode(gf, received, 10).status, 3);
  EXPECT_EQ(received, sent);
}

TEST(IntgReedSolomon, RefusesWhatItCannotCorrect) {
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::DataMatrix);
  const std::vector<int32_t> sent = Encode(gf, std::vector<int32_t>(20, 7), 10);

  std::vector<int32_t> outside = sent;
  // Valid words are 0 to 255, with -1 for an erasure, so 256 and -2 lie just outside at either
  // end.
  outside[4] = 256;
  EXPECT_EQ(IntgRsDecode(gf, outside, 10).status, kIntgRsInvalidWord);
  outside[4] = -2;
  EXPECT_EQ(IntgRsDecode(gf, outside, 10).status, kIntgRsInvalidWord);

  std::vector<int32_t> erased = sent;
  // Eleven erasures, at 0, 2 and so on to 20, are one more than ten check words can fill.
  for (int i = 0; i < 11; ++i) erased[2 * i] = -1;
  const std::vector<int32_t> given = erased;
  EXPECT_EQ(IntgRsDecode(gf, erased, 10).status, kIntgRsTooManyErrors);
  EXPECT_EQ(erased, given);  // handed back as it came

  // Four errors and three erasures are beyond ten check words: never the sent word, never a success.
  std::vector<int32_t> damaged = sent;
  for (const int i : {1, 5, 9, 13}) damaged[i] ^= 0x33;
  for (const int i : {20, 22, 24}) damaged[i] = -1;
  const IntgRsOutcome outcome = IntgRsDecode(gf, damaged, 10);
  EXPECT_LT(outcome.status, 0);
  EXPECT_EQ(outcome.erasures, 3);
}

TEST(IntgGaloisField, MultipliesAndEvaluatesInTheCurrentField) {
  const IntgGaloisField& dm = IntgGetGaloisField(IntgFieldId::DataMatrix);
  // The product is x^8, or 0x100, which the field polynomial 0x12D reduces to 0x2D.
  EXPECT_EQ(IntgGfMul(dm, 2, 128), 0x2D);
  EXPECT_EQ(IntgGfMul(dm, 0, 77), 0);
  EXPECT_FALSE(IntgSelectGaloisField(9));
  const std::vector<int32_t> p{1, 1};  // 1 + x at alpha^-1 and alpha^(q - 2) alike
  EXPECT_EQ(IntgGfPolyEval(dm, p, -1, 1), IntgGfPolyEval(dm, p, 254, 1));
  EXPECT_EQ(IntgGfPolyEval(dm, p, 0, 1), 0);
}

TEST(IntgReedSolomon, StoredGeneratorEncodesWordsTheDecoderAccepts) {
  const IntgGaloisField gf = *IntgSelectGaloisField(6);
  std::vector<int32_t> words{3, 14, 15, 9, 26, 5, 0, 0, 0, 0, 0, 99};
  // The count of 6 includes the working word at the end, so only five check words are made; the 99
  // there shows that it gets cleared.
  IntgRsEncode(gf, words, 6);
  EXPECT_EQ(words[11], 0);  // the working word is cleared
  std::vector<int32_t> expected = EncodeInOrder(gf, {3, 14, 15, 9, 26, 5}, 5);
  EXPECT_THAT(std::vector<int32_t>(words.begin(), words.begin() + 11), testing::ElementsAreArray(expected));
  std::vector<int32_t> coefficients(expected.rbegin(), expected.rend());
  // Index 6 from the low end is index 10 - 6 = 4 in transmission order, so the data word 26
  // becomes 11.
  coefficients[6] ^= 17;
  EXPECT_EQ(IntgRsDecode(gf, coefficients, 5).status, 1);
  EXPECT_THAT(coefficients, testing::ElementsAreArray(expected.rbegin(), expected.rend()));
}

// The largest Data Matrix: ten blocks, 1558 data words and 620 check words.
class DataMatrixBlocks : public testing::TestWithParam<bool> {};

TEST_P(DataMatrixBlocks, LargestSymbolIsCorrectedInEitherInterleaving) {
  const bool second = GetParam();
  constexpr int kBlocks = 10;
  constexpr int kData = 1558;
  constexpr int kCheck = 620;
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::DataMatrix);
  std::mt19937 random(5);
  std::vector<int32_t> symbol(kData + kCheck);
  for (int i = 0; i < kData; ++i) symbol[i] = std::uniform_int_distribution<int32_t>(0, 255)(random);
  for (int b = 0; b < kBlocks; ++b) {
    std::vector<int32_t> data;
    // Block b owns every tenth word from b on. 1558 is 10 * 155 + 8, so blocks 0 to 7 hold 156
    // data words and blocks 8 and 9 hold 155.
    for (int i = b; i < kData; i += kBlocks) data.push_back(symbol[i]);
    const std::vector<int32_t> word = EncodeInOrder(gf, data, kCheck / kBlocks);
    // In the second layout the check words carry on the rotation where the data stopped: index
    // 1558 belongs to block 8, 1559 to block 9 and 1560 to block 0. In the first, each group of
    // ten starts at block 0.
    const int shift = !second ? 0 : b < 8 ? 2 : -8;
    for (int k = 0; k < kCheck / kBlocks; ++k) {
      symbol[kData + b + kBlocks * k + shift] = word[data.size() + k];
    }
  }
  const std::vector<int32_t> sent = symbol;
  // Every block gets a few errors; block 3 gets the most it can take.
  for (int b = 0; b < kBlocks; ++b) {
    const int errors = b == 3 ? 31 : 2;
    // The furthest hit is index 3 + 10 * 121 = 1213, still inside the data. 31 errors use all 62
    // check words of a block.
    for (int e = 0; e < errors; ++e) symbol[b + kBlocks * (e * 4 + 1)] ^= 0x81;
  }
  const IntgDmBlockOutcome outcome = IntgDecodeDataMatrixBlocks(kBlocks, kData, kCheck, symbol);
  ASSERT_TRUE(outcome.corrected);
  EXPECT_EQ(outcome.correctedCount, 9 * 2 + 31);
  // The worst block alone sets the quality: 200 * 31 / 63 is 98 in integers, leaving 2.
  EXPECT_EQ(outcome.quality, 100 - 200 * 31 / 63);
  EXPECT_TRUE(std::equal(symbol.begin(), symbol.begin() + kData, sent.begin()));
}

INSTANTIATE_TEST_SUITE_P(IntgReedSolomon, DataMatrixBlocks, testing::Bool());

TEST(IntgReedSolomon, SingleDataMatrixBlockMustHoldSomething) {
  // All zeros form a valid word of any linear code, so a blank block would otherwise pass as free
  // of errors.
  std::vector<int32_t> blank(8 + 10, 0);
  EXPECT_FALSE(IntgDecodeDataMatrixBlocks(1, 8, 10, blank).corrected);

  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::DataMatrix);
  std::vector<int32_t> symbol = EncodeInOrder(gf, {66, 67, 68, 69, 70, 71, 72, 73}, 10);
  symbol[2] = 0;
  const IntgDmBlockOutcome outcome = IntgDecodeDataMatrixBlocks(1, 8, 10, symbol);
  EXPECT_TRUE(outcome.corrected);
  EXPECT_EQ(outcome.correctedCount, 1);
  EXPECT_EQ(outcome.quality, 100 - 200 / 11);
  EXPECT_EQ(symbol[2], 68);

  EXPECT_FALSE(IntgDecodeDataMatrixBlocks(0, 8, 10, symbol).corrected);
}

}  // namespace
}  // namespace kestro
