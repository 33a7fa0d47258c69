// Small numeric routines the decoders share: rounding division, a binomial that stays in 32 bits, parabola peak
// offsets, decimal text, base-10000 arithmetic for long item numbers, and a small priority list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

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
