/*
 * Corrects a span of codewords in place over GF(929). Erased positions are zeroed, k syndromes are
 * computed, a locator polynomial is grown from the erasures, its roots give the positions and the
 * values found there are subtracted. A result counts only if syndromes k + 1 and k + 2, which the
 * locator never sees, are zero too. The stages hand each other fixed-size arrays and share one
 * table of powers and inverses. On a failure status the span may already be changed, so a caller
 * that needs the original must keep a copy.
 */
#include "decoders/integrated/stacked/pdf417/gf929.h"

#include <algorithm>
#include <array>

#include "decoders/symbology/pdf417/size.h"

namespace kestro {
namespace {

constexpr int32_t kGenerator = 3;
constexpr int32_t kOrder = kIntgGf929 - 1;
constexpr int kMostWords = pdf417::kMaxCodewords + 1;
constexpr int kMostChecks = 2 << pdf417::kMaxLevel;

// Powers of 3 run through all 928 nonzero residues, so the constructor can record each residue's
// exponent in log and read inverses off the power table. The log table must be complete before the
// inverse loop starts.
struct Field {
  std::array<int32_t, kOrder> power{};
  std::array<int32_t, kIntgGf929> inverse{};

  Field() {
    int32_t p = 1;
    for (int32_t i = 0; i < kOrder; ++i, p = p * kGenerator % kIntgGf929) {
      power[static_cast<size_t>(i)] = p;
      log[static_cast<size_t>(p)] = i;
    }
    // Zero has no inverse; -1 only fills the slot, so callers must rule out zero before the
    // lookup.
    inverse[0] = -1;
    for (int32_t x = 1; x < kIntgGf929; ++x) {
      // For x = 3 the log is 1, and entry 927 gives 310; 3 * 310 = 930, which is 1 mod 929. The
      // outer remainder serves x = 1, whose log 0 would otherwise index one past the end.
      inverse[static_cast<size_t>(x)] = power[static_cast<size_t>((kOrder - log[static_cast<size_t>(x)]) % kOrder)];
    }
  }

  // Accepts negative exponents, whose C++ remainder is negative: -1 becomes 927, the inverse of 3.
  int32_t Power(int64_t e) const { return power[static_cast<size_t>(((e % kOrder) + kOrder) % kOrder)]; }

 private:
  std::array<int32_t, kIntgGf929> log{};
};

// Built on the first call and only read afterwards.
const Field& Gf() {
  static const Field field;
  return field;
}

int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int64_t>(a) * b % kIntgGf929); }
// Both operands must already lie in 0..928; adding 929 once then keeps the result from going
// negative, as in 2 - 5 = 926.
int32_t Sub(int32_t a, int32_t b) { return (a - b + kIntgGf929) % kIntgGf929; }

// p(x) at x, p of degree `degree`, lowest coefficient first.
int32_t Eval(std::span<const int32_t> p, int degree, int32_t x) {
  int32_t v = 0;
  for (int i = degree; i >= 0; --i) v = (Mul(v, x) + p[static_cast<size_t>(i)]) % kIntgGf929;
  return v;
}

// These two syndromes are independent evidence: a miscorrection can zero the first k and still
// fail here.
bool ChecksHold(std::span<const int32_t> c, int k) {
  return IntgGf929PolyEval(c, k + 1, static_cast<int>(c.size()) - 1) == 0 &&
         IntgGf929PolyEval(c, k + 2, static_cast<int>(c.size()) - 1) == 0;
}

using Polynomial = std::array<int32_t, kMostChecks + 2>;  // lowest coefficient first
using SyndromeList = std::array<int32_t, kMostChecks + 1>;

struct Erasures {
  std::array<int32_t, kMostWords> at{};
  int count = 0;
};

struct Locator {
  Polynomial lambda{};
  int degree = 0;
};

struct Roots {
  std::array<int32_t, kMostChecks + 1> position{};
  int count = 0;
};

// The erased positions, their codewords set to 0.
Erasures TakeErasures(std::span<int32_t> c) {
  Erasures erasures;
  for (int i = 0; i < static_cast<int>(c.size()); ++i) {
    if (c[static_cast<size_t>(i)] >= 0) continue;
    c[static_cast<size_t>(i)] = 0;
    erasures.at[static_cast<size_t>(erasures.count++)] = i;
  }
  return erasures;
}

