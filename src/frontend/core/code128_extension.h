// The extended characters of Code 128 (ISO/IEC 15417): one FNC4 adds 128 to the next data character; two in a row do
// so for all that follow, up to the next pair, and between them one FNC4 exempts the next character. FNC4 marks no
// reader-programming symbol: that is FNC3.
#pragma once

#include <cstdint>
#include <utility>

namespace kestro {

class Code128Extension {
 public:
  void Fnc4() {
    latched_ = latched_ != shifted_;
    shifted_ = !shifted_;
  }
  uint8_t Apply(uint8_t character) {
    constexpr uint8_t kExtended = 0x80;
    return latched_ != std::exchange(shifted_, false) ? static_cast<uint8_t>(character | kExtended) : character;
  }

 private:
  bool latched_ = false;
  bool shifted_ = false;
};

}  // namespace kestro
