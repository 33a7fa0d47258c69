// Reads a byte string as a stream of bits, most significant first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/bytes.h"

namespace kestro {

// Bits beyond the end read as 0 and set Overrun(), so a parser may check once per field or once at its end.
class BitReader {
 public:
  constexpr explicit BitReader(ByteView bytes) : BitReader(bytes, static_cast<int>(bytes.size()) * 8) {}
  constexpr BitReader(ByteView bytes, int bitCount)
      : bytes_(bytes), size_(std::clamp(bitCount, 0, static_cast<int>(bytes.size()) * 8)) {}

  constexpr int Position() const { return position_; }
  constexpr int Remaining() const { return std::max(size_ - position_, 0); }
  constexpr bool Overrun() const { return position_ > size_; }

  // count is at most 32.
  constexpr uint32_t Peek(int count) const {
    uint32_t value = 0;
    for (int at = position_; at < position_ + count; ++at) value = value << 1 | BitAt(at);
    return value;
  }

  constexpr uint32_t Read(int count) {
    const uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

  constexpr bool ReadBit() { return Read(1) != 0; }
  constexpr void Skip(int count) { position_ += count; }

 private:
  constexpr uint32_t BitAt(int at) const { return at < size_ ? bytes_[at / 8] >> (7 - at % 8) & 1 : 0; }

  ByteView bytes_;
  int size_;
  int position_ = 0;
};

// Writes the low `width` bits of each word one after the other, most significant first, as many whole words as the
// buffer holds, and reads them from there.
constexpr BitReader PackWords(std::span<const int> words, int width, std::span<uint8_t> buffer) {
  size_t at = 0;
  for (const int word : words.first(std::min(words.size(), buffer.size() * 8 / width))) {
    for (int bit = width - 1; bit >= 0; --bit, ++at) {
      if (at % 8 == 0) buffer[at / 8] = 0;
      buffer[at / 8] |= (word >> bit & 1) << (7 - at % 8);
    }
  }
  return {buffer, static_cast<int>(at)};
}

}  // namespace kestro
