// The tracked pass that several linear symbologies share. A scan wrapper registers the span of the character next to
// a start or stop pattern; the pass lays a tracker on that span, reads the character, confirms the pattern beside it
// with a second tracker, and lets the lattice follow the symbol character by character along the bars and row by row
// across them. The end columns are then found by vote and pattern test, every column between them is voted, and the
// symbology turns the voted values into its text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgTemplateState;

inline constexpr int kIntgTemplateRows = 40;
inline constexpr int kIntgTemplateMaxColumns = 70;  // two of them border columns
inline constexpr int kIntgTemplateMaxSamples = 220;
inline constexpr int kIntgTemplateNoColumn = -1;
// The text: "]", the letter, the modifier, then up to two bytes per character column.
inline constexpr int kIntgTemplateIdentifierLength = 3;
inline constexpr int kIntgTemplateTextCapacity = kIntgTemplateIdentifierLength + 2 * kIntgTemplateMaxColumns + 1;

// What a start-side or stop-side test makes of the pattern beside a character.
enum class IntgSideCheck { NotFound, Confirmed, ShortQuietZone };

// The sampling of one tracker line and its margins.
struct IntgTemplateLine {
  int leadSamples = 0;
  int sampleCount = 0;
  int rangeStart = 0;
  int rangeCount = 0;
  int modulesPerChar = 0;
  int edgesPerChar = 0;
  float moduleFraction = 0;  // 0 leaves the module size unmeasured
  bool oneLevel = false;     // only the first level of the level list
};

// Where a side test starts: a read cell of the lattice, or the main tracker as it stands after reading the first
// character.
struct IntgSideSource {
  const IntgTrackCell* cell = nullptr;
  const IntgScanTracker* tracker = nullptr;
};

using IntgTemplateSideTest = IntgSideCheck (*)(IntgTemplateState& s, IntgScanTracker& side);
using IntgTemplateAssembler = bool (*)(IntgTemplateState& s);
using IntgTemplateFirstCheck = bool (*)(const IntgTemplateState& s, int value);

// What one symbology brings to the pass.
struct IntgTemplateMember {
  int columns = 0;
  float stepFraction = 0;  // 1 / (5 x modules per character): the reference segment is one character long
  IntgTemplateLine main;
  IntgTemplateLine startSide;
  IntgTemplateLine stopSide;
  float mainTolerance = 0.5f;
  int firstRoundPerColumn = 5;
  bool keepEdgePoints = false;
  int storeEdgeCount = 0;

  IntgTrackerHook read = nullptr;
  IntgLatticeCellHook cell = nullptr;
  IntgLatticeNeighbourFilter neighbourFilter = nullptr;
  IntgTemplateFirstCheck firstFits = nullptr;  // null: any value of 0 or more
  IntgTemplateSideTest checkStart = nullptr;
  IntgTemplateSideTest checkStop = nullptr;
  IntgTemplateAssembler assemble = nullptr;
  // Replaces the column walks and the assembler: a member that proves whole rows before it votes.
  IntgTemplateAssembler findEnds = nullptr;
  // Short confirmations that decide a column when short quiet zones are accepted; 0 never.
  int shortConfirmations = 0;
  // How far beyond the far end the cut-symbol test looks: the character's own length, or less for an end pattern.
  float (*cutReach)(const IntgTemplateState& s, const IntgTrackCell& cell) = nullptr;
  bool cutFromEdgePoints = false;  // the near end from the cell's edge points
};

// A tracker's buffers for a profile of up to kIntgTemplateMaxSamples samples.
using IntgTemplateBuffers = IntgTrackerBuffers<kIntgTemplateMaxSamples, 32>;

// The work record of one candidate.
struct IntgTemplateState {
  IntgDecodeContext* ctx = nullptr;
  const IntgTemplateMember* member = nullptr;
  bool fromStart = true;  // the wrapper saw the start pattern; else the stop pattern
  int initialColumn = 1;
  int32_t options = 0;

  // The member's scratch: what the reader measured on the last character, and the row ends where it has them.
  std::array<int32_t, 16> scratch{};
  std::array<int32_t, kIntgTemplateRows> rowEnds{};

  IntgScanTracker tracker;
  IntgTemplateBuffers trackerBuffers;
  IntgScanTracker startSide;
  IntgTemplateBuffers startBuffers;
  IntgScanTracker stopSide;
  IntgTemplateBuffers stopBuffers;
  std::array<float, 1> levels{};  // a one-level list that a member may hand the trackers

  std::array<IntgTrackCell, (kIntgTemplateRows + 1) * kIntgTemplateMaxColumns> cells{};
  std::array<IntgQueueEntry, kIntgTemplateRows * kIntgTemplateMaxColumns> queue{};
  std::array<int32_t, kIntgTemplateMaxColumns - 2> columnCounts{};

