// GF(929) correction and the codeword lookup, on codewords made here by the standard's generator rule.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "decoders/integrated/stacked/pdf417/codeword_table.h"
#include "decoders/integrated/stacked/pdf417/gf929.h"

namespace kestro {
namespace {

constexpr int32_t kPrime = 929;

int32_t Power3(int e) {
  int32_t p = 1;
  for (int i = 0; i < e; ++i) p = p * 3 % kPrime;
  return p;
}

// A codeword of n symbols, coefficient of x^i at index i, with c(3^j) = 0 for j = 1 .. checks.
std::vector<int32_t> MakeCodeword(int n, int checks, unsigned seed) {
  std::vector<int32_t> g{1};  // the product of (x - 3^j)
  for (int j = 1; j <= checks; ++j) {
    std::vector<int32_t> next(g.size() + 1, 0);
    const int32_t root = Power3(j);
    for (size_t i = 0; i < g.size(); ++i) {
      next[i + 1] = (next[i + 1] + g[i]) % kPrime;
      next[i] = (next[i] + kPrime - root * g[i] % kPrime) % kPrime;
    }
    g = next;
  }
  std::mt19937 random(seed);
  std::vector<int32_t> message(static_cast<size_t>(n - checks));
  for (int32_t& m : message) m = static_cast<int32_t>(random() % kPrime);
  std::vector<int32_t> c(static_cast<size_t>(n), 0);
  for (size_t i = 0; i < message.size(); ++i) {
    for (size_t k = 0; k < g.size(); ++k) c[i + k] = (c[i + k] + message[i] * g[k]) % kPrime;
  }
  return c;
}

TEST(Gf929, CorrectsErrorsAndErasuresUpToTheCapacity) {
  constexpr int kChecks = 16;  // level 3
  const int k = kChecks - 2;
  struct Case {
    int errors;
    int erasures;
    bool corrected;
  };
  const Case cases[] = {{0, 0, true}, {7, 0, true}, {0, 14, true}, {3, 8, true}, {8, 0, false}, {4, 7, false}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    const std::vector<int32_t> good = MakeCodeword(60, kChecks, seed++);
    std::vector<int32_t> read = good;
    for (int i = 0; i < c.errors; ++i)
      read[static_cast<size_t>(3 + 5 * i)] = (read[static_cast<size_t>(3 + 5 * i)] + 17) % kPrime;
    for (int i = 0; i < c.erasures; ++i) read[static_cast<size_t>(41 + i)] = -1;
    const IntgRs929Outcome got = IntgRsDecodeGf929(read, k);
    EXPECT_EQ(got.erasures, c.erasures) << c.errors << " errors";
    if (c.corrected) {
      EXPECT_EQ(got.status, c.errors + c.erasures) << c.errors << " errors, " << c.erasures << " erasures";
      EXPECT_EQ(read, good);
    } else {
      EXPECT_LT(got.status, 0) << c.errors << " errors, " << c.erasures << " erasures";
    }
  }
}

TEST(Gf929, TestsTheTwoReservedChecksEvenWhenNothingNeedsCorrecting) {
  // Level 0: two checks, nothing corrected, and an erasure cannot be restored.
  std::vector<int32_t> level0 = MakeCodeword(10, 2, 7);
  EXPECT_EQ(IntgRsDecodeGf929(level0, 0).status, 0);
  level0[4] = (level0[4] + 1) % kPrime;
  EXPECT_EQ(IntgRsDecodeGf929(level0, 0).status, kIntgRs929CheckFailed);
  level0[4] = -1;
  EXPECT_EQ(IntgRsDecodeGf929(level0, 0).status, kIntgRs929TooManyErasures);

  // Zero syndromes over the correcting checks but not over the reserved ones: no codeword.
  const std::vector<int32_t> sixRoots = MakeCodeword(20, 6, 9);  // c(3^1 .. 3^6) = 0
  std::vector<int32_t> read = sixRoots;
  EXPECT_EQ(IntgRsDecodeGf929(read, 4).status, 0);
  EXPECT_EQ(IntgRsDecodeGf929(read, 6).status, kIntgRs929CheckFailed);
}

TEST(CodewordTable, EveryPatternLooksUpAsItselfAndSomeHaveNoAlternative) {
  int withoutAlternative = 0;
  for (int cluster = 0; cluster < pdf417::kClusters; ++cluster) {
    for (int value = 0; value < pdf417::kCodewordValues; ++value) {
      const auto& e = pdf417::kCodewordPatterns[static_cast<size_t>(cluster * pdf417::kCodewordValues + value)];
      std::array<int32_t, kIntgPdfPairSums> t{};
      for (int i = 0; i < kIntgPdfPairSums; ++i) t[static_cast<size_t>(i)] = e[i] + e[i + 1];
      ASSERT_EQ(IntgPdfClusterOf(t), cluster) << value;
      ASSERT_EQ(IntgPdfCodewordOfPairSums(cluster, t), value);
      ASSERT_NE(IntgPdfCodewordOfPairSums((cluster + 1) % 3, t), value);
      if (IntgPdfAlternatives(cluster, value)[0] == kIntgPdfNoAlternative) ++withoutAlternative;
    }
  }
  EXPECT_EQ(withoutAlternative, 472);  // by the rule of the moved bar pairs
}

}  // namespace
}  // namespace kestro
