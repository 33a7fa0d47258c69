// The work record of one Code 128 candidate: the tracker that follows the symbol character by character over up to
// 40 parallel rows, its lattice, the two samplers that measure the quiet zones, and what validation and text assembly
// leave for the report.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"
#include "decoders/integrated/linear/codablock/rows.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {

struct IntgDecodeContext;

// Where the candidate was found, and so which way the symbol is read.
enum class IntgCode128Mode : int32_t {
  FromStop = 0,      // the stop pattern: read from the stop towards the start
  FromStart = 1,     // a start pattern
  ShortVariant = 2,  // the first character of the short variant
};

// The Code 128 option word.
namespace code128_option {
inline constexpr int kPlainOffBit = 0;
inline constexpr int kCodablockBit = 1;
inline constexpr int kInterpretFunctionsBit = 2;
inline constexpr int kShortVariantBit = 3;
inline constexpr int kNoQuietZonesBit = 29;
inline constexpr int kShortFarQuietZonesBit = 30;
}  // namespace code128_option

// Function characters met while assembling, when they are interpreted.
namespace code128_flag {
inline constexpr uint32_t kFnc1First = 1U << 0;
inline constexpr uint32_t kFnc1Second = 1U << 1;
inline constexpr uint32_t kFnc2 = 1U << 2;
inline constexpr uint32_t kFnc3 = 1U << 3;
inline constexpr uint32_t kFnc1Positions = kFnc1First | kFnc1Second;  // the AIM modifier
inline constexpr uint32_t kReported = kFnc2 | kFnc3;                  // in the result's modifier word
}  // namespace code128_flag

inline constexpr int kIntgCode128Rows = 40;
inline constexpr int kIntgCode128Columns = 69;  // two of them border columns
inline constexpr int kIntgCode128FirstColumn = 1;
inline constexpr int kIntgCode128LastColumn = kIntgCode128Columns - 2;
inline constexpr int kIntgCode128ShortCheckColumn = 5;  // four digit pairs, then the check character
inline constexpr int kIntgCode128NoEnd = -1;

// A stack of Codablock F rows: at most 44 of at most 62 values, each value up to two digits.
inline constexpr int kIntgCodablockFRows = kIntgCodablockMostRows;
inline constexpr int kIntgCodablockFRowValues = 62;

// A text: "]C" or "]O", the modifier, then the data bytes. Texts can hold byte 0, so the length is carried.
struct IntgCode128Text {
  static constexpr int kIdentifierLength = 3;
  static constexpr int kCapacity = kIdentifierLength + 2 * kIntgCodablockFRows * kIntgCodablockFRowValues + 1;

  std::array<uint8_t, kCapacity> bytes{};
  int length = 0;  // of the data, the identifier not counted

  uint8_t* Data() { return bytes.data() + kIdentifierLength; }
  bool Put(uint8_t b) {
    if (kIdentifierLength + length >= kCapacity - 1) return false;
    Data()[length++] = b;
    return true;
  }
};

// What the rows of a Codablock F stack leave while they are located and read, one symbol row at a time.
struct IntgCodablockFRows {
  IntgCodablockStack stack;

  // What the row being read must show in its second and third column.
  int expectedSelector = -1;
  int expectedIndicator = -1;

  // The decoded rows: the code set start that the selector stands for, then the data values (the row check
  // character left out); and the cells that bound the row in the indicator column and the stop column, the one
  // towards higher row numbers first.
  struct Row {
    bool decoded = false;
    std::array<uint8_t, kIntgCode128Columns> bytes{};
    int selector = -1;
    int indicator = -1;
    std::array<IntgTrackCell, 2> indicatorCells{};
    std::array<IntgTrackCell, 2> stopCells{};
  };
  std::array<Row, kIntgCodablockFRows> rows{};
  int rowLength = -1;  // bytes per row, the start byte included; every row has the first decoded row's
  int rowCount = -1;

  code128::CodeSet setInForce = code128::CodeSet::A;  // at the end of the row assembled last
  bool firstRow = false;                              // assembling row 0: FNC1 first says GS1
};

struct IntgCode128State {
  IntgDecodeContext* ctx = nullptr;
  IntgCode128Mode mode = IntgCode128Mode::FromStart;
  int32_t options = 0;
  int initialColumn = kIntgCode128FirstColumn;
  int endColumn = kIntgCode128NoEnd;

  IntgScanTracker tracker;
  IntgTrackerBuffers<115> trackerBuffers;
  std::array<IntgTrackCell, (kIntgCode128Rows + 1) * kIntgCode128Columns> cells{};
  std::array<IntgQueueEntry, kIntgCode128Rows * kIntgCode128Columns> queue{};
  std::array<int32_t, kIntgCode128Columns - 2> columnCounts{};
  std::array<int, kIntgCode128Rows> rowEnds{};

  IntgScanTracker startSampler;  // the quiet zone before a start
  IntgTrackerBuffers<140> startBuffers;
  IntgScanTracker stopSampler;  // the quiet zone after a stop
  IntgTrackerBuffers<150> stopBuffers;

  IntgCode128Text text;
  uint32_t flags = 0;  // code128_flag
  code128::CodeSet setAtLastData = code128::CodeSet::B;
  int32_t linkage = -1;  // which composite component the symbol announces; -1 none
  bool codablockLike = false;

  // Codablock F: the row being read is one row of a stack; the locating pass lets rows differ in their selector and
  // indicator columns.
  bool codablockMode = false;
  bool codablockFirstPass = false;
  IntgCodablockFRows codablock;

  bool ShortVariant() const { return mode == IntgCode128Mode::ShortVariant; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  IntgTrackLattice& Lattice() { return tracker.lattice; }
  IntgTrackCell& Result(int col) { return tracker.lattice.Result(col); }
};

}  // namespace kestro
