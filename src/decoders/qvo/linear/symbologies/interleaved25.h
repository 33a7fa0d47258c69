// The Interleaved 2 of 5 module of engine M: digit pairs whose first digit is told by five bars and whose second by
// the five spaces between them, between a narrow start and a wide-bar stop, read from either end.
#pragma once

#include <cstdint>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoItfState {
  uint16_t minElements = 19;
  uint16_t minLength = 0;
};

void QvoItfSetup(QvoEngine& engine);
void QvoItfReset(QvoEngine& engine);
uint8_t QvoItfDecode(QvoEngine& engine, QvoSymbolResult& result);
// Reads the first two pairs from the reader's position and leaves the width limits they set.
uint32_t QvoItfReadPairs(QvoEngine& engine, uint32_t elementsAvailable);
uint32_t QvoItfAccept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoItfReencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
