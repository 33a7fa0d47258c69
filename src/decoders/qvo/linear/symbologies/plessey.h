// The Plessey module of engine M: hexadecimal digits of four bits, each bit a bar and a space of which one is wide,
// between a start and a stop pattern, with two check characters of a cyclic code.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoPlesseyState {
  uint16_t minElements = 43;
};

void QvoPlesseySetup(QvoEngine& engine);
void QvoPlesseyReset(QvoEngine& engine);
uint8_t QvoPlesseyDecode(QvoEngine& engine, QvoSymbolResult& result);
// Whether the last two of `text` (start and end characters removed) are the cyclic check of the others.
bool QvoPlesseyCheckOk(std::span<const uint8_t> text);
uint32_t QvoPlesseyAccept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoPlesseyReencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
