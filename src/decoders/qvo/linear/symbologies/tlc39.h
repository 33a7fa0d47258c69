// The TLC39 module of engine M: a Code 39 linear part followed by a lone 'T', and a MicroPDF417 2D part. The Code 39
// module reads the linear part and looks here for the 'T'; the MicroPDF417 stage marks the 2D part. This module
// holds the part read first and, once both are in, builds the message in the ISO/IEC 15434 envelope.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/linear/core/element_reader.h"

namespace kestro::qvo {

// The Code 39 symbol a linkage is sought beside: its elements on the current line, lowest and highest index, and
// which end is the far one in reading order.
struct QvoTlc39Symbol {
  const QvoLineElements& line;
  int lowest = 0, highest = 0;
  bool farAtHighest = false;
};
// True when a lone 'T' stands beyond the symbol's far end.
bool QvoTlc39FindLinkage(QvoEngine& engine, const QvoTlc39Symbol& symbol);

bool QvoTlc39Part(QvoEngine& engine, QvoSymbolResult& result);
// The linkage step every decoded result passes: true when the result is a TLC39 part.
bool QvoTlc39Update(QvoEngine& engine, QvoSymbolResult& result);
void QvoTlc39Hold(QvoEngine& engine, uint8_t symbology);
// 5 when the 2D part starts with a digit 1 to 9, 6 when with a letter, else 0.
uint8_t QvoTlc39FormatClass(std::span<const uint8_t> text);
uint8_t QvoTlc39MapChar(uint8_t previous, uint8_t character, uint8_t next);
void QvoTlc39Assemble(QvoEngine& engine, QvoSymbolResult& result);
void QvoTlc39Setup(QvoEngine& engine);
void QvoTlc39Discard(QvoEngine& engine);

}  // namespace kestro::qvo
