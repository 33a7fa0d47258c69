// Element-wise arithmetic and extremes of profiles: plain arrays of signed 32-bit values. Extremes report the first
// index of their value; sums and products wrap in 32 bits. No routine allocates; outputs are as long as their inputs.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

void IntgArrayReverse(int32_t* a, int n);
void IntgArrayAbsDiff(const int32_t* a, const int32_t* b, int32_t* out, int n);
void IntgArraySqDiff(const int32_t* a, const int32_t* b, int32_t* out, int n);
int32_t IntgSumAbsDiff(const int32_t* a, const int32_t* b, int n);
int32_t IntgSumSqDiff(const int32_t* a, const int32_t* b, int n);
// out may be a, and b may be a + 1: the first difference in place.
void IntgArraySub(const int32_t* a, const int32_t* b, int32_t* out, int n);
void IntgArrayAdd(const int32_t* a, const int32_t* b, int32_t* out, int n);
void IntgArrayMul(const int32_t* a, const int32_t* b, int32_t* out, int n);
void IntgArrayCopy(const int32_t* src, int32_t* dst, int n);
int32_t IntgDotProduct(const int32_t* a, const int32_t* b, int n);
int32_t IntgArraySum(const int32_t* a, int n);
void IntgArrayFill(int32_t value, int32_t* a, int n);
void IntgArrayNegateFrom(int32_t* a, int n, int32_t base);   // base - a[i]
void IntgInvertGrey(int32_t* a, int n);                      // 255 - a[i]
void IntgInvertFixed16(int32_t* a, int n);                   // 65536 - a[i]
void IntgArrayShl6(const int32_t* in, int n, int32_t* out);  // times 64
// (a[i] + offset) x scale; out may be a.
void IntgArrayAffine(const int32_t* a, int32_t offset, int32_t scale, int32_t* out, int n);

// a[0] when n <= 1.
int32_t IntgArrayMax(const int32_t* a, int n);
int32_t IntgArrayMin(const int32_t* a, int n);

struct IntgExtreme {
  int32_t value;
  int index;  // first index of the value
};
IntgExtreme IntgArrayArgMax(const int32_t* a, int n);
IntgExtreme IntgArrayArgMin(const int32_t* a, int n);

// The extreme, and at pos2 twice its first index plus the number of later samples equal to it: for one flat run the
// centre of the run in half samples.
struct IntgPlateau {
  int32_t value;
  int pos2;
};
// n >= 1. Inline: the grid snaps ask for one at every edge of every window.
template <typename Better>
inline IntgPlateau IntgArgPlateau(const int32_t* a, int n, Better better) {
  int best = 0;
  for (int k = 1; k < n; ++k) {
    if (better(a[k], a[best])) best = k;
  }
  int pos2 = 2 * best;
  for (int i = best + 1; i < n; ++i) pos2 += a[i] == a[best];
  return {a[best], pos2};
}
inline IntgPlateau IntgArgMaxPlateau(const int32_t* a, int n) {
  return IntgArgPlateau(a, n, [](int32_t v, int32_t best) { return v > best; });
}
inline IntgPlateau IntgArgMinPlateau(const int32_t* a, int n) {
  return IntgArgPlateau(a, n, [](int32_t v, int32_t best) { return v < best; });
}

struct IntgRange {
  int32_t min;
  int32_t max;
};
IntgRange IntgArrayMinMax(const int32_t* a, int n);

// Over a[0], a[stride], ..., a[(n - 1) stride]; n >= 1.
int32_t IntgArrayMaxStrided(const int32_t* a, int stride, int n);
int32_t IntgArrayMinStrided(const int32_t* a, int stride, int n);
// The index is the element offset k stride of the first minimum, not k.
IntgExtreme IntgArrayArgMinStrided(const int32_t* a, int n, int stride);

}  // namespace kestro
