// The setting-group store bytes that the decode interface, the decode loop and the dispatcher read.
#pragma once

#include <cstdint>

#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo {

namespace qvo_group {
inline constexpr uint8_t kDecodeCore = '{';
inline constexpr uint8_t kReread = 'q';
inline constexpr uint8_t kLocator = 'w';
inline constexpr uint8_t kQrCode = 'U';
inline constexpr uint8_t kDataMatrix = 'T';
inline constexpr uint8_t kMaxiCode = 'R';
inline constexpr uint8_t kAztec = 'S';
inline constexpr uint8_t kHanXin = 'Z';
inline constexpr uint8_t kComposite = 'V';
}  // namespace qvo_group

// Group '{': where each field lies. The two words hold their value in their low byte.
namespace decode_core {
inline constexpr uint32_t kFullSearch = 0;
inline constexpr uint32_t kAimScanMode = 2;
inline constexpr uint32_t kSmallMatrix = 4;
inline constexpr uint32_t kScanAroundPoint = 5;
inline constexpr uint32_t kSeveralRegions = 6;
inline constexpr uint32_t kAlternate = 7;
}  // namespace decode_core

// Group 'q' bytes read here.
namespace reread_store {
inline constexpr uint32_t kAimSelection = 7;
inline constexpr uint32_t kTolerancePercent = 8;
}  // namespace reread_store

// Group 'U': the Micro QR enable byte.
namespace qr_store {
inline constexpr uint32_t kMicroQr = 11;
inline constexpr uint32_t kOutputForm = 8;
}  // namespace qr_store

// Group 'T': the polarity the Data Matrix search assumes, bits 4 and 5 of its first byte.
namespace data_matrix_store {
inline constexpr int kPolarityShift = 4;
inline constexpr uint8_t kPolarityMask = 0x3;
}  // namespace data_matrix_store

// Group 'w': where the image-based locator runs (its settings are the locator's own).
namespace locator_option {
inline constexpr uint32_t kAfterScans = 1;
inline constexpr uint32_t kBeforeScans = 2;
}  // namespace locator_option

// Group 'V': composite linkage, bit 3 of its first byte delivers linear parts at once.
inline constexpr uint8_t kCompositeDeliverAtOnce = 1 << 3;

namespace symbology_id {
inline constexpr uint8_t kCode128 = 23;
inline constexpr uint8_t kPdf417 = 33;
inline constexpr uint8_t kDataMatrix = 40;
inline constexpr uint8_t kQrCode = 41;
inline constexpr uint8_t kMaxiCode = 42;
inline constexpr uint8_t kAztec = 74;
inline constexpr uint8_t kHanXin = 80;
}  // namespace symbology_id

inline uint8_t StoreByte(const QvoProtocol& protocol, uint8_t group, uint32_t at) {
  const auto store = SetupStore(protocol, group);
  return at < store.size() ? store[at] : 0;
}
// Bit 0 of a group's first byte: its symbology is enabled.
inline bool EnableBit(const QvoProtocol& protocol, uint8_t group) { return StoreByte(protocol, group, 0) & 1; }
inline uint8_t RereadAimSelection(const QvoProtocol& protocol) {
  return StoreByte(protocol, qvo_group::kReread, reread_store::kAimSelection);
}
inline uint8_t RereadTolerancePercent(const QvoProtocol& protocol) {
  return StoreByte(protocol, qvo_group::kReread, reread_store::kTolerancePercent);
}

}  // namespace kestro::qvo
