// Fixed-point FFT: 32-bit integer values, twiddles in 1/4096, no scaling between stages. Values are (re, im) pairs.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

inline constexpr int kIntgFftMaxLog2 = 9;

enum class IntgFftDirection { Forward = 1, Inverse = -1 };

// 2^log2n complex values in place, log2n at most 9; pairs holds 2 x 2^log2n words.
void IntgComplexFft(std::span<int32_t> pairs, int log2n, IntgFftDirection direction);

// 2^(log2n + 1) real samples packed as 2^log2n pairs. Forward, pair 0 becomes (DC, Nyquist) and pair k the bin k.
void IntgRealFft(std::span<int32_t> pairs, int log2n, IntgFftDirection direction);

}  // namespace kestro
