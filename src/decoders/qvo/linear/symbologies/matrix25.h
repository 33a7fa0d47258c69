// The Matrix 2 of 5 module of engine M: digits of three bars and two spaces, two of the five wide, between the
// start and stop character, read from either end.
#pragma once

#include <cstdint>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoMatrix25State {
  uint16_t minElements = 19;
  uint16_t minLength = 0;
};

void QvoMatrix25Setup(QvoEngine& engine);
uint8_t QvoMatrix25Decode(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoMatrix25Accept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoMatrix25Reencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
