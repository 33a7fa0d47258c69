/*
 * Corrects a word of values modulo 53 in place, treating negative entries as erasures at known
 * positions. IntgGf53RsDecode takes four syndromes through IntgGf53Eval, builds a locator from the
 * erasures and then from the syndromes, searches its roots for positions, and computes what to
 * subtract at each. Two further syndromes, left out of the locator, decide whether the result
 * stands.
 */
#include "decoders/integrated/linear/code93/gf53.h"

#include <array>

namespace kestro {
namespace {

constexpr int kPrime = 53;
constexpr int kOrder = kPrime - 1;
constexpr int kCheckSyndromes = 4;  // used for the locator; the fifth and sixth confirm
constexpr int kMostErasures = 4;

// Powers of 2 run through all 52 nonzero residues before repeating, so positions 0 to 51 have
// distinct locators; in a longer word position 52 would share the locator of position 0.
constexpr std::array<int32_t, kOrder> kPowers = [] {
  std::array<int32_t, kOrder> p{};
  int32_t v = 1;
  for (int i = 0; i < kOrder; ++i, v = v * 2 % kPrime) p[static_cast<size_t>(i)] = v;
  return p;
}();

constexpr int32_t Mod(int64_t v) { return static_cast<int32_t>(((v % kPrime) + kPrime) % kPrime); }
// Negative exponents wrap: Power(-1) is entry 51, which is 27, and 2 x 27 = 54 leaves 1.
constexpr int32_t Power(int e) { return kPowers[static_cast<size_t>(((e % kOrder) + kOrder) % kOrder)]; }
constexpr int32_t Inverse(int32_t v) {
  for (int32_t x = 1; x < kPrime; ++x) {
    if (v * x % kPrime == 1) return x;
  }
  return 0;
}

using Poly = std::array<int32_t, kCheckSyndromes + 2>;

int Degree(const Poly& p) {
  for (int d = static_cast<int>(p.size()) - 1; d > 0; --d) {
    if (p[static_cast<size_t>(d)] != 0) return d;
  }
  return 0;
}

int32_t EvalPoly(const Poly& p, int32_t x) {
  int64_t v = 0;
  for (int d = static_cast<int>(p.size()) - 1; d >= 0; --d) v = (v * x + p[static_cast<size_t>(d)]) % kPrime;
  return Mod(v);
}

}  // namespace

int32_t IntgGf53Eval(std::span<const int32_t> c, int k, int n) {
  int64_t sum = c.empty() ? 0 : c[0];
  for (int j = 1; j <= n && j < static_cast<int>(c.size()); ++j)
    sum += int64_t{Power(k * j)} * c[static_cast<size_t>(j)];
  return Mod(sum);
}

int IntgGf53RsDecode(std::span<int32_t> c, int* erasuresOut) {
  const int n = static_cast<int>(c.size());
  std::array<int32_t, kMostErasures> erased{};
  int e = 0;
  for (int j = 0; j < n; ++j) {
    if (c[static_cast<size_t>(j)] >= 0) continue;
    c[static_cast<size_t>(j)] = 0;
    if (e < kMostErasures) erased[static_cast<size_t>(e)] = Power(j);
    // Counting goes on past four so the caller gets the full number; the erased entries are
    // already zeroed when -4 is returned.
    ++e;
  }
  if (erasuresOut != nullptr) *erasuresOut = e;
  if (e > kMostErasures) return -4;
  const auto clean = [&] { return IntgGf53Eval(c, 5, n - 1) == 0 && IntgGf53Eval(c, 6, n - 1) == 0; };

  std::array<int32_t, kCheckSyndromes + 1> s{1};
  for (int k = 1; k <= kCheckSyndromes; ++k) s[static_cast<size_t>(k)] = IntgGf53Eval(c, k, n - 1);

  // Berlekamp-Massey, started from the erasures' locator.
  Poly lambda{1}, b{1};
  for (int i = 0; i < e; ++i) {
    Poly next = lambda;
    for (size_t d = 1; d < next.size(); ++d)
      next[d] = Mod(next[d] - int64_t{erased[static_cast<size_t>(i)]} * lambda[d - 1]);
    lambda = next;
  }
  // The first e syndromes are used up by the erasures. Starting b from the same locator keeps the
  // erased positions among the roots through the updates.
  b = lambda;
  int length = e;
  for (int r = e + 1; r <= kCheckSyndromes; ++r) {
    int64_t delta = 0;
    for (int j = 0; j <= length && j < r; ++j)
      delta += int64_t{lambda[static_cast<size_t>(j)]} * s[static_cast<size_t>(r - j)];
    const int32_t d = Mod(delta);
    Poly shifted{};
    for (size_t k = 1; k < shifted.size(); ++k) shifted[k] = b[k - 1];
    if (d == 0) {
      b = shifted;
      continue;
    }
    Poly t = lambda;
    for (size_t k = 0; k < t.size(); ++k) t[k] = Mod(t[k] - int64_t{d} * shifted[k]);
    if (2 * length <= r + e - 1) {
      const int32_t inv = Inverse(d);
      for (size_t k = 0; k < b.size(); ++k) b[k] = Mod(int64_t{inv} * lambda[k]);
      length = r + e - length;
    } else {
      b = shifted;
    }
    lambda = t;
  }
  const int degree = Degree(lambda);
  // A word whose four syndromes vanish is still held to the fifth and sixth.
  if (degree == 0) return clean() ? 0 : -3;
  // An erasure costs one syndrome and an unknown error two: two erasures and one error use four,
  // while two of both would need six.
  if (e + 2 * (degree - e) > kCheckSyndromes) return -1;

  std::array<int, kCheckSyndromes> positions{};
  int found = 0;
  for (int j = 0; j < n; ++j) {
    if (EvalPoly(lambda, Power(-j)) != 0) continue;
    if (found == kCheckSyndromes) return -2;
    positions[static_cast<size_t>(found++)] = j;
  }
  if (found != degree) return -2;

  Poly omega{1};
  for (int k = 1; k <= degree; ++k) {
    int64_t v = 0;
    for (int i = 0; i <= k; ++i) v += int64_t{lambda[static_cast<size_t>(i)]} * s[static_cast<size_t>(k - i)];
    omega[static_cast<size_t>(k)] = Mod(v);
  }
  for (int a = 0; a < found; ++a) {
    const int32_t xInv = Power(-positions[static_cast<size_t>(a)]);
    int64_t product = 1;
    for (int b2 = 0; b2 < found; ++b2) {
      if (b2 != a) product = product * Mod(1 - int64_t{Power(positions[static_cast<size_t>(b2)])} * xInv) % kPrime;
    }
    // With an error of 3 at position 2 the locator is 1 - 4x and s[1] is 12, so omega is 1 + 8x;
    // at x = 1/4 that is 3, the value to subtract.
    const int32_t value = Mod(int64_t{EvalPoly(omega, xInv)} * Inverse(Mod(product)));
    int32_t& symbol = c[static_cast<size_t>(positions[static_cast<size_t>(a)])];
    symbol = Mod(int64_t{symbol} - value);
  }
  return clean() ? degree : -3;
}

}  // namespace kestro
