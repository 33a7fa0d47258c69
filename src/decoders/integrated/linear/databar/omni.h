// GS1 DataBar Omnidirectional and its two-row stacked forms. The finder scan starts the decoder at a finder pattern;
// a tracker reads the symbol's six parts (outer left character, left finder, inner left character, inner right
// character, right finder, outer right character) row after row over a lattice, the parts are decided by vote, and
// where only one half shows, the other row of a stacked symbol is searched beside it.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"

namespace kestro {

struct IntgDecodeContext;

// The parts, as the tracker numbers them and as lattice columns; columns 0 and 7 are borders.
enum IntgDataBarOmniPart : int {
  kIntgOmniOuterLeft = 1,
  kIntgOmniLeftFinder = 2,
  kIntgOmniInnerLeft = 3,
  kIntgOmniInnerRight = 4,
  kIntgOmniRightFinder = 5,
  kIntgOmniOuterRight = 6,
};

inline constexpr int kIntgOmniRows = 40;
inline constexpr int kIntgOmniColumns = 8;

// Which rows the decoder is looking at.
enum class IntgOmniStacking : int32_t {
  SingleRow = 0,
  FirstRow = 1,   // the half found may be one row of a stacked symbol
  SecondRow = 2,  // searching the other row beside it
};

struct IntgDataBarOmniState {
  IntgDecodeContext* ctx = nullptr;
  IntgScanTracker tracker;
  IntgTrackerBuffers<175> buffers;
  std::array<IntgTrackCell, (kIntgOmniRows + 1) * kIntgOmniColumns> cells{};
  std::array<IntgQueueEntry, kIntgOmniRows * kIntgOmniColumns> queue{};
  std::array<int32_t, kIntgOmniColumns - 2> columnCounts{};

  int startPart = kIntgOmniLeftFinder;
  int32_t checksum = 0;  // of the last character read
  // The first element of each finder, in modules, which the outer characters share.
  int32_t leftFinderLead = 1;
  int32_t rightFinderLead = 1;

  std::array<int32_t, kIntgOmniColumns> voted{};
  std::array<int32_t, kIntgOmniColumns> votedChecksum{};
  std::array<IntgLineF, kIntgOmniColumns> votedLine{};

  IntgOmniStacking stacking = IntgOmniStacking::SingleRow;
  int pass = 0;
  bool freshStart = true;
  int half = 0;  // 0 parts 1..3, 1 parts 4..6
  int attempts = 0;
  CandidateQuad foundRowQuad;   // of the half found first
  CandidateQuad secondRowQuad;  // of the other row
  IntgLineF predicted;
  IntgPointF predictedStep;

  std::array<uint8_t, 20> text{};
  IntgResult result;
};

void IntgDecodeDataBarOmniLinked(IntgDecodeContext& ctx, bool fromLeftFinder);
void IntgDecodeDataBarOmni(IntgDecodeContext& ctx, bool fromLeftFinder);

// The tracker's callbacks.
void IntgDataBarOmniSetPart(IntgScanTracker& t);
int IntgDataBarOmniDecodePart(IntgScanTracker& t);
void IntgDataBarOmniNextPart(IntgScanTracker& t, IntgQueueEntry& from);
int IntgDataBarOmniCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);

// Modules of a part, the shared finder element included.
int32_t IntgDataBarOmniPartModules(const IntgDataBarOmniState& s, int part);
// 1 with ratio 1 when both parts are as wide; else 0 and ratio = width(part) / width(previousPart).
bool IntgDataBarOmniWidthRatio(const IntgDataBarOmniState& s, int previousPart, int part, float& ratio);

bool IntgDataBarOmniChecksumOk(const IntgDataBarOmniState& s);
int IntgDataBarOmniVoteColumns(IntgDataBarOmniState& s);
bool IntgDataBarOmniAssemble(IntgDataBarOmniState& s, int pass);
void IntgDataBarOmniPartRows(IntgDataBarOmniState& s, int partA, int partB);

}  // namespace kestro
