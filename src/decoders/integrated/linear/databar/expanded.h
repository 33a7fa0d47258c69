// GS1 DataBar Expanded and Expanded Stacked. A tracker reads a row character by character and finder by finder over
// a lattice of 68 columns, which repeat character, finder, character, character, finder, character; the columns are
// decided by vote, checked against the finder sequence and the mod-211 checksum, and the characters' 12-bit values
// become the GS1 data. Rows of a stacked symbol are searched above and below the first and joined in symbol order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kIntgExpandedRows = 40;
inline constexpr int kIntgExpandedColumns = 70;  // columns 1..68 used, 0 and 69 borders
inline constexpr int kIntgExpandedFirstColumn = 1;
inline constexpr int kIntgExpandedLastColumn = 68;
inline constexpr int kIntgExpandedNormalStart = 32;    // after a finder read as printed
inline constexpr int kIntgExpandedMirroredStart = 29;  // after one read in a mirror

// Column values: a character 0..4095 (4191 at most in a group), a finder kIntgExpandedFinder + letter (A..F 0..5),
// plus kIntgExpandedFinderMirrored for the second finder of a pair.
inline constexpr int32_t kIntgExpandedFinder = 5000;
inline constexpr int32_t kIntgExpandedFinderMirrored = 6;
inline constexpr int32_t kIntgExpandedUndecided = -1;

inline constexpr int kIntgExpandedMostStackedRows = 11;
inline constexpr int kIntgExpandedRowEntries = 31;

// What the column vote and the checksum found in the value list.
struct IntgExpandedRun {
  int first = -1;
  int last = -1;
  int checkColumn = -1;
  int lastData = -1;
  int a1Column = -1;
  int symbolCharacters = -1;  // N, the check character included
  int pairs = -1;
  int columns = -1;  // N + pairs
  bool linked = false;
};

// One row of a stacked symbol.
struct IntgExpandedRow {
  std::array<int32_t, kIntgExpandedRowEntries + 1> values{};  // ended by kIntgExpandedUndecided
  struct End {
    IntgLineF predicted;  // of the neighbouring row
    IntgPointF step;
    IntgLineF projected;  // the end finder's line moved onto the row's long side
    int orientation = 1;  // 1 the end finder read as printed, 2 in a mirror
  };
  std::array<End, 2> ends{};
  int endCount = 0;
};

struct IntgExpandedStack {
  std::array<IntgExpandedRow, kIntgExpandedMostStackedRows> rows{};
  int count = 0;
  int side = 0;                         // 0 rows added on the first side of row 0, 1 after the search turned
  bool foundByPredicted = false;        // placement 1
  bool foundByOther = false;            // placements 2, 3 or 4
  bool foundBySameOrientation = false;  // placement 3
  bool foundByThirdOrFourth = false;    // placements 3 or 4
  int firstPlacement = 0;
  bool orientationFlipped = false;
  int turningRow = -1;
  bool compositeFitted = false;
};

struct IntgDataBarExpandedState {
  IntgDecodeContext* ctx = nullptr;
  IntgScanTracker tracker;
  IntgTrackerBuffers<165> buffers;
  std::array<IntgTrackCell, (kIntgExpandedRows + 1) * kIntgExpandedColumns> cells{};
  std::array<IntgQueueEntry, kIntgExpandedRows * kIntgExpandedColumns> queue{};
  std::array<int32_t, kIntgExpandedColumns - 2> columnCounts{};

  int startColumn = kIntgExpandedNormalStart;
  int kind = 0;  // of the tracker's current column
  bool secondPass = false;
  IntgExpandedRun run;
  std::array<int32_t, kIntgExpandedColumns> values{};  // by column; for a stacked symbol the joined list
  std::array<IntgLineF, kIntgExpandedColumns> lines{};

  IntgExpandedStack stack;
  CandidateQuad savedQuad;

  std::array<uint8_t, 320> text{};
  int textLength = 0;
  IntgResult result;
};

void IntgDecodeDataBarExpandedLinked(IntgDecodeContext& ctx, bool fromNormalFinder);
void IntgDecodeDataBarExpanded(IntgDecodeContext& ctx, bool fromNormalFinder);

// The tracker's callbacks.
void IntgDataBarExpandedSetPart(IntgScanTracker& t);
int IntgDataBarExpandedDecodePart(IntgScanTracker& t);
void IntgDataBarExpandedNextPart(IntgScanTracker& t, IntgQueueEntry& from);
int IntgDataBarExpandedCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);

// 17 for a character column, 15 for a finder, 0 outside the lattice.
int IntgDataBarExpandedPartModules(int column);
// 1 with ratio 1 when both columns are as wide; else 0 and ratio = width(column) / width(fromColumn).
bool IntgDataBarExpandedWidthRatio(int fromColumn, int column, float& ratio);

// Votes columns 1..68 into the value list; the run test follows.
bool IntgDataBarExpandedVoteColumns(IntgDataBarExpandedState& s);
bool IntgDataBarExpandedRunOk(const IntgDataBarExpandedState& s, bool stacked);
bool IntgDataBarExpandedChecksumOk(IntgDataBarExpandedState& s);
// Whether the finders from A1 on, every third column up to the first undecided one, are those of the sequence for
// the number of pairs that the check character gave: the decided part of a symbol that runs off the frame.
bool IntgDataBarExpandedFindersFollowSequence(const IntgDataBarExpandedState& s);
// 1-based place of the one A1 in a row's list ended by kIntgExpandedUndecided; 0 when there is not exactly one.
int IntgDataBarExpandedFindA1(std::span<const int32_t> row);

// The four widths of value among sets of `sum` modules, none wider than maxWidth (the inverse of
// IntgWidthsToValue).
std::array<int32_t, 4> IntgRssWidths(int32_t value, int32_t sum, int32_t maxWidth, bool noNarrow);
// What a character of this value adds to the checksum with these element weights; -1 outside 0..4191.
int32_t IntgDataBarExpandedWeightedWidths(std::span<const int32_t, 8> weights, int32_t value);

// Appends the GS1 data of the value list after the text's identifier.
bool IntgDataBarExpandedAppendData(IntgDataBarExpandedState& s);
bool IntgDataBarExpandedAssembleRow(IntgDataBarExpandedState& s);
bool IntgDataBarExpandedAssembleStacked(IntgDataBarExpandedState& s);
bool IntgDataBarExpandedCompositeFit(IntgDataBarExpandedState& s, int fromColumn, int toColumn, bool singleRow);

}  // namespace kestro