  int startColumn = kIntgTemplateNoColumn, startValue = -1;
  int stopColumn = kIntgTemplateNoColumn, stopValue = -1;
  int farColumn = kIntgTemplateNoColumn, farValue = -1;
  int nearColumn = kIntgTemplateNoColumn, nearValue = -1;

  std::array<uint8_t, kIntgTemplateTextCapacity> text{};
  int textLength = 0;  // of the data, the identifier not counted

  IntgTrackLattice& Lattice() { return tracker.lattice; }
  const IntgTrackLattice& Lattice() const { return tracker.lattice; }
  int Columns() const { return member->columns; }
  int LastColumn() const { return member->columns - 2; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  uint8_t* Data() { return text.data() + kIntgTemplateIdentifierLength; }
  bool Put(uint8_t b);
};

// One rule for the votes a column value needs: a value with c votes is clear of a runner-up of at most
// IntgVoteMargin(c) votes; a lone value needs a margin of 0 or more, that is 3 votes.
constexpr int IntgVoteMargin(int votes) {
  if (votes <= 5) return votes - 3;
  if (votes <= 7) return 2;
  return votes - 5;
}

// The work record, kept once in static storage: it is too large for the scan thread's stack.
IntgTemplateState& IntgTemplateWork();

// Configures the trackers for member and a candidate found from its start (or its stop): the caller may then adjust
// them before running the pass.
void IntgTemplatePrepare(IntgTemplateState& s, IntgDecodeContext& ctx, const IntgTemplateMember& member, bool fromStart,
                         int32_t options);
// Reads the first character and confirms the pattern beside it, then runs both lattice rounds. True when reported.
// Otherwise firstRead tells whether the first character and its pattern passed.
struct IntgTemplateOutcome {
  bool reported = false;
  bool tracked = false;  // the lattice rounds ran
};
IntgTemplateOutcome IntgTemplateRun(IntgTemplateState& s);
// The cut-symbol test: a symbol that runs off the frame becomes a found region.
void IntgTemplateMarkCutSymbol(IntgTemplateState& s);
// The entry's region test, the reference segment, preparation and the whole pass; then the cut-symbol test.
// Answers the outcome for members that go on.
IntgTemplateOutcome IntgTemplateDecode(IntgDecodeContext& ctx, const IntgTemplateMember& member, bool fromStart,
                                       int32_t options);

// The end finder and its column walk.
bool IntgTemplateFindEnds(IntgTemplateState& s);
bool IntgTemplateWalkColumns(IntgTemplateState& s, int from, int to);
// The decided value of a column: its value when it is clear by IntgVoteMargin, -1 otherwise.
int IntgTemplateColumnVote(const IntgTemplateState& s, int col);

// The assembler's common frame around the member's text: orientation, chain marking and the column votes...
bool IntgTemplateVoteColumns(IntgTemplateState& s);
// ...and, once the member has written its data, the identifier, position, corners, details and the report.
struct IntgTemplateReport {
  uint8_t letter = 0;
  uint8_t modifier = '0';
  uint32_t letterFlags = 0;
  bool exactCorners = false;
  IntgEdgeTraceSpec first;
  IntgEdgeTraceSpec last;
  int32_t symbolModules = -1;  // the details record's third word; -1 leaves it out
  bool vouched = true;         // false: a partial read, whose details claim no agreement between the rows
};
void IntgTemplateReportText(IntgTemplateState& s, const IntgTemplateReport& report);

// A row's chain of cells, followed from the character at the row's end back to the character at its other end.
struct IntgTemplateRowChain {
  std::array<int32_t, kIntgTemplateMaxColumns> values{};   // the value each column was first read as
  std::array<int8_t, kIntgTemplateMaxColumns> readings{};  // 1 for each read of that value, and 1 for every other
  std::array<IntgTrackCell*, kIntgTemplateRows * kIntgTemplateMaxColumns> cells{};
  size_t length = 0;
  int low = 0;  // the columns of the row's two ends, in column order
  int high = 0;

  int Value(int col) const { return values[static_cast<size_t>(col)]; }
  // Every column from one end to the other was read, and always as the same value.
  bool Agrees() const;
  void Mark();  // so that the column vote counts the row
};
// Whether the cell at col, holding value, ends the row whose chain began at endColumn.
using IntgTemplateOtherEnd = bool (*)(const IntgTemplateState& s, int endColumn, int col, int value);
// The chain of a row, or none when it leaves the lattice before an other end.
std::optional<IntgTemplateRowChain> IntgTemplateFollowRow(IntgTemplateState& s, int row, IntgTemplateOtherEnd otherEnd);

// Cell priorities: the clearer the read, the sooner it is followed; or near the initial column first.
int IntgTemplateMarginPriority(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgTemplateDistancePriority(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);

}  // namespace kestro
