// Reed-Solomon correction over the prime field GF(53), for the error-correcting form of Code 93: six check values,
// so two errors or four erasures.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

// c[0] + the sum over j = 1..n of 2^(k j) c[j], modulo 53; k may be negative.
int32_t IntgGf53Eval(std::span<const int32_t> c, int k, int n);

// Corrects the word in place; a negative entry is an erasure. The number of corrected symbols (0 for a clean word),
// or -4 more than four erasures, -1 too many errors, -2 a locator whose roots do not match its degree, -3 a word
// that fails the fifth or sixth syndrome.
int IntgGf53RsDecode(std::span<int32_t> c, int* erasures = nullptr);

}  // namespace kestro
