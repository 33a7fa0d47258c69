// Element-pattern output: a decoded linear symbol's bars and spaces rebuilt from its characters, in modules.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// The characters to encode, as the result holds them.
struct QvoReencodeSource {
  const uint8_t* data = nullptr;  // the first character in symbol order
  uint16_t length = 0;
  uint8_t symbology = 0;
  int8_t direction = 1;  // step from one character to the next

  uint8_t At(int i) const { return data[direction >= 0 ? i : -i]; }
};

inline constexpr uint8_t kQvoQuietZoneModules = 20;

void appendElement(QvoWidthBuffer& buffer, uint8_t width);
void QvoAppendDigitElements(QvoWidthBuffer& buffer, const char* text);
void QvoAppendBitPairElements(QvoWidthBuffer& buffer, uint32_t barBits, uint32_t spaceBits, uint32_t count);
void QvoAppendByteElements(QvoWidthBuffer& buffer, uint32_t index, std::span<const uint16_t> table);
void QvoAppendPackedWidths(QvoWidthBuffer& buffer, uint32_t packed, uint32_t count);

bool reencodeUpcEan(const QvoReencodeSource& source, QvoWidthBuffer& buffer);
bool reencodeUpcEanAddOn(const QvoReencodeSource& source, QvoWidthBuffer& buffer);

}  // namespace kestro::qvo
