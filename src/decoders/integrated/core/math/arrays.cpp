/*
 * Runs plain loops over caller-owned arrays, with no state between calls. Arithmetic goes through
 * the Wrap helpers, so overflow has a defined 32-bit result, and the searches for a single extreme
 * share one strided template. The element-wise loops accept an empty array, while the extremes
 * read the first element before they look at the length.
 */
#include "decoders/integrated/core/math/arrays.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

void IntgArrayReverse(int32_t* a, int n) {
  if (n > 1) std::reverse(a, a + n);
}

void IntgArrayAbsDiff(const int32_t* a, const int32_t* b, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = std::abs(WrapSub(a[i], b[i]));
}

// The square is taken in 32 bits, so it is exact only for differences up to 46340 in size; 46341
// squared already exceeds the largest signed value.
void IntgArraySqDiff(const int32_t* a, const int32_t* b, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    const int32_t d = WrapSub(a[i], b[i]);
    out[i] = WrapMul(d, d);
  }
}

int32_t IntgSumAbsDiff(const int32_t* a, const int32_t* b, int n) {
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) sum = WrapAdd(sum, std::abs(WrapSub(a[i], b[i])));
  return sum;
}

int32_t IntgSumSqDiff(const int32_t* a, const int32_t* b, int n) {
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t d = WrapSub(a[i], b[i]);
    sum = WrapAdd(sum, WrapMul(d, d));
  }
  return sum;
}

// In forward order, each element read before it is written: out = a, b = a + 1 is a first difference in place.
void IntgArraySub(const int32_t* a, const int32_t* b, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = WrapSub(a[i], b[i]);
}

// Each element depends only on the same index of both inputs, so out may be a or b itself.
void IntgArrayAdd(const int32_t* a, const int32_t* b, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = WrapAdd(a[i], b[i]);
}

void IntgArrayMul(const int32_t* a, const int32_t* b, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = WrapMul(a[i], b[i]);
}

// The copy runs forward, so dst must not lie inside the source range; moving elements towards
// lower addresses in one array works.
void IntgArrayCopy(const int32_t* src, int32_t* dst, int n) {
  if (n > 0) std::copy_n(src, n, dst);
}

int32_t IntgDotProduct(const int32_t* a, const int32_t* b, int n) {
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) sum = WrapAdd(sum, WrapMul(a[i], b[i]));
  return sum;
}

int32_t IntgArraySum(const int32_t* a, int n) {
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) sum = WrapAdd(sum, a[i]);
  return sum;
}

void IntgArrayFill(int32_t value, int32_t* a, int n) {
  if (n > 0) std::fill_n(a, n, value);
}

// Applying it twice with the same base restores the array, which makes both inversions below their
// own inverse: grey 30 becomes 225 and then 30 again.
void IntgArrayNegateFrom(int32_t* a, int n, int32_t base) {
  for (int i = 0; i < n; ++i) a[i] = WrapSub(base, a[i]);
}

void IntgInvertGrey(int32_t* a, int n) { IntgArrayNegateFrom(a, n, 255); }
void IntgInvertFixed16(int32_t* a, int n) { IntgArrayNegateFrom(a, n, 65536); }

void IntgArrayShl6(const int32_t* in, int n, int32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = WrapShl(in[i], 6);
}

// The offset is added before scaling: a value of 10 with offset -3 and scale 4 gives 28, not 37.
void IntgArrayAffine(const int32_t* a, int32_t offset, int32_t scale, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = WrapMul(WrapAdd(a[i], offset), scale);
}

namespace {

// The first index of the extreme that `better` prefers; comparisons are strict, so later equals never win.
template <typename Better>
IntgExtreme FirstExtreme(const int32_t* a, int n, int stride, Better better) {
  // a[0] is read whatever n is, so the array must hold at least one element; with n of 1 or less
  // that element is the answer.
  IntgExtreme best{a[0], 0};
  for (int k = 1; k < n; ++k) {
    if (better(a[k * stride], best.value)) best = {a[k * stride], k * stride};
  }
  return best;
}

constexpr auto kGreater = [](int32_t v, int32_t best) { return v > best; };
constexpr auto kLess = [](int32_t v, int32_t best) { return v < best; };

}  // namespace

int32_t IntgArrayMax(const int32_t* a, int n) { return FirstExtreme(a, n, 1, kGreater).value; }
int32_t IntgArrayMin(const int32_t* a, int n) { return FirstExtreme(a, n, 1, kLess).value; }
IntgExtreme IntgArrayArgMax(const int32_t* a, int n) { return FirstExtreme(a, n, 1, kGreater); }
IntgExtreme IntgArrayArgMin(const int32_t* a, int n) { return FirstExtreme(a, n, 1, kLess); }

IntgRange IntgArrayMinMax(const int32_t* a, int n) {
  IntgRange range{a[0], a[0]};
  for (int i = 1; i < n; ++i) {
    // One comparison is enough for a new maximum, because min never exceeds max and a value above
    // max cannot also be below min.
    if (a[i] > range.max) {
      range.max = a[i];
    } else if (a[i] < range.min) {
      range.min = a[i];
    }
  }
  return range;
}

// Here the stride comes before the count, while IntgArrayArgMinStrided takes the count first; both
// are plain integers, so the compiler will not notice a swap.
int32_t IntgArrayMaxStrided(const int32_t* a, int stride, int n) { return FirstExtreme(a, n, stride, kGreater).value; }
int32_t IntgArrayMinStrided(const int32_t* a, int stride, int n) { return FirstExtreme(a, n, stride, kLess).value; }
IntgExtreme IntgArrayArgMinStrided(const int32_t* a, int n, int stride) { return FirstExtreme(a, n, stride, kLess); }

}  // namespace kestro
