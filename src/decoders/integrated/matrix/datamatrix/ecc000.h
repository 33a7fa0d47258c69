// The older Data Matrix levels, ECC 000 to ECC 140: the module matrix through the fixed placement and the master
// random stream into bits, a convolutional code undone by a sequential search, then format, CRC and characters.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

// A bit stream of at most 70 words, the first bit in the top bit of word 0.
struct IntgEccBitReader {
  static constexpr int kWords = 70;

  int32_t bitCount = 0;
  int32_t position = 0;
  std::array<uint32_t, kWords> bits{};

  int32_t Left() const { return bitCount - position; }
  bool Bit(int32_t index) const { return (bits[static_cast<size_t>(index >> 5)] >> (31 - (index & 31)) & 1) != 0; }
  void Set(int32_t index) { bits[static_cast<size_t>(index >> 5)] |= 0x80000000U >> (index & 31); }
  // n bits, the first read the most significant, or the least.
  uint32_t ReadMsbFirst(int n);
  uint32_t ReadLsbFirst(int n);
};

// Moves the sequential search may make; a path that reaches the end only with the last of them fails all the same.
inline constexpr int kIntgEccMoveBudget = 32000;

// The number of decoded bits, now from position 0 of the reader, or 0. Level 0 has no code: 1, reader untouched.
int32_t IntgEccConvolutionalDecode(int level, IntgEccBitReader& reader, int moveBudget = kIntgEccMoveBudget);

// Reads rows x cols modules; on success the text holds "]d0" and the characters and needsDataStage is cleared.
bool IntgDecodeEcc000To140(IntgDmContext& ctx);

}  // namespace kestro
