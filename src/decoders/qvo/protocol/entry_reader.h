// The one reader of [group][code][value] entries, shared by write requests, command lists and command symbols. Every
// length it answers lies inside the bytes it was given.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "decoders/qvo/protocol/param.h"

namespace kestro::qvo {

// Bytes of the value that follows a code, the 16-bit length of a string included; nullopt when the bytes end first
// (or the string's length would wrap the 16-bit entry size).
inline std::optional<size_t> ValueLength(uint8_t code, ByteView rest) {
  const size_t fixed = FixedValueSize(code);
  if (rest.size() < fixed) return std::nullopt;
  if (ClassOf(code) != ValueClass::String) return fixed;
  const size_t length = size_t(rest[0]) << 8 | rest[1];
  if (uint16_t(length + 4) == 0 || rest.size() - 2 < length) return std::nullopt;
  return 2 + length;
}

struct ValueEntry {
  uint8_t group = 0;
  uint8_t code = 0;
  ByteView value;   // the fixed value: 0, 1 or 2 bytes (a string's length)
  ByteView data;    // a string's bytes
  size_t size = 0;  // bytes of the whole entry
};

// The entry at the front of `bytes`, or nullopt when it is cut short.
inline std::optional<ValueEntry> ReadValueEntry(ByteView bytes) {
  if (bytes.size() < 2) return std::nullopt;
  ValueEntry entry{.group = bytes[0], .code = bytes[1]};
  const auto length = ValueLength(entry.code, bytes.subspan(2));
  if (!length) return std::nullopt;
  entry.value = bytes.subspan(2, FixedValueSize(entry.code));
  entry.data = bytes.subspan(2 + entry.value.size(), *length - entry.value.size());
  entry.size = 2 + *length;
  return entry;
}

}  // namespace kestro::qvo
