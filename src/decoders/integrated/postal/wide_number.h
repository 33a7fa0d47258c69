// A non-negative number of up to 128 bits, for the postal codes whose codewords form one mixed-radix number.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestro {

class IntgWideNumber {
 public:
  // this = this x factor + addend
  void MulAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& l : limb_) {
      const uint64_t v = uint64_t{l} * factor + carry;
      l = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
  }
  // this = this / divisor; answers the remainder.
  uint32_t DivMod(uint32_t divisor) {
    uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      const uint64_t v = (rest << 32) | limb_[static_cast<size_t>(i)];
      limb_[static_cast<size_t>(i)] = static_cast<uint32_t>(v / divisor);
      rest = v % divisor;
    }
    return static_cast<uint32_t>(rest);
  }
  bool IsZero() const {
    return std::all_of(limb_.begin(), limb_.end(), [](uint32_t l) { return l == 0; });
  }
  // Byte i of the low 13 bytes, 0 the most significant.
  uint8_t Byte(int fromTop) const {
    const int index = 12 - fromTop;
    return static_cast<uint8_t>(limb_[static_cast<size_t>(index / 4)] >> (8 * (index % 4)));
  }
  bool FitsIn64() const { return limb_[2] == 0 && limb_[3] == 0; }
  uint64_t Low() const { return (uint64_t{limb_[1]} << 32) | limb_[0]; }
  bool AtMost(uint64_t v) const { return FitsIn64() && Low() <= v; }

 private:
  static constexpr int kLimbs = 4;
  std::array<uint32_t, kLimbs> limb_{};  // least significant first
};

}  // namespace kestro
