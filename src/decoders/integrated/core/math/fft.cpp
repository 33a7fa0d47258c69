/*
 * Transforms integer data in place with a radix-2 FFT whose twiddles are tabulated at compile
 * time. The real transform treats 2n samples as n complex values, and a split step converts
 * between that half-length spectrum and the true bins: after the complex transform going forward,
 * before it going back. Neither direction divides by n, so forward followed by inverse returns the
 * input times n, apart from rounding.
 */
#include "decoders/integrated/core/math/fft.h"

#include <array>
#include <cassert>
#include <utility>

#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

namespace {

constexpr int kTwiddleBits = 12;
constexpr int kTableSize = 1 << kIntgFftMaxLog2;  // 512 twiddles: a full turn in 1024 steps, half of it

struct Twiddle {
  int32_t cos;
  int32_t sin;
};

// cos and sin of 2 pi j / 1024 in 1/4096, truncated, by rotating in double precision.
constexpr std::array<Twiddle, kTableSize> MakeTwiddles() {
  constexpr double kStepCos = 0.9999811752826011;
  constexpr double kStepSin = 0.006135884649154469;
  std::array<Twiddle, kTableSize> table{};
  // The first entry is exactly 4096 and 0, so a butterfly with j = 0 multiplies by one without
  // loss.
  double c = 1 << kTwiddleBits;
  double s = 0;
  for (auto& entry : table) {
    entry = {static_cast<int32_t>(c), static_cast<int32_t>(s)};
    const double next = c * kStepCos - s * kStepSin;
    s = s * kStepCos + c * kStepSin;
    c = next;
  }
  return table;
}
constexpr std::array<Twiddle, kTableSize> kTwiddles = MakeTwiddles();

constexpr uint32_t ReverseBits(uint32_t v) {
  uint32_t r = 0;
  for (int bit = 0; bit < 32; ++bit, v >>= 1) r = (r << 1) | (v & 1);
  return r;
}

// (a x cos - b x sin) >> 12 and (a x sin + b x cos) >> 12: the products need 64 bits.
constexpr int32_t Rotated(int32_t a, int32_t b, int32_t cos, int32_t sin) {
  return static_cast<int32_t>((int64_t{a} * cos - int64_t{b} * sin) >> kTwiddleBits);
}

struct Pair {
  int32_t* v;
  int32_t& re() const { return v[0]; }
  int32_t& im() const { return v[1]; }
};

}  // namespace

void IntgComplexFft(std::span<int32_t> pairs, int log2n, IntgFftDirection direction) {
  assert(log2n >= 0 && log2n <= kIntgFftMaxLog2);
  // A single value is its own transform, and returning here also keeps the shift by 32 - log2n
  // below the word width.
  if (log2n <= 0 || log2n > kIntgFftMaxLog2 || static_cast<int>(pairs.size()) < 2 << log2n) return;
  const int n = 1 << log2n;
  // Puts the values in bit-reversed order, as the butterflies expect. With log2n = 3, index 1
  // trades places with 4 and 3 with 6; the test j > i makes each pair swap once instead of twice.
  for (int i = n - 1; i >= 0; --i) {
    const int j = static_cast<int>(ReverseBits(static_cast<uint32_t>(i)) >> (32 - log2n));
    if (j > i) {
      std::swap(pairs[2 * i], pairs[2 * j]);
      std::swap(pairs[2 * i + 1], pairs[2 * j + 1]);
    }
  }
  // Forward uses the positive exponent, cos + i sin, and inverse its conjugate, so phases have the
  // opposite sign to the common convention.
  const int32_t sinSign = direction == IntgFftDirection::Inverse ? -1 : 1;
  for (int half = 1; half < n; half *= 2) {
    for (int j = 0; j < half; ++j) {
      // A stage that joins blocks of length half needs the angle pi j / half. With half = 4 and j
      // = 1 this is entry 128, an eighth of a turn.
      const Twiddle w = kTwiddles[j * kTableSize / half];
      const int32_t sin = sinSign * w.sin;
      for (int k = j; k < n; k += 2 * half) {
        const Pair a{&pairs[2 * k]};
        const Pair b{&pairs[2 * (k + half)]};
        const int32_t tRe = Rotated(b.re(), b.im(), w.cos, sin);
        // Passing (im, -re) makes the same helper yield im cos + re sin. Both parts are computed
        // before b is overwritten.
        const int32_t tIm = Rotated(b.im(), WrapNeg(b.re()), w.cos, sin);
        b.re() = WrapSub(a.re(), tRe);
        b.im() = WrapSub(a.im(), tIm);
        a.re() = WrapAdd(a.re(), tRe);
        a.im() = WrapAdd(a.im(), tIm);
      }
    }
  }
}

namespace {

// The bins of 2n real samples from the n-point transform of their even and odd halves, or back.
void SplitRealSpectrum(std::span<int32_t> pairs, int log2n, IntgFftDirection direction) {
  const int n = 1 << log2n;
  const int32_t sign = direction == IntgFftDirection::Inverse ? -1 : 1;
  // Bins k and n - k are solved together, as each needs the other's old value. Bin 0 is left to
  // the caller, and bin n / 2 comes out of the formulas unchanged, so the loop skips it.
  for (int k = 1; k < n / 2; ++k) {
    // The angle is pi k / n, half the step of the n-point transform: with log2n = 8, k = 3 reads
    // entry 6.
    const Twiddle w = kTwiddles[k << (kIntgFftMaxLog2 - log2n)];
    const Pair a{&pairs[2 * k]};
    const Pair b{&pairs[2 * (n - k)]};
    const int32_t h1 = sign * (WrapAdd(a.im(), b.im()) >> 1);
    const int32_t h2 = sign * (WrapSub(b.re(), a.re()) >> 1);
    const int32_t d = WrapSub(a.im(), b.im()) >> 1;
    const int32_t s = WrapAdd(a.re(), b.re()) >> 1;
    const int32_t sin = sign * w.sin;
    const int32_t t1 = Rotated(h1, h2, w.cos, sin);
    const int32_t t2 = Rotated(h2, WrapNeg(h1), w.cos, sin);
    a.re() = WrapAdd(s, t1);
    a.im() = WrapAdd(d, t2);
    b.re() = WrapSub(s, t1);
    b.im() = WrapSub(t2, d);
  }
}

}  // namespace

void IntgRealFft(std::span<int32_t> pairs, int log2n, IntgFftDirection direction) {
  assert(log2n >= 1 && log2n <= kIntgFftMaxLog2);
  if (log2n < 1 || log2n > kIntgFftMaxLog2 || static_cast<int>(pairs.size()) < 2 << log2n) return;
  if (direction == IntgFftDirection::Forward) {
    IntgComplexFft(pairs, log2n, direction);
    // Bin 0 holds the sum of the even samples and the sum of the odd ones. Sums of 10 and 4 become
    // DC 14 and Nyquist 6, and the inverse halves their sum and difference back to 10 and 4.
    const int32_t dc = WrapAdd(pairs[0], pairs[1]);
    const int32_t nyquist = WrapSub(pairs[0], pairs[1]);
    pairs[0] = dc;
    pairs[1] = nyquist;
    SplitRealSpectrum(pairs, log2n, direction);
    return;
  }
  SplitRealSpectrum(pairs, log2n, direction);
  const int32_t even = WrapAdd(pairs[0], pairs[1]) >> 1;
  const int32_t odd = WrapSub(pairs[0], pairs[1]) >> 1;
  pairs[0] = even;
  pairs[1] = odd;
  IntgComplexFft(pairs, log2n, direction);
}

}  // namespace kestro
