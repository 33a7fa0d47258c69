// The debug memory commands. They address a 32-bit space of the decoder's own in which only plain bytes lie (the
// debug block and the work buffer); a range not wholly inside one of them is refused and touches nothing.
#include <algorithm>
#include <cstdio>

#include "decoders/qvo/protocol/control.h"

namespace kestro::qvo {

namespace {

constexpr uint16_t kRefused = 1;
constexpr uint8_t kScanLine = 'A', kWordLow = 'C', kWordHigh = 'D', kDebugByte = 'H', kWindow = 0x40,
                  kMemoryAccess = 0x01;
constexpr uint8_t kMoveBase = 1, kReadMemory = 2, kWriteMemory = 3;
// A memory access: [sub-command][offset, 4 bytes big-endian][count], then the bytes of a write. Moving the base takes
// only the offset, which is then the distance of the base below the debug block.
constexpr size_t kOffsetAt = 1, kCountAt = 5;
constexpr size_t kMoveBaseSize = kCountAt, kReadSize = kCountAt + 1, kWriteHeader = kCountAt + 1;

uint32_t OffsetOf(ByteView access) {
  const ByteView bytes = access.subspan(kOffsetAt, 4);
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The bytes at [address, address + count) when they lie inside one area.
std::span<uint8_t> Area(DebugMemory& debug, uint64_t address, uint32_t count) {
  const auto inside = [&](uint64_t start, std::span<uint8_t> bytes) -> std::span<uint8_t> {
    if (address < start || address + count > start + bytes.size()) return {};
    return bytes.subspan(size_t(address - start), count);
  };
  if (auto block = inside(DebugMemory::kBlockAddress, debug.block); block.data()) return block;
  if (!debug.work.empty()) return inside(DebugMemory::kWorkAddress, debug.work);
  return {};
}

bool Contains(DebugMemory& debug, uint64_t address, uint32_t count) {
  if (address > 0xFFFFFFFFull) return false;
  return Area(debug, address, count).data() != nullptr;
}

uint16_t AnswerScanLine(const ScanLineView& line, Reply& reply) {
  const size_t count = std::min<size_t>(line.widths.size(), 0xFFFF);
  const size_t needed = (count + 2) * 2;
  if (needed > reply.bytes.size()) return 0;  // nothing is answered
  auto put = [&](size_t at, uint16_t value) {
    reply.bytes[2 * at] = uint8_t(value >> 8);
    reply.bytes[2 * at + 1] = uint8_t(value);
  };
  put(0, uint16_t(count));
  put(1, count ? line.secondCount : 0);
  for (size_t i = 0; i < count; ++i) put(2 + i, line.zeroWidths ? 0 : line.widths[i]);
  reply.length = uint32_t(needed);
  return 0;
}

}  // namespace

void QvoDebugClear(QvoProtocol& protocol) { protocol.debug.block.fill(0); }

uint32_t QvoDebugCapture(QvoProtocol& protocol, uint32_t mode, uint32_t a, uint32_t b) {
  DebugMemory& debug = protocol.debug;
  if (mode == 1) {
    debug.captureA = a;
    debug.captureB = b;
    return debug.captureWord;
  }
  if (mode == 2) {
    debug.captureWord = 0;
    return 0;
  }
  return 1;
}

uint16_t QvoDebugMemoryAccess(QvoProtocol& protocol, ByteView access, Reply& reply) {
  DebugMemory& debug = protocol.debug;
  reply.length = 0;
  if (access.empty()) return kRefused;
  switch (access[0]) {
    case kMoveBase: {
      char text[32];
      const uint32_t base = access.size() == kMoveBaseSize
                                ? uint32_t(DebugMemory::kBlockAddress - OffsetOf(access))  // wraps
                                : debug.base;
      const int length = std::snprintf(text, sizeof text, "rvaBaseOffset=0x%08x", unsigned(base));
      if (length <= 0 || size_t(length) > reply.bytes.size()) return kRefused;
      debug.base = base;
      std::copy_n(text, length, reply.bytes.begin());
      reply.length = uint32_t(length);
      return 0;
    }
    case kReadMemory: {
      if (access.size() != kReadSize) return kRefused;
      const uint32_t count = access[kCountAt];
      const uint64_t address = uint64_t(debug.base) + OffsetOf(access);
      if (count > reply.bytes.size() || !Contains(debug, address, count)) return kRefused;
      const auto bytes = Area(debug, address, count);
      std::copy(bytes.begin(), bytes.end(), reply.bytes.begin());
      reply.length = count;
      return 0;
    }
    case kWriteMemory: {
      if (access.size() < kWriteHeader + 1) return kRefused;
      const uint32_t count = access[kCountAt];
      const uint64_t address = uint64_t(debug.base) + OffsetOf(access);
      if (access.size() - kWriteHeader < count || !Contains(debug, address, count)) return kRefused;
      const auto bytes = Area(debug, address, count);
      std::copy_n(access.begin() + kWriteHeader, count, bytes.begin());
      return 0;
    }
    default:
      return kRefused;
  }
}

uint16_t QvoDebugMemoryCommand(QvoProtocol& protocol, ByteView request, Reply& reply, const ScanLineView& scanLine) {
  DebugMemory& debug = protocol.debug;
  reply.length = 0;
  if (request.empty()) return kRefused;
  const uint8_t command = request[0];
  if (command == kScanLine) return AnswerScanLine(scanLine, reply);
  if (command == kMemoryAccess) return QvoDebugMemoryAccess(protocol, request.subspan(1), reply);
  if (request.size() < 2) return kRefused;
  const uint8_t value = request[1];
  switch (command) {
    case kWordLow:
      debug.word = uint16_t((debug.word & 0xFF00) | value);
      return 0;
    case kWordHigh:
      debug.word = uint16_t((debug.word & 0x00FF) | value << 8);
      return 0;
    case kDebugByte:
      debug.byte = value;
      return 0;
    case kWindow:
      debug.windowOpen = value != 0;
      return 0;
    default:
      return kRefused;
  }
}

}  // namespace kestro::qvo
