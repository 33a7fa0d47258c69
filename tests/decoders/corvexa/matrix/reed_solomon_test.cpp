#include <numeric>
#include <random>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

using Words = std::vector<int>;

class ReedSolomonTest : public testing::Test {
 protected:
  // Random data, followed by minus the remainder of its division by the generator polynomial.
  Words Codeword(const GaloisField& field, int dataWords, int checkWords, int firstRoot = 1) {
    Words generator{1};
    for (int root = firstRoot; root < firstRoot + checkWords; ++root) {
      generator.push_back(0);
      for (size_t i = generator.size() - 1; i > 0; --i) {
        generator[i] = field.Subtract(generator[i], field.Multiply(generator[i - 1], field.Power(root)));
      }
    }
    Words words(dataWords + checkWords);
    std::generate_n(words.begin(), dataWords, [&] { return 1 + random() % (field.Size() - 2); });
    Words rest = words;
    for (int i = 0; i < dataWords; ++i) {
      for (int k = checkWords; k >= 0; --k) {
        rest[i + k] = field.Subtract(rest[i + k], field.Multiply(rest[i], generator[k]));
      }
    }
    for (size_t i = dataWords; i < words.size(); ++i) words[i] = field.Negate(rest[i]);
    return words;
  }

  bool Corrects(const GaloisField& field, int dataWords, int checkWords, int errors, int erasures, int firstRoot = 1) {
    const Words sent = Codeword(field, dataWords, checkWords, firstRoot);
    Words words = sent;
    Words places(words.size());
    std::iota(places.begin(), places.end(), 0);
    std::ranges::shuffle(places, random);
    for (int i = 0; i < errors + erasures; ++i) {
      int& word = words[places[i]];
      word = i < errors ? field.Add(word, 1 + random() % field.Order()) : field.Size();
    }
    ctx.rs.safetyMargin = 100;
    const bool decoded = field.IsBinary() ? CvxRsDecodeBlock(ctx, field, words, dataWords, {firstRoot})
                                          : CvxRsDecodePrime(ctx, field, words, {dataWords, checkWords});
    if (decoded) {
      EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + dataWords, words.begin()));
    }
    return decoded;
  }

  CvxRig rig;
  CorvexaContext& ctx = rig.ctx;
  std::mt19937 random{1};
};

TEST_F(ReedSolomonTest, CorrectsEveryMixUpToTheLimitsInEveryField) {
  constexpr int kChecks = 10;
  for (const GaloisField* field : {&kGf16, &kGf64, &kGf128, &kGf256, &kGf256Qr, &kGf1024, &kGf4096, &kGf53, &kGf929}) {
    const int dataWords = std::min(field->Order() - kChecks, 60);
    const int firstRoot = field == &kGf256Qr ? 0 : 1;
    for (int erasures = 0; erasures <= 7; ++erasures) {
      const int reserve = !field->IsBinary() ? 2 : erasures > kChecks / 2 ? 3 : 0;
      for (int errors = 0; 2 * errors + erasures <= kChecks - reserve; ++errors) {
        SCOPED_TRACE(testing::Message() << field->Size() << ": " << errors << " errors, " << erasures << " erasures");
        // The small fields give up a correction that random words would pass too often.
        const double chance = RsMisdecodeChance(field->Size(), dataWords + kChecks, kChecks, erasures, errors);
        if (field->IsBinary() && errors + erasures > 0 && chance > kRsMostMisdecodeChance) {
          EXPECT_FALSE(Corrects(*field, dataWords, kChecks, errors, erasures, firstRoot));
          continue;
        }
        ASSERT_TRUE(Corrects(*field, dataWords, kChecks, errors, erasures, firstRoot));
        EXPECT_EQ(ctx.rs.erasures, erasures);
        EXPECT_EQ(ctx.rs.Errors(), errors);
        EXPECT_EQ(ctx.rs.safetyMargin, 10 * (kChecks - 2 * errors - erasures));
      }
    }
    EXPECT_FALSE(Corrects(*field, dataWords, kChecks, 0, 8, firstRoot));
    EXPECT_EQ(ctx.rs.safetyMargin, 0);
  }
}

