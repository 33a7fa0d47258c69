// Errors-and-erasures decoding of one Reed-Solomon block over GF(2^m): syndromes, the erasure locator and the
// modified syndromes, Berlekamp-Massey for the errors, a Chien search and Forney's error values.
#include <algorithm>
#include <vector>

#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

// Marks the logarithm of zero, which does not exist. Mul must test both operands before its
// look-up, or this marker would enter the sum of exponents.
constexpr uint16_t kLogOfZero = 65535;

// Field arithmetic on the tables of one call.
struct Field {
  const QvoGfTables& t;
  int nn;
  int Mul(int a, int b) const {
    return a == 0 || b == 0 ? 0 : t.exp[size_t((t.log[size_t(a)] + t.log[size_t(b)]) % nn)];
  }
  // Adding nn keeps the difference of logarithms from going negative. Only the dividend is tested,
  // so callers must pass a nonzero divisor.
  int Div(int a, int b) const { return a == 0 ? 0 : t.exp[size_t((t.log[size_t(a)] - t.log[size_t(b)] + nn) % nn)]; }
  // The double remainder admits negative exponents: with nn = 255, Pow(-3) reads exp[252].
  int Pow(int exponent) const { return t.exp[size_t(((exponent % nn) + nn) % nn)]; }
  int Eval(const std::vector<int>& poly, int x) const {
    int value = 0;
    for (size_t k = poly.size(); k-- > 0;) value = Mul(value, x) ^ poly[k];
    return value;
  }
};

// Product cut off at x^limit, with index i holding the coefficient of x^i.
std::vector<int> Multiply(const Field& f, const std::vector<int>& a, const std::vector<int>& b, size_t limit) {
  std::vector<int> c(std::min(limit, a.size() + b.size() - 1), 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size() && i + j < c.size(); ++j) c[i + j] ^= f.Mul(a[i], b[j]);
  return c;
}

// The connection polynomial of the shortest register that generates the sequence, and its length.
struct Locator {
  std::vector<int> poly;
  int length = 0;
};
Locator BerlekampMassey(const Field& f, std::span<const int> s) {
  const int steps = int(s.size());
  std::vector<int> c{1}, b{1};
  int length = 0, shift = 1, lastDiscrepancy = 1;
  // A register longer than half the sequence is not determined by it, so the search stops there.
  for (int k = 0; k < steps && length <= steps / 2; ++k) {
    int d = s[size_t(k)];
    for (int i = 1; i <= length && i < int(c.size()); ++i) d ^= f.Mul(c[size_t(i)], s[size_t(k - i)]);
    if (d == 0) {
      ++shift;
      continue;
    }
    // The copy is taken before c changes, since b must become the polynomial as it stood before a
    // length change.
    const std::vector<int> previous = c;
    const int factor = f.Div(d, lastDiscrepancy);
    if (c.size() < b.size() + size_t(shift)) c.resize(b.size() + size_t(shift), 0);
    for (size_t i = 0; i < b.size(); ++i) c[i + size_t(shift)] ^= f.Mul(factor, b[i]);
    if (2 * length <= k) {
      length = k + 1 - length;
      b = previous;
      lastDiscrepancy = d;
      shift = 1;
    } else {
      ++shift;
    }
  }
  // If the true degree is below length, the padded zeros leave fewer roots than length, and the
  // root count in QvoRsCorrect rejects the block.
  c.resize(size_t(length) + 1, 0);
  return {c, length};
}

}  // namespace

// Each power doubles the one before, and an overflow out of m bits is folded back through the
// feedback. With polynomialBits 285 and m = 8 the feedback is 29, so exp[8] = 29, exp[11] = 232
// and exp[12] = (104 * 2) ^ 29 = 205.
QvoGfTables QvoQrGfTables(uint32_t polynomialBits, int m) {
  QvoGfTables t;
  const int nn = (1 << m) - 1;
  const int top = 1 << (m - 1);
  int feedback = 0;
  for (int i = 0; i < m; ++i)
    if (polynomialBits >> i & 1) feedback |= 1 << i;
  for (int i = 0; i < m; ++i) t.exp[size_t(i)] = uint8_t(1 << i);
  t.exp[size_t(m)] = uint8_t(feedback);
  for (int i = m + 1; i < nn; ++i) {
    const int previous = t.exp[size_t(i - 1)];
    t.exp[size_t(i)] = uint8_t(previous < top ? previous * 2 : feedback ^ ((previous ^ top) * 2));
  }
  t.log.fill(kLogOfZero);
  for (int i = 0; i < nn; ++i) t.log[t.exp[size_t(i)]] = uint16_t(i);
  return t;
}

