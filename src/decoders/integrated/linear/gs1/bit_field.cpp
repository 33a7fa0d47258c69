/*
 * Reads and writes bit fields that may straddle 16-bit words, one bit at a time, so a field needs
 * no alignment.
 */
#include "decoders/integrated/linear/gs1/bit_field.h"

namespace kestro {
namespace {

constexpr int kWordBits = 16;

bool BitAt(std::span<const uint16_t> words, uint32_t pos) {
  const uint32_t word = pos / kWordBits;
  return word < words.size() && (words[word] & (0x8000u >> (pos % kWordBits))) != 0;
}

}  // namespace

int32_t IntgGetBitField(std::span<const uint16_t> words, uint32_t bitPos, int32_t nBits) {
  uint32_t value = 0;
  for (int32_t i = 0; i < nBits; ++i) value = (value << 1 & 0xFFFF) | (BitAt(words, bitPos + i) ? 1 : 0);
  return static_cast<int32_t>(value);
}

void IntgPutBitField(std::span<uint16_t> words, uint32_t bitPos, int32_t nBits, uint32_t value) {
  // The start is bounded before the sum below is formed, so that sum cannot wrap. A field of 8
  // bits at 12 needs (12 + 8 + 15) / 16 = 2 words.
  if (nBits > kWordBits || bitPos > kIntgLastBitFieldStart || nBits <= 0) return;
  if ((bitPos + nBits + kWordBits - 1) / kWordBits > words.size()) return;
  for (int32_t i = 0; i < nBits; ++i) {
    const uint32_t pos = bitPos + i;
    const uint16_t mask = static_cast<uint16_t>(0x8000u >> (pos % kWordBits));
    const bool set = (value >> (nBits - 1 - i) & 1) != 0;
    words[pos / kWordBits] =
        static_cast<uint16_t>(set ? words[pos / kWordBits] | mask : words[pos / kWordBits] & ~mask);
  }
}

uint32_t IntgBitString::Get(int32_t pos, int32_t nBits) const {
  uint32_t value = 0;
  for (int32_t at = pos; at < pos + nBits; ++at) {
    // The signed position is tested before the cast, so a negative one reads as 0 instead of
    // turning into a huge index.
    value = value << 1 | (at >= 0 && at < size_ && BitAt(words_, static_cast<uint32_t>(at)) ? 1 : 0);
  }
  return value;
}

}  // namespace kestro
