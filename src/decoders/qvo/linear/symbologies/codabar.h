// The Codabar module of engine M: reads Codabar with its own character reader, checks the modulo-16 character,
// formats the start and stop characters and rebuilds element widths.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoCodabarState {
  uint8_t flags = 0;  // bits 0-1 the kind of the last join, bit 2 the 16-character format
  uint16_t minElements = 25;
  uint16_t minLength = 3;
};

void QvoCodabarSetup(QvoEngine& engine);
void QvoCodabarReset(QvoEngine& engine);
uint8_t QvoCodabarDecode(QvoEngine& engine, QvoSymbolResult& result);
uint8_t QvoCodabarReadSymbol(QvoEngine& engine, QvoSymbolResult& result);
bool QvoCodabarReadChars(QvoEngine& engine, uint32_t maxCount);
uint32_t QvoCodabarAccept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoCodabarReencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
