// Small numeric routines the decoders share: rounding division, a binomial that stays in 32 bits, parabola peak
// offsets, decimal text, base-10000 arithmetic for long item numbers, and a small priority list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace kestro {

// a / b to the nearest, halves away from zero.
int32_t IntgDivRound(int32_t a, int32_t b);

// C(n, k) by halving numerator and denominator while both are even; 0 when the denominator overflows to 0.
int32_t IntgBinomial(int32_t n, int32_t k);

// 0 below 0, 255 from 65280, else v >> 8: grey x 256 to a byte.
uint8_t IntgFixed8ToByte(int32_t v);

// The offset of the extreme at p[0] from the parabola through p[-1], p[0], p[1]: in samples, within -0.5..0.5;
// 0 when the three are on a line.
float IntgPeakOffsetF(const int32_t* p);
inline constexpr auto& IntgPeakOffsetFAlt = IntgPeakOffsetF;
// The same in 1/4096 sample, within -2048..2048.
int32_t IntgParabolaPeakOffset(const int32_t* p);

// Exactly width digits of value with leading zeros, higher digits dropped, then a NUL: buf holds width + 1 bytes.
char* IntgFormatDecimal(char* buf, int32_t value, int width);

// Limbs least significant first, each 0..9999.
void IntgToBase10000(int32_t value, int32_t limbs[3]);
// out (five limbs, zeroed or a partial sum) += a x b, then carried.
void IntgMulBase10000(const int32_t a[3], const int32_t b[3], int32_t out[5]);

// Exchanges n bytes; nothing when a and b are the same.
void IntgSwapBytes(uint8_t* a, uint8_t* b, int n);

// The engine's own sort, whose order of equal elements the readers rely on; compare(a, b) is below, at or above 0 as
// a sorts before, with or after b. A span of up to eight is sorted by moving its largest element (the last of equal
// ones) to its end, again and again; a longer one is split about its middle element, the smaller part sorted first.
template <typename T, typename Compare>
void IntgQsort(std::span<T> items, Compare compare) {
  constexpr int kSmallSpan = 8;
  constexpr int kMostPending = 30;
  struct Span {
    int lo;
    int hi;  // inclusive
  };
  if (items.size() < 2) return;
  const auto at = [&items](int i) -> T& { return items[static_cast<size_t>(i)]; };
  std::array<Span, kMostPending> pending{};
  int waiting = 0;
  Span s{0, static_cast<int>(items.size()) - 1};
  for (;;) {
    if (s.hi - s.lo < kSmallSpan) {
      for (int end = s.hi; end > s.lo; --end) {
        int largest = s.lo;
        for (int i = s.lo + 1; i <= end; ++i) {
          if (compare(at(i), at(largest)) >= 0) largest = i;
        }
        std::swap(at(largest), at(end));
      }
      if (waiting == 0) return;
      s = pending[static_cast<size_t>(--waiting)];
      continue;
    }
    std::swap(at(s.lo), at(s.lo + (s.hi - s.lo) / 2));
    int i = s.lo;
    int j = s.hi + 1;
    for (;;) {
      do ++i;
      while (i <= s.hi && compare(at(i), at(s.lo)) <= 0);
      do --j;
      while (j > s.lo && compare(at(j), at(s.lo)) >= 0);
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    std::swap(at(s.lo), at(j));
    Span smaller{s.lo, j - 1};
    Span larger{j + 1, s.hi};
    if (smaller.hi - smaller.lo > larger.hi - larger.lo) std::swap(smaller, larger);
    if (larger.hi > larger.lo) {
      if (waiting < kMostPending) {
        pending[static_cast<size_t>(waiting++)] = larger;
      } else {
        IntgQsort(items.subspan(static_cast<size_t>(larger.lo), static_cast<size_t>(larger.hi - larger.lo + 1)),
                  compare);
      }
    }
    if (smaller.hi > smaller.lo) {
      s = smaller;
    } else if (waiting > 0) {
      s = pending[static_cast<size_t>(--waiting)];
    } else {
      return;
    }
  }
}

// The element that compare(key, element) finds equal, halving at the middle (the lower one of an even count) and going
// on above it for a result above 0, below for one below; nothing when none is equal.
template <typename T, typename Key, typename Compare>
T* IntgBsearch(const Key& key, std::span<T> items, Compare compare) {
  while (!items.empty()) {
    const size_t middle = (items.size() - 1) / 2;
    const auto order = compare(key, items[middle]);
    if (order == 0) return &items[middle];
    items = order > 0 ? items.subspan(middle + 1) : items.first(middle);
  }
  return nullptr;
}

// An entry of the lattice walk's queue: the smallest priority is taken first.
struct IntgQueueEntry {
  int16_t priority = 0;
  int8_t row = 0;
  int8_t col = 0;
};
// Takes out the entry of the smallest priority (the first on ties), moving the last into its place; nothing when
// count is 0.
std::optional<IntgQueueEntry> IntgPopMinEntry(IntgQueueEntry* entries, int32_t& count);

}  // namespace kestro
