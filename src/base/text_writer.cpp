#include "base/text_writer.h"

#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace kestro {

void TextWriter::PutNumber(uint64_t value, int minDigits) { Printf("%0*" PRIu64, minDigits, value); }

void TextWriter::Printf(const char* format, ...) {
  std::array<char, 1024> text;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<size_t>(length) >= text.size()) {
    overflowed_ = true;
    return;
  }
  Put(std::string_view(text.data(), length));
}

void TextWriter::Insert(size_t at, ByteView bytes) {
  if (at > size_ || bytes.size() > buffer_.size() - size_) {
    overflowed_ = true;
    return;
  }
  uint8_t* const text = buffer_.data();
  std::copy_backward(text + at, text + size_, text + size_ + bytes.size());
  std::ranges::copy(bytes, text + at);
  size_ += bytes.size();
}

void TextWriter::Erase(size_t at, size_t count) {
  if (at >= size_ || count == 0) return;
  count = std::min(count, size_ - at);
  uint8_t* const text = buffer_.data();
  std::copy(text + at + count, text + size_, text + at);
  size_ -= count;
}

}  // namespace kestro
