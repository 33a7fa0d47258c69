#include "decoders/qvo/protocol/events.h"

#include <algorithm>

#include "decoders/qvo/protocol/param.h"

namespace kestro::qvo {

void QvoEventOpen(QvoEventBuffer& buffer, uint8_t* data, uint32_t capacity,
                  std::function<void(uint32_t, uint32_t)> flush) {
  buffer = QvoEventBuffer{};
  buffer.data = data;
  buffer.capacity = data ? capacity : 0;
  buffer.flush = std::move(flush);
}

bool QvoEventAttach(QvoEventBuffer& buffer, bool owned, const QvoEventDescriptor* descriptor) {
  if (owned) return true;
  if (descriptor) {
    QvoEventOpen(buffer, descriptor->data, descriptor->capacity);
  } else {
    QvoEventClose(buffer);
  }
  return false;
}

void QvoEventFlush(QvoEventBuffer& buffer, uint32_t argument) {
  if (buffer.flush) buffer.flush(0, argument);
}

namespace {

// Room for `needed` more bytes, after giving the flush callback one chance to make it.
bool MakeRoom(QvoEventBuffer& buffer, uint64_t needed, uint32_t flushArgument) {
  if (needed <= buffer.Free()) return true;
  if (buffer.flush) buffer.flush(0, flushArgument);
  if (buffer.length <= buffer.capacity && needed <= buffer.Free()) return true;
  buffer.status = QvoEventBuffer::kOverflow;
  return false;
}

void Append(QvoEventBuffer& buffer, std::span<const uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), buffer.data + buffer.length);
  buffer.length += uint32_t(bytes.size());
}

}  // namespace

void QvoEventTagTo(QvoEventBuffer& buffer, uint16_t tag, std::span<const uint8_t> value) {
  if (!buffer.Open()) return;
  // A tag's low byte is a parameter code, whose class gives the value's length.
  const uint8_t code = uint8_t(tag);
  const bool lengthField = ClassOf(code) == ValueClass::String;
  const size_t valueLength = lengthField ? value.size() : FixedValueSize(code);
  if (value.size() < valueLength || valueLength > 0xFFFF) return;
  const uint32_t needed = uint32_t(2 + (lengthField ? 2 : 0) + valueLength);
  if (!MakeRoom(buffer, needed, needed)) return;
  const uint8_t head[4] = {uint8_t(tag >> 8), uint8_t(tag), uint8_t(valueLength >> 8), uint8_t(valueLength)};
  Append(buffer, std::span(head, lengthField ? 4 : 2));
  Append(buffer, value.first(valueLength));
}

void QvoReplyAppend(QvoEventBuffer& buffer, std::span<const uint8_t> header, std::span<const uint8_t> data) {
  if (!buffer.Open()) return;
  const uint64_t needed = uint64_t(header.size()) + data.size();
  if (!MakeRoom(buffer, needed, uint32_t(header.size()))) return;
  Append(buffer, header);
  Append(buffer, data);
}

}  // namespace kestro::qvo
