// Bit fields in a string of 16-bit words, most significant bit first: the form in which the DataBar and composite
// decoders hand their data bits to the GS1 decompression.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

// Bit p lies in word p / 16 at mask 0x8000 >> (p % 16). A writer's words hold at least this many bits.
inline constexpr int kIntgBitFieldCapacity = 1616;
inline constexpr uint32_t kIntgLastBitFieldStart = 1600;

// nBits bits from bitPos, most significant first, kept to the last 16 of them; 0 for nBits <= 0. Bits past the words
// read as 0.
int32_t IntgGetBitField(std::span<const uint16_t> words, uint32_t bitPos, int32_t nBits);

// Writes the low nBits bits of value at bitPos. Nothing when nBits is above 16, bitPos is above the last start or
// the field would pass the words.
void IntgPutBitField(std::span<uint16_t> words, uint32_t bitPos, int32_t nBits, uint32_t value);

// A data bit string of a known length: look-ahead past its end reads as 0, and Fits() tells a fixed field that the
// symbol holds from one that it does not.
class IntgBitString {
 public:
  IntgBitString(std::span<const uint16_t> words, int32_t size) : words_(words), size_(size) {}

  int32_t Size() const { return size_; }
  int32_t Remaining(int32_t pos) const { return size_ - pos; }
  bool Fits(int32_t pos, int32_t nBits) const { return pos >= 0 && pos + nBits <= size_; }
  // Up to 31 bits.
  uint32_t Get(int32_t pos, int32_t nBits) const;

 private:
  std::span<const uint16_t> words_;
  int32_t size_;
};

}  // namespace kestro
