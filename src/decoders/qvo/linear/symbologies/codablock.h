// The Codablock rows of engine M: Code 39 rows (Codablock A) and Code 128 rows (Codablock F) read on successive
// scan lines are collected by their row indicators and, once every row is in and the symbol's two check characters
// hold, joined into one message.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

inline constexpr int kCodablockMostRows = 44;
inline constexpr int kCodablockMostRowValues = 64;  // the code-set value and the data of one row
inline constexpr int kCodablockTextSize = 6000;

struct QvoCodablockState {
  uint8_t owner = 0;  // the symbology whose rows are collected: 30 Codablock A, 31 Codablock F
  bool complete = false;
  bool collecting = false;
  bool fnc1 = false;  // an FNC1 opened a row's data
  std::bitset<kCodablockMostRows> rowsSeen;
  int rows = 0;       // 0 while no first row was read
  int rowLength = 0;  // stored values per row
  int lastRow = 0;
  std::array<uint8_t, kCodablockMostRows * kCodablockMostRowValues> rowValues{};
  std::array<uint8_t, kCodablockTextSize> text{};
};

// The Codablock F hook of the scheduler's final stage, for a decoded Code 128 row: true when it took the row.
bool QvoCodablockFRow(QvoEngine& engine, QvoSymbolResult& result);
// The Codablock A hook, for a decoded Code 39 row whose text still has its start and stop characters.
bool QvoCodablockARow(QvoEngine& engine, QvoSymbolResult& result);
// A character's Code 39 check value; 43 for one that has none.
int QvoCode39Value(uint32_t character);
void QvoCodablockReset(QvoEngine& engine);
uint32_t QvoCodablockAccept(QvoEngine& engine, QvoSymbolResult& result);

}  // namespace kestro::qvo
