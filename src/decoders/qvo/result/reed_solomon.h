// Reed-Solomon correction over a binary field GF(2^m), m at most 8, whose primitive polynomial the caller gives: the
// four-state postal codes each bring their own field, length and number of check symbols.
#pragma once

#include <cstdint>
#include <span>

namespace kestro::qvo {

// Corrects `codeword` in place: its first byte is the highest coefficient, the last `checkSymbols` bytes are the check
// symbols, and the generator's roots are alpha^1 .. alpha^checkSymbols. The code may be shortened: the positions
// beyond the codeword count as zeros, and an error located there makes the word uncorrectable. `polynomial[i]` is
// non-zero when x^i is a term of the field polynomial (x^m is implied). Every byte is masked to m bits first.
// True when the codeword is (now) free of errors; false, with the bytes as they were, when it cannot be corrected,
// the parameters make no code, or memory is short.
bool QvoRsDecode(int m, std::span<const uint8_t> polynomial, std::span<uint8_t> codeword, int checkSymbols);

}  // namespace kestro::qvo
