// The state of engine M's result stages: collection, append, the work buffers of the assembly and the shared decode
// words. The engine holds it in its results slot; it is made on first use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "decoders/qvo/result/append.h"
#include "decoders/qvo/result/linked_search.h"
#include "decoders/qvo/result/multi_code.h"
#include "decoders/qvo/result/utilities.h"

namespace kestro::qvo {

inline constexpr size_t kQvoWidthBufferSize = 512;
inline constexpr size_t kQvoEditingAreaSize = 6000;

struct QvoResultContext {
  QvoSharedDecodeState shared;
  std::array<uint8_t, kQvoWidthBufferSize> widths{};
  std::array<uint8_t, kQvoEditingAreaSize> editingArea{};
  QvoAppendBuffer append;
  QvoMultiState multi;
  QvoLinkedSearch linked;
  uint32_t image = 0;  // counts the images the decode loop has started
  // The scan-line decode of the linked searches; empty: the linear front end's.
  QvoLinkedLineDecoder lineDecoder;
  // The millisecond clock of reread suppression and collection; empty: the decoder's clock.
  std::function<uint32_t()> clock;
};

QvoResultContext& Results(QvoEngine& engine);
// A byte of a setting group's store; 0 beyond it.
uint8_t QvoSettingByte(const QvoEngine& engine, uint8_t group, uint32_t at);
// A little-endian 16-bit setting at `at`; 0 when it does not lie in the store.
uint16_t QvoSettingWord(const QvoEngine& engine, uint8_t group, uint32_t at);
uint32_t QvoResultNow(QvoEngine& engine);
// Milliseconds since a stamp of QvoResultNow, saturating at 65535 like the decoder clock.
uint32_t QvoResultElapsedSince(QvoEngine& engine, uint32_t stamp);

}  // namespace kestro::qvo