// Codewords made apart from the decoder's tables, so that a wrong field polynomial or first root shows: the worked
// examples of the QR Code ("01234567" at 1-M), Data Matrix ("123456", 10 x 10) and PDF417 (error correction level 1)
// standards; from an encoder's symbols of "Code 2D!", the mode message of a compact Aztec symbol of one layer and ten
// data words and the primary message of a MaxiCode; and, for the fields without such a source, check words computed
// from the standards' field polynomials alone.
TEST_F(ReedSolomonTest, AcceptsAndRestoresCodewordsOfEveryField) {
  const struct {
    const GaloisField& field;
    int firstRoot;
    int dataWords;
    Words words;
  } kCodewords[] = {
      {kGf256Qr, 0, 16, {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                         0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
      {kGf256, 1, 3, {142, 164, 186, 114, 25, 5, 88, 102}},
      {kGf929, 1, 5, {5, 453, 178, 121, 239, 452, 327, 657, 619}},
      {kGf16, 1, 2, {0, 9, 12, 2, 3, 1, 9}},
      {kGf64, 1, 10, {4, 3, 63, 15, 4, 5, 57, 32, 50, 4, 39, 63, 26, 50, 35, 23, 17, 37, 50, 13}},
      {kGf128, 1, 5, {100, 27, 3, 64, 90, 49, 43, 72, 22, 19, 91}},
      {kGf1024, 1, 4, {1000, 513, 2, 77, 250, 968, 759, 857, 524, 209}},
      {kGf4096, 1, 4, {4000, 1234, 5, 2049, 883, 215, 1281, 2878, 1750, 518}},
  };
  for (const auto& [field, firstRoot, dataWords, sent] : kCodewords) {
    SCOPED_TRACE(field.Size());
    const auto decode = [&](Words& words) {
      const int checkWords = static_cast<int>(words.size()) - dataWords;
      // The mode message is trusted as far as its code goes: the layers it describes judge the read.
      const double trust = &field == &kGf16 ? 1 : kRsMostMisdecodeChance;
      return field.IsBinary() ? CvxRsDecodeBlock(ctx, field, words, dataWords, {firstRoot}, trust)
                              : CvxRsDecodePrime(ctx, field, words, {dataWords, checkWords});
    };
    Words words = sent;
    ASSERT_TRUE(decode(words));
    EXPECT_EQ(ctx.rs.located, 0);
    words[dataWords - 1] = field.Add(words[dataWords - 1], 1);
    ASSERT_TRUE(decode(words));
    EXPECT_EQ(ctx.rs.Errors(), 1);
    EXPECT_EQ(words, sent);
  }
}

TEST_F(ReedSolomonTest, KeepsCheckWordsInReserve) {
  EXPECT_FALSE(Corrects(kGf929, 20, 8, 3, 1));
  EXPECT_FALSE(Corrects(kGf256, 20, 10, 1, 6));
  EXPECT_FALSE(Corrects(kGf256, 20, 20, 11, 0));
  EXPECT_TRUE(Corrects(kGf256, 100, 48, 0, 41));
  EXPECT_FALSE(Corrects(kGf256, 100, 48, 0, 42));
  EXPECT_TRUE(Corrects(kGf256, 3, 2, 0, 0));
  EXPECT_FALSE(Corrects(kGf256, 3, 2, 1, 0));
  EXPECT_TRUE(Corrects(kGf929, 400, 512, 200, 110));
}

TEST_F(ReedSolomonTest, InterleavedBlocksLeaveTheWorstMargin) {
  const Words blocks[] = {Codeword(kGf256, 6, 8), Codeword(kGf256, 6, 8)};
  Words sent(30);
  for (int i = 0; i < 28; ++i) sent[i < 12 ? i : i + 2] = blocks[i % 2][i / 2];
  Words words = sent;
  words[2] ^= 5;
  words[14] ^= 9;
  ctx.rs.safetyMargin = 100;
  for (const int block : {0, 1}) EXPECT_TRUE(CvxRsDecodeBinary(ctx, kGf256, words, {6, 8, block, 2, 14 + block}));
  EXPECT_EQ(ctx.rs.safetyMargin, 50);
  sent[14] ^= 9;  // check words are not rewritten
  EXPECT_EQ(words, sent);
  EXPECT_FALSE(CvxRsDecodeBinary(ctx, kGf256, words, {6, 8, 0, 2, 16})) << "reaches beyond the array";
}

TEST_F(ReedSolomonTest, UniformDataWordsCanCountAsErasures) {
  const Words sent = Codeword(kGf64, 10, 10);
  Words words = sent;
  words[1] = 0;
  words[4] = 63;
  words[12] = words[12] == 0 ? 63 : 0;
  ASSERT_TRUE(CvxRsDecodeBlock(ctx, kGf64, words, 10, {.zeroOnesAreErasures = true}));
  EXPECT_EQ(ctx.rs.erasures, 2);
  EXPECT_EQ(ctx.rs.Errors(), 1);
  EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 10, words.begin()));
}

TEST_F(ReedSolomonTest, FailsWhenTheHostSaysStop) {
  rig.permission = CvxPermission::Stop;
  EXPECT_FALSE(Corrects(kGf256, 10, 10, 0, 0));
}

}  // namespace
}  // namespace kestro
