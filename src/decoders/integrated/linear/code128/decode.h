// Reading a Code 128 candidate: the driver follows the symbol through the lattice in up to two passes, the readers
// turn a tracked character into its value, validation accepts rows by their check character and lets the columns
// vote, and assembly turns the decided values into text.
#pragma once

#include <cstdint>

#include "decoders/integrated/linear/code128/state.h"

namespace kestro {

struct IntgDecodeContext;

void IntgDecodeCode128(IntgDecodeContext& ctx, IntgCode128Mode mode, bool fromSubEngine);

// ---- Character readers and the lattice's callbacks ----

// The value 0..106 of the character under the tracker, or -1. From its five bar-space pairs in whole modules.
int IntgCode128CharFromPairs(IntgScanTracker& t);
// The same by matching its six element widths against every pattern.
int IntgCode128CharByMatcher(IntgScanTracker& t);
// Cells nearer the start of the reading are visited first; a cell holding the end pattern ends its row.
int IntgCode128CellHook(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
// Non-zero forbids moving on past the end pattern of the reading's direction.
int IntgCode128IsTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);
void IntgCode128ResetLattice(IntgCode128State& s);

// ---- Quiet zones and cut symbols ----

enum class IntgCode128Quiet { Accepted = 0, ShortAccepted = 1, Rejected = -1 };
void IntgCode128ConfigureSamplers(IntgCode128State& s, IntgDecodeContext& ctx);
// Of the tracker's current line: the light before a start, after a stop.
IntgCode128Quiet IntgCode128QuietBefore(IntgCode128State& s);
IntgCode128Quiet IntgCode128QuietAfter(IntgCode128State& s);
// A symbol that runs out of the frame is recorded as found, so that later lines leave it alone. True when recorded.
bool IntgCode128MarkCutSymbol(IntgCode128State& s);

// ---- Validation, text and report ----

// True when the candidate is finished: reported, or dropped as a stacked row.
bool IntgCode128ValidateRows(IntgCode128State& s);
// The decided columns from the start column on, as text; false at a value that is invalid in its code set (the
// text up to it is kept).
bool IntgCode128AssembleText(IntgCode128State& s);
// Reads what most rows agree on when no row validated; true when reported.
bool IntgCode128ColumnVoteRead(IntgCode128State& s);

// ---- Codablock F ----

// The number that a row indicator stands for after its row's code set selector, 0..85; -1 when it stands for none.
int IntgCodablockRowIndicator(int selector, int value);
// Whether an indicator number fits symbol row `row`: the first row's gives the row count, the others their number.
bool IntgCodablockIndicatorFits(int number, int row);

enum class IntgCodablockOutcome {
  Finished,  // reported, or the stack runs out of the frame
  NotStack,  // read the candidate as plain Code 128
};
// Reads the stack whose first row's start A the tracker has just read.
IntgCodablockOutcome IntgDecodeCodablockF(IntgCode128State& s);

// The tracker stands on the row indicator of a row that may be symbol row `row`.
IntgCodablockRowRead IntgCodablockDecodeRow(IntgCode128State& s, int row);
// Steps from the stored row fromRow towards targetRow until the target is read; false when it gave up.
bool IntgCodablockSearchRow(IntgCode128State& s, int fromRow, int targetRow);

}  // namespace kestro
