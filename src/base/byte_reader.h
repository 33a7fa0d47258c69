// Reads a byte string as bytes, big-endian words and texts.
#pragma once

#include <string_view>

#include "base/bytes.h"

namespace kestro {

// A read beyond the end gives 0 or nothing and sets Overrun(), so a parser may check once per record.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }
  bool Overrun() const { return overrun_; }

  ByteView Take(size_t count) {
    if (count > rest_.size()) {
      overrun_ = true;
      return {};
    }
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }
  uint8_t Byte() {
    const ByteView taken = Take(1);
    return taken.empty() ? 0 : taken.front();
  }
  size_t Word() {
    const size_t high = Byte();
    return high << 8 | Byte();
  }
  std::string_view Text(size_t length) { return AsText(Take(length)); }
  // A word for the length, then the text.
  std::string_view CountedText() { return Text(Word()); }

 private:
  ByteView rest_;
  bool overrun_ = false;
};

}  // namespace kestro
