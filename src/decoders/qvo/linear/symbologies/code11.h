// The Code 11 module of engine M: digits and '-' of five elements with a gap, between start/stop characters, with
// one or two check characters.
#pragma once

#include <cstdint>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoCode11State {
  uint16_t minElements = 25;
};

void QvoCode11Setup(QvoEngine& engine);
void QvoCode11Reset(QvoEngine& engine);
uint8_t QvoCode11Decode(QvoEngine& engine, QvoSymbolResult& result);
// Whether the last of `text` is the check character of the others, with weights 1 to maxWeight from the right.
bool QvoCode11Check(std::span<const uint8_t> text, int maxWeight);
uint32_t QvoCode11Accept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoCode11Reencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
