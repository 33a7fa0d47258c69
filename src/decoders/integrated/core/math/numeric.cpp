/*
 * Stateless integer and float arithmetic on the caller's values and buffers. Some steps widen to
 * 64 bits while others wrap in 32, so similar routines can differ on extreme input. Long numbers
 * are first split into base-10000 limbs, then multiplied limb by limb, with the carry in a pass of
 * its own.
 */
#include "decoders/integrated/core/math/numeric.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

int32_t IntgDivRound(int32_t a, int32_t b) {
  if (b == 0) return 0;
  const int64_t q = int64_t{a} / b;
  const int64_t r = int64_t{a} % b;
  // The direction comes from the operands because q may be 0 and carry no sign: -1 / 2 has q 0 and
  // r -1, and gives -1.
  const int64_t rounded = 2 * std::llabs(r) >= std::llabs(int64_t{b}) ? q + (((a < 0) != (b < 0)) ? -1 : 1) : q;
  return static_cast<int32_t>(rounded);
}

int32_t IntgBinomial(int32_t n, int32_t k) {
  int32_t numerator = 1;
  int32_t denominator = 1;
  for (int32_t i = k; i >= 1; --i) {
    numerator = WrapMul(numerator, n - k + i);
    denominator = WrapMul(denominator, i);
    // C(5, 2) goes 5/2, then 20/2, halved to 10/1. Without the test for 0 the loop would never end
    // once both had wrapped to 0.
    while (numerator % 2 == 0 && denominator % 2 == 0 && denominator != 0) {
      numerator /= 2;
      denominator /= 2;
    }
  }
  return denominator == 0 ? 0 : numerator / denominator;
}

uint8_t IntgFixed8ToByte(int32_t v) {
  if (v < 0) return 0;
  if (v >= 65280) return 255;
  return static_cast<uint8_t>(v >> 8);
}

float IntgPeakOffsetF(const int32_t* p) {
  const int32_t denominator = WrapAdd(WrapSub(WrapMul(2, p[-1]), WrapMul(4, p[0])), WrapMul(2, p[1]));
  if (denominator == 0) return 0;
  const float offset = static_cast<float>(WrapSub(p[-1], p[1])) / static_cast<float>(denominator);
  return std::clamp(offset, -0.5f, 0.5f);
}

int32_t IntgParabolaPeakOffset(const int32_t* p) {
  // 64 bits hold every step, so nothing wraps here: 2, 6, 4 gives -2 x 4096 / -12 = 682, a sixth
  // of a sample.
  const int64_t denominator = 2 * int64_t{p[-1]} - 4 * int64_t{p[0]} + 2 * int64_t{p[1]};
  if (denominator == 0) return 0;
  const int64_t offset = (int64_t{p[-1]} - p[1]) * 4096 / denominator;
  return static_cast<int32_t>(std::clamp<int64_t>(offset, -2048, 2048));
}

char* IntgFormatDecimal(char* buf, int32_t value, int width) {
  // Digits of a non-negative number; a negative one is read as the unsigned number of its bits.
  uint32_t rest = static_cast<uint32_t>(value);
  buf[width] = 0;
  int pos = width - 1;
  // 1234 at width 3 gives 234; the value 0 skips this loop and gets its zeros from the next.
  for (; pos >= 0 && rest != 0; --pos, rest /= 10) buf[pos] = static_cast<char>('0' + rest % 10);
  for (; pos >= 0; --pos) buf[pos] = '0';
  return buf;
}

namespace {

constexpr int32_t kLimb = 10000;

}  // namespace

void IntgToBase10000(int32_t value, int32_t limbs[3]) {
  limbs[2] = value / (kLimb * kLimb);
  const int32_t rest = value % (kLimb * kLimb);
  limbs[1] = rest / kLimb;
  limbs[0] = rest % kLimb;
}

void IntgMulBase10000(const int32_t a[3], const int32_t b[3], int32_t out[5]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i + j] = WrapAdd(out[i + j], WrapMul(b[j], a[i]));
  }
  // Carries run upward from the lowest limb; out[4] has no limb above it and stays unreduced.
  for (int k = 0; k < 4; ++k) {
    out[k + 1] += out[k] / kLimb;
    out[k] %= kLimb;
  }
}

void IntgSwapBytes(uint8_t* a, uint8_t* b, int n) {
  if (a == b) return;
  std::swap_ranges(a, a + n, b);
}

std::optional<IntgQueueEntry> IntgPopMinEntry(IntgQueueEntry* entries, int32_t& count) {
  if (count < 1) return std::nullopt;
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (entries[i].priority < entries[best].priority) best = i;
  }
  const IntgQueueEntry taken = entries[best];
  entries[best] = entries[--count];
  return taken;
}

}  // namespace kestro
