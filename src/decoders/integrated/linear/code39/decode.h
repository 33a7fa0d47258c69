// Reading a Code 39 candidate: the driver follows the symbol through the lattice in up to three passes, the readers
// turn a tracked character into its value, validation keeps the rows that lead back to the start character and lets
// the columns vote, and assembly turns the decided values into text.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/linear/code39/state.h"

namespace kestro {

struct IntgDecodeContext;

void IntgDecodeCode39(IntgDecodeContext& ctx, IntgCode39Side side, bool variant, bool fromSubEngine);

// ---- Character readers and the lattice's callbacks ----

// The value of the character under the tracker, or -1: from the classes of its eight bar-space pairs, with a
// narrow/wide re-read of a character that the classes leave open.
int IntgCode39CharByClasses(IntgScanTracker& t);
// The same by matching its nine element widths against every pattern.
int IntgCode39CharByMatcher(IntgScanTracker& t);
int IntgCode39CellHook(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgCode39IsTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);
void IntgCode39ResetLattice(IntgCode39State& s);
void IntgCode39TrackerSetup(IntgCode39State& s);

// ---- The sub-engine mode ----

// Symmetric FIR filtering: out receives the n - taps + 1 full-kernel sums.
void IntgFilterConvolve(std::span<const int32_t> in, std::span<const int32_t> kernel, std::span<int32_t> out);
// The tracker's hooks in this mode: edges at the sign changes of the centre-surround profile, the character's ends
// among them, and its value from its three most contrasted elements.
void IntgCode39FilteredEdges(IntgScanTracker& t);
int IntgCode39TrimEdges(IntgScanTracker& t);
int IntgCode39PatternReader(IntgScanTracker& t);
void IntgCode39ResetHook(IntgScanTracker& t);
// Places the tracker line on the start or stop character by its three wide elements; false ends the candidate.
bool IntgCode39InitialRead(IntgScanTracker& t, bool anyModuleSize);
void IntgCode39SubEngineSetup(IntgCode39State& s);
// Whether the votes of columns first..last agree enough to accept a reading of the sub-engine mode.
bool IntgCode39VoteTableCheck(IntgCode39State& s, int first, int last);

// ---- Quiet zones and cut symbols ----

enum class IntgCode39Quiet { Rejected = 0, Accepted = 1, Short = -1 };
// The light before line's start (before) or beyond its end.
IntgCode39Quiet IntgCode39QuietTest(IntgCode39State& s, const IntgLineF& line, bool before);
// A symbol that runs out of the frame is recorded as found, so that later lines leave it alone. True when recorded.
bool IntgCode39MarkCutSymbol(IntgCode39State& s);

// ---- Validation, text and report ----

// True when the candidate is finished: reported, or dropped as a row of the stacked form.
bool IntgCode39ValidateRows(IntgCode39State& s);
// The data columns between the start and the stop as text; false when full ASCII meets a star inside the data.
bool IntgCode39AssembleText(IntgCode39State& s);
// Reads what most rows agree on when no row validated; true when reported.
bool IntgCode39ColumnVoteRead(IntgCode39State& s);

// ---- Codablock A ----

// The check value of a character; the star has none and gives 0.
int IntgCode39CheckValue(int value);
// Whether a row indicator fits symbol row `row`: the first row's gives the row count, the others their number.
bool IntgCodablockAIndicatorFits(int value, int row);

enum class IntgCodablockAOutcome {
  Finished,  // reported, or the stack runs out of the frame
  NotStack,  // read the candidate as plain Code 39
};
// Reads the stack whose star the tracker has just read at the candidate.
IntgCodablockAOutcome IntgDecodeCodablockA(IntgCode39State& s);
// The tracker stands on the row indicator of a row that may be symbol row `row`.
IntgCodablockRowRead IntgCodablockADecodeRow(IntgCode39State& s, int row);
// Steps from the stored row fromRow towards targetRow until the target is read; false when it gave up.
bool IntgCodablockASearchRow(IntgCode39State& s, int fromRow, int targetRow);
// K1 and K2 over the stored rows; false when they do not match or there are fewer than two values.
bool IntgCodablockAChecks(const IntgCodablockARows& rows);
void IntgCodablockAReport(IntgCode39State& s);
// A symbol whose first data character is 'L' may be a stack of one row: reported as such when its checks match.
bool IntgCodablockAOneRow(IntgCode39State& s);

}  // namespace kestro
