// The Code 39 module of engine M: reads Code 39 from a line of element widths with '*' or '$' as start and stop,
// checks the check character, expands Full ASCII and dot pairs, converts Code 39 CPI and rebuilds element widths.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

namespace code39_flag {
inline constexpr uint8_t kFullAsciiExpanded = 1 << 0;
inline constexpr uint8_t kDotPairs = 1 << 1;
inline constexpr uint8_t kDollarStartStop = 1 << 2;
inline constexpr uint8_t kModulo11Form = 1 << 3;
}  // namespace code39_flag

struct QvoCode39State {
  uint8_t flags = 0;
  uint16_t minElements = 31;
  std::array<uint8_t, 10> digits{};  // of the CPI conversion
};

struct QvoCode39Settings {
  bool enabled = false, fullAscii = false, edgeDecoder = false, keepStartStop = false;
  uint8_t startStop = 2, checkMode = 0;
  bool transmitCheck = false, dotPairs = false;
  uint8_t security = 0, lengthMode = 0, length1 = 0, length2 = 0, length3 = 0, codeIdentifier = 0;
  bool relaxed = false;
};
QvoCode39Settings QvoCode39SettingsOf(const QvoEngine& engine);

void QvoCode39Setup(QvoEngine& engine);
void QvoCode39Reset(QvoEngine& engine);
uint8_t QvoCode39Decode(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoCode39Accept(QvoEngine& engine, QvoSymbolResult& result);
// The acceptance of a read with a TLC39 linkage: its identifiers, and the text without start and stop.
uint32_t QvoCode39AcceptLinked(QvoEngine& engine, QvoSymbolResult& result);
void QvoCode39SetIdentifier(QvoEngine& engine, QvoSymbolResult& result);
// Text from start to stop in reading order.
bool QvoCode39Mod43Ok(std::span<const uint8_t> text);
bool QvoCode39CpiOk(QvoEngine& engine, std::span<const uint8_t> text);
void QvoCode39SetDollarFlag(QvoEngine& engine, bool on);
bool QvoCode39Reencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);
bool QvoCode39ReencodeSpan(std::span<const uint8_t> text, QvoWidthBuffer& widths);

}  // namespace kestro::qvo
