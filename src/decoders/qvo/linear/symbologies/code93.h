// The Code 93 module of engine M: the standard symbol with its two check characters and Full ASCII, and the extended
// form of this engine's own, which adds six function values, a second start/stop, checks modulo 53 or Reed-Solomon
// correction over GF(53), and data compaction.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

namespace code93_form {
inline constexpr uint8_t kKindMask = 3;  // 0 standard; 1 and 3 checked modulo 53; 2 corrected
inline constexpr uint8_t kExtendedStop = 1 << 0;
inline constexpr uint8_t kExtendedStart = 1 << 1;
inline constexpr uint8_t kCorrected = 2;
inline constexpr uint8_t kOverflow = 1 << 7;
}  // namespace code93_form

// Interpretation flags; also the index of the AIM modifier.
namespace code93_flag {
inline constexpr uint8_t kStructure = 1 << 0;
inline constexpr uint8_t kEscape = 1 << 1;
inline constexpr uint8_t kDoubleByte = 1 << 2;
inline constexpr uint8_t kFnc1Second = 1 << 3;
inline constexpr uint8_t kFnc1First = 1 << 4;
inline constexpr uint8_t kIdentifier = 1 << 5;
}  // namespace code93_flag

inline constexpr uint32_t kQvoCode93BufferSize = 9216;
inline constexpr int kQvoCode93MaxValues = 258;  // start, 255 characters, stop and one spare

struct QvoCode93State {
  uint8_t form = 0;
  uint16_t minElements = 33;
  uint8_t flags = 0;
  uint8_t position = 0, total = 0, fileIdentifier = 0;
  bool structure = false;
  uint8_t identifierValue = 0;
  // The interpreted text: where it goes, how much fits and how much is written.
  uint8_t* out = nullptr;
  uint32_t outLimit = 0, outCount = 0;
  uint8_t lastFunction = 0;
  uint8_t latchedByte = 0;
  // The symbol's values in printed order, start and stop included.
  std::array<uint8_t, kQvoCode93MaxValues> values{};
  uint16_t valueCount = 0;
  std::span<uint8_t> buffer;  // the work buffer given at start-up
};

void QvoCode93Setup(QvoEngine& engine);
void QvoCode93Reset(QvoEngine& engine);
void QvoCode93SetBuffers(QvoEngine& engine, std::span<uint8_t> buffer);
uint8_t QvoCode93Decode(QvoEngine& engine, QvoSymbolResult& result);
uint32_t QvoCode93CheckOk(std::span<const uint8_t> values, uint32_t modulus, uint32_t addend);
uint32_t QvoCode93Accept(QvoEngine& engine, QvoSymbolResult& result);
bool QvoCode93Reencode(QvoEngine& engine, const QvoSymbolResult& result, QvoWidthBuffer& widths, uint32_t mode);

// Output of the interpretation, bounded by the state's limit.
void QvoCode93PutByte(QvoCode93State& state, uint32_t value);
void QvoCode93PutChar(QvoCode93State& state, uint32_t value);
void QvoCode93PutDigits(QvoCode93State& state, uint32_t value, uint32_t digits);
// Writes the text of the data values (check values removed) into the state's output; false for data that the
// extended form cannot hold.
bool QvoCode93Interpret(QvoCode93State& state, std::span<const uint8_t> data, bool extended);

}  // namespace kestro::qvo
