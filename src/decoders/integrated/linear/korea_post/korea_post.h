// Korea Post, reported as X'C': seven digits (six and a check digit that brings their sum to a multiple of ten), each
// four equal bars whose three spaces are short, middle or long. A digit and the space before it make a part of 18
// modules, so the tracker follows the symbol part by part; the first digit, whose space before it is the quiet zone,
// is read from its own pair widths.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

namespace korea_post_option {
inline constexpr int kNoCheckDigitBit = 0;  // the check digit is verified but not sent
inline constexpr int kReversedBit = 1;      // the six data digits are sent last first
}  // namespace korea_post_option

inline constexpr int kIntgXcDigits = 7;
inline constexpr int kIntgXcRows = 40;
inline constexpr int kIntgXcColumns = kIntgXcDigits + 2;  // with the two border columns
inline constexpr int kIntgXcFirstColumn = 1;
inline constexpr int kIntgXcLastColumn = kIntgXcDigits;

// A digit's three spaces in reading order, each 0 (short), 1 (middle) or 2 (long); the digit, or nothing.
std::optional<int> IntgXcDigitOfSpaces(const std::array<int, 3>& classes);

// How much longer a part is than the stretch of digit d from its first bar's far edge to its last bar's far edge.
float IntgXcPartPerDigitLine(int digit);

struct IntgXcEnd {
  int column = -1;
  int value = -1;
};

struct IntgXcState {
  static constexpr int kIdentifierLength = 3;

  IntgDecodeContext* ctx = nullptr;
  int32_t options = 0;
  int seedColumn = kIntgXcFirstColumn;  // where the found digit stands: the first or the last

  IntgScanTracker tracker;
  IntgTrackerBuffers<140> trackerBuffers;
  std::array<IntgTrackCell, (kIntgXcRows + 1) * kIntgXcColumns> cells{};
  std::array<IntgQueueEntry, kIntgXcRows * kIntgXcColumns> queue{};
  std::array<int32_t, kIntgXcColumns - 2> columnCounts{};

  // A first digit's line covers the digit alone: the digit of the cell whose neighbour is read next, when its line
  // must be lengthened to a part; -1 otherwise.
  int stretchDigit = -1;

  IntgXcEnd low, high;  // the end columns found by vote, from column 1 and from column 7

  std::array<uint8_t, kIdentifierLength + kIntgXcDigits + 1> text{};
  int textLength = 0;  // the identifier included

  IntgTrackLattice& Lattice() { return tracker.lattice; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  bool FromStart() const { return seedColumn == kIntgXcFirstColumn; }
};

void IntgScanXc(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

// fromStart: the found digit is the first of the symbol (column 1); else the last (column 7).
void IntgDecodeXc(IntgDecodeContext& ctx, bool fromStart);

// The tracker's callbacks.
void IntgXcSetPart(IntgScanTracker& t);
int IntgXcDecodePart(IntgScanTracker& t);
int IntgXcDecodeFirst(IntgScanTracker& t);
void IntgXcNextPart(IntgScanTracker& t, IntgQueueEntry& entry);
int IntgXcCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgXcIsEndColumn(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);

// The end of the symbol met first from column `from` towards `to`: the first column with cells, and its most
// frequent value. Nothing when no column has cells.
std::optional<IntgXcEnd> IntgXcFindEnd(IntgXcState& s, int from, int to);
// True: reported.
bool IntgXcAssemble(IntgXcState& s);

void IntgInstallKoreaPost(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
