// GS1 DataBar Limited: no finder pattern, so the scan wrappers recognise its check character; a tracker follows
// the left character, the check character and the right character over up to 40 rows, and the vote of each column
// gives the item number.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"

namespace kestro {

struct IntgDecodeContext;

enum IntgDataBarLimitedPart : int { kIntgLimitedLeft = 1, kIntgLimitedCheck = 2, kIntgLimitedRight = 3 };

inline constexpr int kIntgLimitedRows = 40;
inline constexpr int kIntgLimitedColumns = 5;

struct IntgDataBarLimitedState {
  IntgDecodeContext* ctx = nullptr;
  IntgScanTracker tracker;
  IntgTrackerBuffers<215> buffers;
  std::array<IntgTrackCell, (kIntgLimitedRows + 1) * kIntgLimitedColumns> cells{};
  std::array<IntgQueueEntry, kIntgLimitedRows * kIntgLimitedColumns> queue{};
  std::array<int32_t, kIntgLimitedColumns - 2> columnCounts{};

  int32_t checksum = 0;   // of the last data character read
  int32_t checkLead = 1;  // the check character's first element, 1 or 2 modules, which the left character shares
  bool secondPass = false;
  std::array<int32_t, kIntgLimitedColumns> voted{};
  std::array<int32_t, kIntgLimitedColumns> votedChecksum{};
  std::array<IntgLineF, kIntgLimitedColumns> votedLine{};

  std::array<uint8_t, 20> text{};
  IntgResult result;
};

// Check value 0..88 of the 15 edges of a check character in reading order (edges[0] the first), or -1.
int IntgDataBarLimitedMatchCheck(std::span<const int32_t, 15> edges);

void IntgDecodeDataBarLimited(IntgDecodeContext& ctx);

// The tracker's callbacks.
void IntgDataBarLimitedSetPart(IntgScanTracker& t);
int IntgDataBarLimitedDecodePart(IntgScanTracker& t);
void IntgDataBarLimitedNextPart(IntgScanTracker& t, IntgQueueEntry& from);
int IntgDataBarLimitedCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);

// False unless all three columns have a winner.
bool IntgDataBarLimitedVoteColumns(IntgDataBarLimitedState& s);
// True when a result was reported.
bool IntgDataBarLimitedAssemble(IntgDataBarLimitedState& s);

}  // namespace kestro
