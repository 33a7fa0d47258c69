/*
 * Holds one block of bytes and its length in use, and copies data in and out under a mutex.
 */
#include "settings/custom_data.h"

#include <array>
#include <mutex>

namespace kestro {
namespace {

struct CustomDataBlock {
  std::mutex mutex;
  std::array<uint8_t, kCustomDataCapacity> bytes{};
  size_t length = 0;
};

CustomDataBlock block;

}  // namespace

Bytes CustomData() {
  const std::lock_guard lock(block.mutex);
  return ToBytes(ByteView(block.bytes).first(block.length));
}

void ClearCustomData() {
  const std::lock_guard lock(block.mutex);
  block.bytes.fill(0);
  block.length = 0;
}

bool WriteCustomData(size_t offset, ByteView bytes, size_t length) {
  if (length > kCustomDataCapacity || offset + bytes.size() > kCustomDataCapacity) return false;
  const std::lock_guard lock(block.mutex);
  std::ranges::copy(bytes, block.bytes.begin() + offset);
  // Taken as given: 100 bytes stored at offset 200 with a length of 150 lie outside what
  // CustomData returns.
  block.length = length;
  return true;
}

}  // namespace kestro
