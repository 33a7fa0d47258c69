// Reed-Solomon correction over the prime field of PDF417, MicroPDF417 and the composite components (ISO/IEC 15438,
// 24728, 24723): GF(929) with generator 3. The symbol's last two check codewords are not spent on correction; their
// syndromes test every correction.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

inline constexpr int32_t kIntgGf929 = 929;

inline constexpr int kIntgRs929TooManyErasures = -4;
inline constexpr int kIntgRs929TooManyErrors = -1;
inline constexpr int kIntgRs929RootsMissing = -2;
inline constexpr int kIntgRs929CheckFailed = -3;

struct IntgRs929Outcome {
  int status;  // corrected symbols (errors and erasures), or one of the negative codes above
  int erasures;
};

// c_0 + sum of c_i 3^(e i) for i = 1..degree, mod 929; e may be negative.
int32_t IntgGf929PolyEval(std::span<const int32_t> c, int32_t e, int degree);

// The coefficient of x^i at index i (the last check codeword first); a negative value is an erasure, set to 0 before
// decoding. k syndromes go to the correction; the next two test it.
IntgRs929Outcome IntgRsDecodeGf929(std::span<int32_t> codewords, int k);

}  // namespace kestro
