// Codabar: the scan wrappers find a start or stop letter beside its quiet zone, the tracker reads it and follows the
// symbol over parallel rows, and the lattice's columns, decided by vote, give the text with its start and stop letters.
#pragma once

#include <cstdint>

#include "decoders/integrated/linear/codabar/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

void IntgScanCodabarForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanCodabarBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

// Decodes the candidate of the current scan segment, found from the given end.
void IntgDecodeCodabar(IntgDecodeContext& ctx, IntgCodabarEnd end);

// The tracker's callbacks.
int IntgCodabarReadCharacter(IntgScanTracker& t);
int IntgCodabarCellKey(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgCodabarTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);

// How much light lies beside the tracker's character: on the side it is read from (fromStartSide) or beyond it.
enum class IntgCodabarQuiet { Rejected = 0, Accepted = 1, Short = -1 };
IntgCodabarQuiet IntgCodabarQuietZone(IntgCodabarState& s, bool fromStartSide);

// True: the symbol was reported.
bool IntgCodabarAssemble(IntgCodabarState& s);
// Marks a symbol cut by the frame's edge as a found region, so that it is not tried again.
void IntgCodabarMarkCutSymbol(IntgCodabarState& s);

void IntgInstallCodabar(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
