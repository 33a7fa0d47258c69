// The MicroPDF417 row stage of engine M: recognises rows of one to four columns by their row address patterns,
// collects their codewords over the lines of one read and corrects the symbol over GF(929). It also reads the
// 2D component CC-A of composite symbols, which shares the row addresses.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/stacked/pdf417_rows.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro::qvo {

namespace micropdf_flag {
inline constexpr uint8_t kFailed = 1 << 3;
}
namespace micropdf_descriptor {
inline constexpr uint32_t kCcA = 1 << 0;  // a CC-A component, whose codewords are a bit string
}

inline constexpr int kMicroPdfCells = pdf417::kRowAddresses * pdf417::kMostMicroColumns;  // by address and column
inline constexpr int kMicroPdfTextSize = 2048;

struct QvoMicroPdfStage {
  uint8_t flags = 0;
  uint32_t descriptor = 0;  // bit 0: a CC-A component
  std::array<uint16_t, kMicroPdfCells> codewords{};
  uint16_t codewordCount = 0;  // all of the symbol's codewords
  uint16_t checkCount = 0;
  std::array<uint8_t, kMicroPdfTextSize> text{};
  uint16_t rowsOnLine = 0;
  bool rowReversed = false;  // the last row read lay from the line's end to its start
  // The ends of the part of a line that read a row (working image), for the symbol's outline; (0, 0) none.
  std::array<std::array<QvoPoint, 2>, pdf417::kRowAddresses> rowEnds{};
  int8_t rowAddress = -1;  // the left address of the last row read
  // The collection.
  // By the column count of the rows that read them: a row that passed for one of another width (a codeword and an
  // address can look like the end of a row) votes apart from the symbol's own rows.
  std::array<std::array<QvoCellVotes, kMicroPdfCells>, pdf417::kMostMicroColumns> cells{};
  std::array<uint16_t, pdf417::kMostMicroColumns> columnVotes{};
  // Rows read whole: how far their right address lay above their last column's row address.
  std::array<uint16_t, pdf417::kRowAddresses> rightStepVotes{};
  // Rows read, by row address and column count.
  std::array<std::array<uint8_t, pdf417::kMostMicroColumns>, pdf417::kRowAddresses> rowSeen{};
  std::array<bool, pdf417::kRowAddresses> partSeen{};  // by left address: rows read whole or in part
  int8_t size = -1;                                    // index into the size table once corrected
  uint8_t columns = 0;                                 // of the corrected symbol
  uint32_t digestAtLastTry = 0;
  bool done = false;
  // The row taken on the last line was read only in part, and whether it gave a cell a codeword that no line had
  // read there before.
  bool partTaken = false, partNew = false;
  // Set while lines run along the rows of a located component from side to side: a part of a row that contradicts
  // a row read whole has met the bars of the linear part below it.
  bool partsMustAgree = false;
};

QvoRowOutcome QvoMicroPdfRowDecode(QvoEngine& engine, QvoSymbolResult& result);
void QvoMicroPdfResetRows(QvoEngine& engine);
uint16_t QvoMicroPdfRowsRead(QvoEngine& engine);
// The last line read a row only in part, and that part added nothing to the collection: every codeword it read had
// been read in its cell before.
bool QvoMicroPdfPartAddedNothing(QvoEngine& engine);

}  // namespace kestro::qvo
