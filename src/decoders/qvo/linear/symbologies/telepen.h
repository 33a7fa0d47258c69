// The Telepen module of engine M: ASCII characters of sixteen modules in bars and spaces of one or three modules,
// between the start character '_' and the stop character 'z', with a modulo-127 check character; in the numeric
// form each character carries two digits.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoLineElements;

struct QvoTelepenState {
  uint16_t minElements = 31;
};

// The width of one module of each colour, in sixteenths of a line unit: ink spread widens one and narrows the other.
struct QvoTelepenUnits {
  uint32_t bar = 0, space = 0;
};

// One character read from element `first` toward the line start: its value, or 255.
struct QvoTelepenChar {
  uint8_t value = 255;
  int elements = 0;              // elements used
  QvoTelepenUnits units;         // measured on the character itself
  bool endsInQuietZone = false;  // the last space ran into a quiet zone (a stop met from its start)
};

void QvoTelepenSetup(QvoEngine& engine);
void QvoTelepenReset(QvoEngine& engine);
uint8_t QvoTelepenDecode(QvoEngine& engine, QvoSymbolResult& result);
// The value of the modules of one character in printed order, or 255.
uint8_t QvoTelepenBits(std::span<const uint8_t> modules);
// Reads one character with the given module widths.
QvoTelepenChar QvoTelepenReadChar(const QvoLineElements& line, int first, const QvoTelepenUnits& units, bool backward);
uint32_t QvoTelepenAccept(QvoEngine& engine, QvoSymbolResult& result);

}  // namespace kestro::qvo
