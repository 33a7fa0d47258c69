// The MSI module of engine M: decimal digits of four bits, each bit a bar and a space of which one is wide, between
// a wide-bar start and a narrow-wide-narrow stop, with one or two modulo-10 check digits.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

struct QvoMsiState {
  uint16_t minElements = 23;
};

void QvoMsiSetup(QvoEngine& engine);
void QvoMsiReset(QvoEngine& engine);
uint8_t QvoMsiDecode(QvoEngine& engine, QvoSymbolResult& result);
struct QvoLineElements;
// A '0' that the limits cannot classify, from its eight elements alone; `barFirst` when `first` is a bar.
bool QvoMsiZeroDigit(const QvoLineElements& line, int first, bool barFirst);
// The far end pattern at element `at`.
bool QvoMsiStopOk(const QvoLineElements& line, int at, bool backward);
// Whether the digits end in their modulo-10 check digit (every second digit from the check doubled).
bool QvoMsiLuhnOk(std::span<const uint8_t> digits);
uint32_t QvoMsiAccept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoMsiReencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

}  // namespace kestro::qvo