// Index k of received is the coefficient of x^k, and erasures use the same indices. The codewords
// are changed only when the whole correction succeeds.
bool QvoRsCorrect(QvoSymbolDecoded& decoded, std::span<uint16_t, 255> received, const QvoGfTables& tables, int nn,
                  int kk, int t, int n, std::span<const uint8_t> erasures, int selector) {
  const Field f{tables, nn};
  const int firstRoot = selector == 0 ? 0 : 1;
  const int checks = nn - kk;
  if (checks <= 0 || checks > nn || n > nn) {
    decoded = 0;
    return false;
  }
  // Too many erasures are dropped altogether, not cut short: with t = 5, nine are used, but ten
  // give e = 0.
  const int e = int(erasures.size()) < 2 * t ? int(erasures.size()) : 0;

  std::vector<int> syndromes(size_t(checks), 0);  // S(x) = sum of S_(j+1) x^j
  bool clean = true;
  for (int j = 0; j < checks; ++j) {
    const int x = f.Pow(j + firstRoot);
    int value = 0;
    // Entries from n up to nn - 1 count too, so a shortened block needs zeros there.
    for (int k = nn - 1; k >= 0; --k) value = f.Mul(value, x) ^ received[size_t(k)];
    syndromes[size_t(j)] = value;
    clean = clean && value == 0;
  }
  if (clean) {
    decoded = 1;
    return true;
  }
  const auto fail = [&] {
    decoded = 0;
    return false;
  };

  std::vector<int> erasureLocator{1};
  for (int k = 0; k < e; ++k)
    erasureLocator = Multiply(f, erasureLocator, {1, f.Pow(erasures[size_t(k)])}, size_t(nn + 1));
  const std::vector<int> modified = Multiply(f, erasureLocator, syndromes, size_t(checks));
  // The first e modified syndromes still depend on the erased values; from index e on only the
  // unknown errors remain.
  const Locator errors = BerlekampMassey(f, std::span<const int>(modified).subspan(size_t(e), size_t(checks - e)));
  // Two erasures cost as much as one error. With t = 5 and e = 2, selector 1 allows 3 errors and
  // the others 4; for odd e both forms agree.
  const int limit = selector == 1 ? t - 1 - e / 2 : t - (e + 1) / 2;
  if (errors.length > limit) return fail();

  std::vector<int> positions;
  for (int i = 1; i <= nn; ++i) {
    // A root alpha^i is the inverse of its locator, hence position nn - i: with nn = 255, i = 252
    // means index 3.
    if (f.Eval(errors.poly, f.Pow(i)) == 0) positions.push_back(nn - i);
  }
  if (int(positions.size()) != errors.length) return fail();
  if (std::any_of(positions.begin(), positions.end(), [&](int p) { return p >= n; })) return fail();
  // Erasures join only after the root count and range checks, which concern the found errors
  // alone.
  for (int k = 0; k < e; ++k) positions.push_back(erasures[size_t(k)]);

  const std::vector<int> combined = Multiply(f, errors.poly, erasureLocator, size_t(nn + 1));
  const std::vector<int> evaluator = Multiply(f, syndromes, combined, size_t(checks));
  std::vector<int> derivative(combined.size(), 0);  // odd powers only, in a field of characteristic 2
  for (size_t k = 1; k < combined.size(); k += 2) derivative[k - 1] = combined[k];
  std::vector<std::pair<int, int>> corrections;
  for (const int p : positions) {
    const int inverse = f.Pow(-p);
    const int denominator = f.Eval(derivative, inverse);
    // A position that is listed twice, or is both error and erasure, is a double root and ends
    // here.
    if (denominator == 0) return fail();
    // The first root alpha^b scales every value by X^(1 - b).
    const int value = f.Mul(f.Div(f.Eval(evaluator, inverse), denominator), f.Pow(p * (1 - firstRoot)));
    corrections.emplace_back(p, value);
  }
  for (const auto& [p, value] : corrections) received[size_t(p)] = uint16_t(received[size_t(p)] ^ value);
  decoded = 1;
  return true;
}

}  // namespace kestro::qvo
