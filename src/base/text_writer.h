// Builds and edits a text in a buffer of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/bytes.h"

namespace kestro {

// An operation that does not fit writes nothing and sets Overflowed(), so a caller checks once, at its end.
class TextWriter {
 public:
  // The first `used` bytes of the buffer are text already.
  explicit TextWriter(std::span<uint8_t> buffer, size_t used = 0)
      : buffer_(buffer), size_(std::min(used, buffer.size())) {}

  void Put(uint8_t byte) {
    if (size_ < buffer_.size()) {
      buffer_[size_++] = byte;
    } else {
      overflowed_ = true;
    }
  }
  void Put(ByteView bytes) { Insert(size_, bytes); }
  void Put(std::string_view text) { Put(AsBytes(text)); }
  // In decimal, with leading zeros up to minDigits.
  void PutNumber(uint64_t value, int minDigits = 1);
  [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...);

  // bytes must not lie inside the buffer.
  void Insert(size_t at, ByteView bytes);
  void Insert(size_t at, std::string_view text) { Insert(at, AsBytes(text)); }
  // Removes what lies of [at, at + count) inside the text.
  void Erase(size_t at, size_t count = 1);
  void Truncate(size_t size) { size_ = std::min(size, size_); }
  void Clear() {
    size_ = 0;
    overflowed_ = false;
  }

  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  bool Overflowed() const { return overflowed_; }
  std::span<uint8_t> Written() const { return buffer_.first(size_); }
  std::string_view Text() const { return AsText(Written()); }

 private:
  std::span<uint8_t> buffer_;
  size_t size_;
  bool overflowed_ = false;
};

}  // namespace kestro
