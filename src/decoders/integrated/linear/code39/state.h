// The work record of one Code 39 candidate: the tracker that follows the symbol character by character over up to
// 40 parallel rows, its lattice, and what validation and text assembly leave for the report.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/linear/codablock/rows.h"
#include "decoders/integrated/linear/code128/state.h"
#include "decoders/symbology/linear/code39.h"

namespace kestro {

struct IntgDecodeContext;

// Which end of the candidate's start or stop character has its quiet zone.
enum class IntgCode39Side : int32_t {
  None = 0,    // neither: only where the option word waives the quiet zone
  Before = 1,  // before the character: it is the start, and the symbol follows it
  After = 2,   // after it: it is the stop, and the symbol lies before it
};

// The Code 39 option word.
namespace code39_option {
inline constexpr int kCheckBit = 0;
inline constexpr int kCheckRemovedBit = 1;
inline constexpr int kFullAsciiBit = 2;
inline constexpr int kPlainOffBit = 3;
inline constexpr int kCodablockBit = 4;
inline constexpr int kDollarBit = 5;
inline constexpr int kNoQuietZoneBit = 27;
inline constexpr int kDollarNoQuietZoneBit = 28;
inline constexpr int kDollarShortQuietBit = 29;
inline constexpr int kShortQuietBit = 30;
inline constexpr uint32_t kCheckBits = 3;
}  // namespace code39_option

inline constexpr int kIntgCode39Rows = 40;
inline constexpr int kIntgCode39Columns = 69;  // two of them border columns
inline constexpr int kIntgCode39FirstColumn = 1;
inline constexpr int kIntgCode39LastColumn = kIntgCode39Columns - 2;
inline constexpr int kIntgCode39NoEnd = -1;
inline constexpr int kIntgCode39NoValue = -1;
// The dollar variant has six characters between its two dollar characters.
inline constexpr int kIntgCode39DollarData = 6;
inline constexpr int kIntgCode39DollarFirstColumn = 2;
inline constexpr int kIntgCode39DollarLastColumn = kIntgCode39DollarFirstColumn + kIntgCode39DollarData + 1;
inline constexpr int kIntgCode39DollarBorderColumn = kIntgCode39DollarLastColumn + 2;

// The character that starts and stops the variant. Values are the standard's check values; the star is the last.
inline constexpr int kIntgCode39Dollar = 39;
static_assert(code39::kAlphabet[kIntgCode39Dollar] == '$');

// A Codablock A stack has at most 22 rows.
inline constexpr int kIntgCodablockARows = 22;

// A text: "]A", "]X" or "]O", the modifier, then the data bytes. Texts can hold byte 0, so the length is carried.
struct IntgCode39Text {
  static constexpr int kIdentifierLength = 3;
  static constexpr int kCapacity = kIdentifierLength + kIntgCodablockARows * kIntgCode39Columns + 1;

  std::array<uint8_t, kCapacity> bytes{};
  int length = 0;  // of the data, the identifier not counted

  uint8_t* Data() { return bytes.data() + kIdentifierLength; }
  bool Put(uint8_t b) {
    if (kIdentifierLength + length >= kCapacity - 1) return false;
    Data()[length++] = b;
    return true;
  }
};

// The narrow/wide re-read of the last character that the class split could not read: its edges, from the one
// before it to the one after it.
struct IntgCode39Reread {
  static constexpr int kEdges = code39::kCharacterElements + 3;
  std::array<int32_t, kEdges> edges{};
  int firstEdge = 0;
};

// The sub-engine mode's working buffers: the filtered profiles of one character line, the extremes of its elements,
// and the votes every pattern reading casts into its column.
struct IntgCode39Filtered {
  static constexpr int kSamples = 175;
  static constexpr int kMostElements = 24;
  static constexpr int kVoteValues = static_cast<int>(code39::kAlphabet.size());

  std::array<int32_t, kSamples> smoothed{};
  std::array<int32_t, kSamples> filtered{};
  std::array<int32_t, kMostElements> extremePosition{};  // 1/64 sample
  std::array<int32_t, kMostElements> extremeValue{};     // about the grey level
  int32_t keptThreshold = 0;                             // 0: none yet
  std::array<std::array<uint32_t, kVoteValues>, kIntgCode39Columns> votes{};
};

// What the rows of a Codablock A stack leave while they are located and read, one symbol row at a time.
struct IntgCodablockARows {
  IntgCodablockStack stack;
  int expectedIndicator = -1;  // of the row being read, at both its ends

  // The decoded rows: the values between their two indicators, in message order, and the cells that bound the row
  // in its first and its second indicator column, the one towards higher row numbers first.
  struct Row {
    bool decoded = false;
    std::array<uint8_t, kIntgCode39Columns> values{};
    std::array<IntgTrackCell, 2> firstIndicatorCells{};
    std::array<IntgTrackCell, 2> secondIndicatorCells{};
  };
  std::array<Row, kIntgCodablockARows> rows{};
  int rowLength = -1;  // values per row; every row has the first decoded row's
  int rowCount = -1;
};

struct IntgCode39State {
  IntgDecodeContext* ctx = nullptr;
  IntgCode39Side side = IntgCode39Side::Before;
  bool variant = false;
  bool fromSubEngine = false;
  int32_t options = 0;
  bool backward = false;  // read from the last column towards the first
  int expectedEnd = code39::kStartStop;
  int startColumn = kIntgCode39FirstColumn;
  int endColumn = kIntgCode39NoEnd;

  IntgScanTracker tracker;
  IntgTrackerBuffers<175> trackerBuffers;
  std::array<IntgTrackCell, (kIntgCode39Rows + 1) * kIntgCode39Columns> cells{};
  std::array<IntgQueueEntry, kIntgCode39Rows * kIntgCode39Columns> queue{};
  std::array<int32_t, kIntgCode39Columns - 2> columnCounts{};
  std::array<int, kIntgCode39Rows> rowEnds{};

  IntgCode39Reread reread;
  // The star characters' widths in narrow elements, from the matcher's reads.
  int32_t moduleRatioSum = 0;
  int32_t moduleRatioCount = 0;
  bool seeding = false;        // a pass is placing its first cell
  bool subEngineMode = false;  // edges from the filtered profile, characters by their three wide elements
  IntgCode39Filtered filtered;
  bool shortMargin = false;  // plain Code 39 found without a quiet zone

  IntgCode39Text text;
  bool codablockLike = false;

  // Codablock A: the row being read is one row of a stack and starts at its indicator; the locating pass lets rows
  // differ beside the start column.
  bool codablockRowMode = false;
  bool codablockFirstPass = false;
  IntgCodablockARows codablock;

  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  bool CheckInUse() const { return !variant && (static_cast<uint32_t>(options) & code39_option::kCheckBits) != 0; }
  IntgTrackLattice& Lattice() { return tracker.lattice; }
  IntgTrackCell& Result(int col) { return tracker.lattice.Result(col); }
};

}  // namespace kestro