// s[j] = c(3^j) for j = 1..k, with s[0] = 1; true when every syndrome is 0.
bool ComputeSyndromes(std::span<const int32_t> c, int k, SyndromeList& s) {
  // The leading 1 stands for the constant term of 1 + S, so the discrepancy and Omega sums need no
  // special case.
  s[0] = 1;
  bool clean = true;
  for (int j = 1; j <= k; ++j) {
    s[static_cast<size_t>(j)] = IntgGf929PolyEval(c, j, static_cast<int>(c.size()) - 1);
    clean = clean && s[static_cast<size_t>(j)] == 0;
  }
  return clean;
}

// Berlekamp-Massey, the locator seeded with the erasures.
Locator FindLocator(const SyndromeList& s, const Erasures& erasures, int k) {
  const Field& gf = Gf();
  Locator locator;
  Polynomial& lambda = locator.lambda;
  lambda[0] = 1;
  for (int r = 0; r < erasures.count; ++r) {
    const int32_t x = gf.Power(erasures.at[static_cast<size_t>(r)]);
    // Multiplies lambda by (1 - X x) with X = 3^position. Going downwards keeps lambda[i - 1] at
    // its old value until it is used. One erasure at position 1 gives coefficients 1, 926.
    for (int i = r + 1; i >= 1; --i)
      lambda[static_cast<size_t>(i)] = Sub(lambda[static_cast<size_t>(i)], Mul(x, lambda[static_cast<size_t>(i - 1)]));
  }
  int& l = locator.degree;
  l = erasures.count;
  Polynomial previous = lambda;
  int shift = 1;
  int32_t lastDiscrepancy = 1;
  // The erasures already account for the first syndromes, so the search for unknown errors starts
  // after them. The degree l never exceeds r, which keeps the index r - i from going negative.
  for (int r = erasures.count + 1; r <= k; ++r) {
    int32_t d = 0;
    for (int i = 0; i <= l; ++i)
      d = (d + Mul(lambda[static_cast<size_t>(i)], s[static_cast<size_t>(r - i)])) % kIntgGf929;
    if (d == 0) {
      ++shift;
      continue;
    }
    // The last discrepancy is 1 at first and later replaced only by nonzero values, so its inverse
    // exists.
    const int32_t scale = Mul(d, gf.inverse[static_cast<size_t>(lastDiscrepancy)]);
    Polynomial next = lambda;
    for (int i = 0; i + shift < static_cast<int>(next.size()); ++i) {
      next[static_cast<size_t>(i + shift)] =
          Sub(next[static_cast<size_t>(i + shift)], Mul(scale, previous[static_cast<size_t>(i)]));
    }
    // The degree grows only when the current locator is too short for r syndromes. The polynomial
    // saved is the one before this update, together with its discrepancy; with no erasures, r = 1
    // and l = 0 give l = 1.
    if (2 * l <= r - 1 + erasures.count) {
      previous = lambda;
      l = r - l + erasures.count;
      lastDiscrepancy = d;
      shift = 1;
    } else {
      ++shift;
    }
    lambda = next;
  }
  while (l > 0 && lambda[static_cast<size_t>(l)] == 0) --l;
  return locator;
}

// The positions among n whose inverse powers are roots of the locator (Chien search); the count stops one past the
// degree.
Roots FindRoots(const Locator& locator, int n) {
  const Field& gf = Gf();
  Roots roots;
  for (int i = 0; i < n && roots.count <= locator.degree; ++i) {
    if (Eval(locator.lambda, locator.degree, gf.Power(-i)) == 0) {
      // The extra root is counted but not stored, so the caller sees a count different from the
      // degree.
      if (roots.count < locator.degree) roots.position[static_cast<size_t>(roots.count)] = i;
      ++roots.count;
    }
  }
  return roots;
}

