// The library's identity, the engine models' permission tables and the debug memory commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decoders/qvo/protocol/classes.h"

namespace kestro::qvo {

// "KV3Mcode" and the library version.
std::string QvoVersionText();
std::string QvoIdentityText();
// Into a caller's buffer: the length, 0 when it does not fit.
uint32_t QvoVersionText(std::span<uint8_t> buffer);
uint32_t QvoIdentityText(std::span<uint8_t> buffer);

// 0 after installing the model's table, 1 for a model without one.
int QvoSelectModelPermissions(QvoProtocol& protocol, uint32_t modelId);
// The model's table as bytes, 8 per entry ({u32 table, group, code, 2 zero bytes}, little-endian): 0, or 2 when the
// table does not fit below the capacity.
int QvoCopyModelPermissions(uint32_t modelId, std::span<uint8_t> buffer, uint32_t& size);

// The debug call: 'A' scan line, 'C', 'D', 'H' debug word and byte, 0x40 debug window, 0x01 memory access.
// `scanLine` is the current line's element widths when they lie in the decoder's own buffers, else empty.
struct ScanLineView {
  std::span<const uint16_t> widths;
  uint16_t secondCount = 0;
  bool zeroWidths = false;  // reader mode 2 answers zeros
};
uint16_t QvoDebugMemoryCommand(QvoProtocol& protocol, ByteView request, Reply& reply,
                               const ScanLineView& scanLine = {});
uint16_t QvoDebugMemoryAccess(QvoProtocol& protocol, ByteView access, Reply& reply);
void QvoDebugClear(QvoProtocol& protocol);
uint32_t QvoDebugCapture(QvoProtocol& protocol, uint32_t mode, uint32_t a, uint32_t b);

}  // namespace kestro::qvo
