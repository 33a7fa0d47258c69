// The symbol characters of the symbol being read, and their reading as one stream of bits.
#pragma once

#include <cstdint>

#include "base/static_vector.h"

namespace kestro {

class CvxCodewordStore {
 public:
  // Push refuses what does not fit, and the reader then fails.
  StaticVector<int, 1024> values;

  // Starts the bit stream at the highest bit of values[first].
  void Rewind(int bitsPerCodeword, int first = 0) {
    width_ = bitsPerCodeword;
    position_ = first * bitsPerCodeword;
  }

  int BitsLeft() const { return std::max(values.Count() * width_ - position_, 0); }

  // Most significant first. A read that goes beyond the last codeword gives 0.
  int ReadBits(int count) {
    const bool whole = count <= BitsLeft();
    uint32_t bits = 0;
    for (int at = position_; whole && at < position_ + count; ++at) {
      bits = bits << 1 | (values[at / width_] >> (width_ - 1 - at % width_) & 1);
    }
    position_ += count;
    return static_cast<int>(bits);
  }

 private:
  int width_ = 1;
  int position_ = 0;
};

}  // namespace kestro