// Subtracts the error value at every root (Forney); false when a denominator vanishes.
bool CorrectValues(std::span<int32_t> c, const Locator& locator, const SyndromeList& s, const Roots& roots) {
  const Field& gf = Gf();
  const int l = locator.degree;
  // Omega = Lambda (1 + S) mod x^(l + 1).
  Polynomial omega{};
  for (int i = 0; i <= l; ++i) {
    int32_t v = 0;
    for (int j = 0; j <= i; ++j)
      v = (v + Mul(locator.lambda[static_cast<size_t>(j)], s[static_cast<size_t>(i - j)])) % kIntgGf929;
    omega[static_cast<size_t>(i)] = v;
  }
  for (int j = 0; j < l; ++j) {
    // The error value is Omega(1/X) divided by the product of (1 - X_m / X) over the other roots.
    // With a single error e, Omega is 1 + (eX - X) x, which at 1/X is just e, and the empty
    // product is 1.
    const int32_t xInv = gf.Power(-roots.position[static_cast<size_t>(j)]);
    int32_t denominator = 1;
    for (int m = 0; m < l; ++m) {
      if (m == j) continue;
      denominator = Mul(denominator, Sub(1, Mul(gf.Power(roots.position[static_cast<size_t>(m)]), xInv)));
    }
    // Positions handled in earlier rounds have already been changed when this returns.
    if (denominator == 0) return false;
    const int32_t e = Mul(Eval(omega, l, xInv), gf.inverse[static_cast<size_t>(denominator)]);
    int32_t& v = c[static_cast<size_t>(roots.position[static_cast<size_t>(j)])];
    v = Sub(v, e);
  }
  return true;
}

}  // namespace

int32_t IntgGf929PolyEval(std::span<const int32_t> c, int32_t e, int degree) {
  if (c.empty()) return 0;
  degree = std::min(degree, static_cast<int>(c.size()) - 1);
  // Terms are summed in 64 bits and reduced once at the end. Coefficients above 928 are reduced
  // here, but negative ones would stay negative, hence the zeroing of erasures beforehand.
  int64_t sum = c[0] % kIntgGf929;
  const int32_t x = Gf().Power(e);
  int32_t xi = 1;
  for (int i = 1; i <= degree; ++i) {
    xi = Mul(xi, x);
    sum += static_cast<int64_t>(c[static_cast<size_t>(i)] % kIntgGf929) * xi;
  }
  return static_cast<int32_t>(sum % kIntgGf929);
}

IntgRs929Outcome IntgRsDecodeGf929(std::span<int32_t> codewords, int k) {
  // Codewords past kMostWords are neither read nor changed, which also bounds the erasure list.
  const int n = static_cast<int>(std::min<size_t>(codewords.size(), kMostWords));
  const std::span<int32_t> c = codewords.first(static_cast<size_t>(n));
  const Erasures erasures = TakeErasures(c);
  const auto outcome = [&](int status) { return IntgRs929Outcome{status, erasures.count}; };
  // Both limits must hold before the syndromes are computed: the arrays are sized for kMostChecks.
  if (erasures.count > k || k > kMostChecks) return outcome(kIntgRs929TooManyErasures);
  for (int32_t& v : c) v %= kIntgGf929;

  SyndromeList s{};
  // Nothing to correct: the two reserved syndromes still have to hold, or the word is no codeword at all.
  if (ComputeSyndromes(c, k, s) && erasures.count == 0) return outcome(ChecksHold(c, k) ? 0 : kIntgRs929CheckFailed);

  const Locator locator = FindLocator(s, erasures, k);
  const int l = locator.degree;
  if (l == 0) return outcome(ChecksHold(c, k) ? 0 : kIntgRs929CheckFailed);
  // An erasure costs one syndrome and an error at an unknown place two. With k = 10 and 4
  // erasures, degree 7 costs 4 + 6 = 10 and passes; degree 8 costs 12 and fails.
  if (erasures.count + 2 * (l - erasures.count) > k) return outcome(kIntgRs929TooManyErrors);
  const Roots roots = FindRoots(locator, n);
  if (roots.count != l || !CorrectValues(c, locator, s, roots)) return outcome(kIntgRs929RootsMissing);
  if (!ChecksHold(c, k)) return outcome(kIntgRs929CheckFailed);
  return {l, erasures.count};
}

}  // namespace kestro
