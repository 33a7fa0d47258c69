// The character segments that QR Code and Micro QR share: digits, alphanumerics, bytes and Kanji, read from the data
// bits into the text. Each answers false when the segment cannot be what the symbol holds: it needs more bits than
// remain, a value lies outside its character set, or the text is full.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/matrix/qr/work.h"

namespace kestro {

inline constexpr uint32_t kQrFlagFnc1First = 1U << 0;
inline constexpr uint32_t kQrFlagFnc1Second = 1U << 1;
inline constexpr uint32_t kQrFlagEci = 1U << 2;

// The errors that a block of the version and level may correct.
int IntgQrCorrectableErrors(int version, qr::Level level, int checkWords);
// Corrects one block given in symbol order; the number of corrections, or nothing past `correctable`.
std::optional<int> IntgQrCorrectBlock(std::span<int32_t> block, int checkWords, int correctable);

int IntgQrBitsLeft(const IntgQrWork& work);
bool IntgQrPutByte(IntgQrWork& work, uint8_t c);
// With FNC1 in first or second position a '%' is a field separator and "%%" a percent sign.
bool IntgQrPutChar(IntgQrWork& work, uint8_t c);

bool IntgQrReadNumeric(IntgQrWork& work, int count);
bool IntgQrReadAlphanumeric(IntgQrWork& work, int count, bool fnc1Rule);
bool IntgQrReadBytes(IntgQrWork& work, int count, bool doubleBackslash);
// Shift JIS bytes.
bool IntgQrReadKanji(IntgQrWork& work, int count);

}  // namespace kestro
