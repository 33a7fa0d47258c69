// The Straight 2 of 5 module of engine M, in its Industrial and IATA forms: digits of five bars, two of them wide,
// with narrow spaces, between start and stop patterns of bars, read from either end.
#pragma once

#include <cstdint>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoStraight25State {
  uint16_t minElements = 43;
  uint16_t minLength = 0;
};

void QvoStraight25Setup(QvoEngine& engine);
uint8_t QvoStraight25Decode(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoStraight25Accept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoStraight25Reencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
