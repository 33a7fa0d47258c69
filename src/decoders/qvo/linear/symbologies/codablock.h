// The Codablock module of engine M: collects the rows of Codablock A (Code 39 rows) and Codablock F (Code 128 rows)
// that the Code 39 and Code 128 modules read on successive scan lines, and delivers the stacked symbol once every row
// has been seen and its two check characters hold.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

inline constexpr uint8_t kQvoCodablockMaxRows = 44;
inline constexpr uint32_t kQvoCodablockMaxRowLength = 256;  // a Code 128 row holds at most 254 stored values
inline constexpr uint32_t kQvoCodablockTextSize = 6000;

namespace codablock_flag {
inline constexpr uint8_t kFnc1RowStart = 1 << 0;  // an FNC1 was the first data value of a Codablock F row
inline constexpr uint8_t kFnc4Used = 1 << 3;
inline constexpr uint8_t kCollecting = 1 << 4;
inline constexpr uint8_t kRowNew = 1 << 5;  // the current row was not yet in the masks
}  // namespace codablock_flag

struct QvoCodablockState {
  bool complete = false;  // a symbol was delivered
  uint8_t flags = 0;      // codablock_flag
  uint64_t rowMask = 0;   // bit r - 1 for row r
  int8_t direction = 1;
  uint8_t rowCount = 0;  // 0 while not yet known
  uint16_t rowLength = 0;
  uint8_t currentRow = 255;  // 255: none
  uint8_t lastRow = 0;
  bool fnc1 = false;  // selects the AIM modifier of Codablock F
  std::array<uint8_t, kQvoCodablockMaxRows * kQvoCodablockMaxRowLength> rows{};
  std::array<uint8_t, kQvoCodablockTextSize> text{};
};

void QvoStackedCode39Reset(QvoEngine& engine);
void QvoStackedCode39Discard(QvoEngine& engine);

// The scheduler's hooks after a Code 39 and a Code 128 read: true when the result was taken as a row.
bool QvoCodablockARow(QvoEngine& engine, QvoSymbolResult& result);
bool QvoCodablockFRow(QvoEngine& engine, QvoSymbolResult& result);

// The Code 39 check value 0-42 of a character; 43 for anything else.
uint32_t QvoCode39Value(uint32_t character);
bool QvoCodablockRowNew(const QvoEngine& engine, uint32_t row);

void QvoCodablockSetIdA(QvoEngine& engine, QvoSymbolResult& result);
void QvoCodablockSetIdF(QvoEngine& engine, QvoSymbolResult& result);

}  // namespace kestro::qvo
