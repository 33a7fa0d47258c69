/*
 * Checks that QvoRsDecode repairs damaged words over GF(64) in place and refuses those it cannot
 * correct. A small encoder in the test builds the reference codewords, so the expected values do
 * not come from the decoder under test. The tests encode data, damage or reshape a copy, decode
 * it, and compare it with the word that was sent, or with its state before the call where a
 * refusal must leave it untouched.
 */
#include "decoders/qvo/result/reed_solomon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kestro::qvo {
namespace {

// A small systematic encoder over GF(2^m) for the tests: check symbols are the remainder of data x x^2t by the
// generator with roots alpha^1 .. alpha^2t.
class TestCode {
 public:
  TestCode(int m, std::vector<uint8_t> polynomial) : m_(m), polynomial_(std::move(polynomial)) {
    const int size = 1 << m;
    // The powers are stored twice in a row, so Mul can add two logarithms, at most 62 + 62 = 124
    // for m = 6, without reducing the sum modulo 63.
    exp_.resize(2 * size);
    log_.resize(size);
    int poly = 0;
    for (int i = 0; i < m; ++i) poly |= polynomial_[i] ? 1 << i : 0;
    int x = 1;
    for (int i = 0; i < size - 1; ++i) {
      exp_[i] = exp_[i + size - 1] = x;
      log_[x] = i;
      x <<= 1;
      // Replaces x^m by the low terms of the polynomial: for m = 6, doubling 32 gives 64, which
      // becomes 0 ^ 3 = 3.
      if (x & size) x = (x ^ size) ^ poly;
    }
  }
  // Zero has no logarithm and is caught first; log_[0] holds 0, which would make it act like the
  // element 1.
  int Mul(int a, int b) const { return a && b ? exp_[log_[a] + log_[b]] : 0; }

  std::vector<uint8_t> Encode(std::vector<uint8_t> data, int checks) const {
    std::vector<int> g{1};
    for (int root = 1; root <= checks; ++root) {
      std::vector<int> next(g.size() + 1, 0);
      for (size_t i = 0; i < g.size(); ++i) {
        next[i] ^= g[i];                       // x g (highest first)
        next[i + 1] ^= Mul(g[i], exp_[root]);  // alpha^root g
      }
      g = next;
    }
    std::vector<int> remainder(data.begin(), data.end());
    remainder.resize(data.size() + checks, 0);
    for (size_t i = 0; i < data.size(); ++i) {
      const int f = remainder[i];
      // g[0] is 1, so place i only supplies the factor and needs no update; after the last step
      // the final places hold the remainder.
      for (size_t j = 1; j < g.size(); ++j) remainder[i + j] ^= Mul(f, g[j]);
    }
    // Taken before push_back makes data.size() grow.
    const size_t dataCount = data.size();
    for (int j = 0; j < checks; ++j) data.push_back(uint8_t(remainder[dataCount + j]));
    return data;
  }
  const std::vector<uint8_t>& Polynomial() const { return polynomial_; }
  int M() const { return m_; }

 private:
  int m_;
  std::vector<uint8_t> polynomial_;
  std::vector<int> exp_, log_;
};

const TestCode kGf64({6, {1, 1, 0, 0, 0, 0}});  // x^6 + x + 1

TEST(QvoReedSolomon, RestoresUpToHalfTheCheckSymbolsInAShortenedCode) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint8_t> data(16);
    for (uint8_t& d : data) d = uint8_t(random() % 64);
    const std::vector<uint8_t> sent = kGf64.Encode(data, 4);
    std::vector<uint8_t> received = sent;
    const int errors = trial % 3;
    // The two places differ by 5 modulo 20 and so never coincide, and a value of 1 to 63 always
    // changes the symbol within its six bits.
    for (int e = 0; e < errors; ++e) received[(trial * 7 + e * 5) % received.size()] ^= uint8_t(1 + random() % 63);
    ASSERT_TRUE(QvoRsDecode(6, kGf64.Polynomial(), received, 4)) << trial;
    EXPECT_EQ(received, sent) << trial;  // the check symbols too
  }
}

TEST(QvoReedSolomon, TenCheckSymbolsCorrectFiveErrors) {
  const std::vector<uint8_t> sent = kGf64.Encode({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 10);
  std::vector<uint8_t> received = sent;
  // Of the 28 symbols, 17 is the last data place and 27 the last check place.
  for (const size_t at : {0u, 4u, 9u, 17u, 27u}) received[at] ^= 0x2A;
  ASSERT_TRUE(QvoRsDecode(6, kGf64.Polynomial(), received, 10));
  EXPECT_EQ(received, sent);
}

TEST(QvoReedSolomon, BytesAreMaskedToTheFieldAndACleanWordStays) {
  std::vector<uint8_t> sent = kGf64.Encode({5, 9, 33, 60}, 4);
  std::vector<uint8_t> marked = sent;
  for (uint8_t& b : marked) b |= 0xC0;  // bits above the field
  ASSERT_TRUE(QvoRsDecode(6, kGf64.Polynomial(), marked, 4));
  EXPECT_EQ(marked, sent);
}

TEST(QvoReedSolomon, AnErrorLocatedInThePaddingIsUncorrectable) {
  // The full-length codeword with a single 1 in its first (padded) position: its last 20 symbols alone have the
  // syndromes of one error in the padding, and every other explanation needs more errors than the code corrects.
  std::vector<uint8_t> full(59, 0);
  full[0] = 1;
  const std::vector<uint8_t> codeword = kGf64.Encode(full, 4);
  // 59 data and 4 check symbols fill the whole length of 63; the last 20 are 16 zeros and the 4
  // checks that belong to the 1 cut off.
  std::vector<uint8_t> shortened(codeword.end() - 20, codeword.end());
  const std::vector<uint8_t> before = shortened;
  EXPECT_FALSE(QvoRsDecode(6, kGf64.Polynomial(), shortened, 4));
  EXPECT_EQ(shortened, before);
}

TEST(QvoReedSolomon, TooManyErrorsOrNoCodeAreRefused) {
  const std::vector<uint8_t> sent = kGf64.Encode({1, 2, 3, 4, 5, 6, 7, 8}, 4);
  std::vector<uint8_t> received = sent;
  received[0] ^= 1;
  received[1] ^= 2;
  received[2] ^= 3;
  received[3] ^= 4;
  received[4] ^= 5;
  const std::vector<uint8_t> garbled = received;
  // Five errors exceed the two that four checks can correct, so the word may lie close to another
  // codeword. Acceptance is therefore tolerated, but a refusal must not alter the word.
  if (!QvoRsDecode(6, kGf64.Polynomial(), received, 4)) {
    EXPECT_EQ(received, garbled);
  }
  EXPECT_NE(received, sent);

  // A code over GF(64) has at most 63 symbols.
  std::vector<uint8_t> tooLong(64, 0);
  EXPECT_FALSE(QvoRsDecode(6, kGf64.Polynomial(), tooLong, 4));
  std::vector<uint8_t> word = sent;
  EXPECT_FALSE(QvoRsDecode(9, kGf64.Polynomial(), word, 4));
  EXPECT_FALSE(QvoRsDecode(6, std::vector<uint8_t>{0, 0, 0, 0, 0, 0}, word, 4));  // no primitive polynomial
  EXPECT_FALSE(QvoRsDecode(6, kGf64.Polynomial(), word, 12));
}

}  // namespace
}  // namespace kestro::qvo
