// Reading a UPC/EAN candidate. The front confirms the guard beside the first character and seeds the lattice; the
// character readers classify one character each; the reduction votes the lattice down to digits and rebuilds each
// character's widths to tell apart the values that distances alone confuse; the symbol level decides the kind,
// checks the digits and reports, after looking for an add-on beyond the symbol's end.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/session/handoff.h"
#include "decoders/integrated/linear/upc_ean/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

// ---- Finding candidates ----

void IntgScanUpcEanForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanUpcEanBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
// The fine scan's peaks: index in quarter samples, signed by polarity. True when a candidate was registered.
bool IntgTestUpcEanPattern(std::span<const IntgFinePeak> peaks, int32_t threshold, int direction,
                           IntgDecodeContext& ctx);
// Decodes the candidates collected while the collection setting is on, once more, in the order they were found.
void IntgReplayUpcEanCandidates(IntgDecodeContext& ctx);
// Decodes the current scan segment, then asks for a linked composite component: true when one was decoded.
bool IntgDecodeUpcEanCandidate(IntgDecodeContext& ctx, bool replay, bool fromPattern);
void IntgDecodeUpcEan(IntgDecodeContext& ctx, bool replay, bool fromPattern);

void IntgInstallUpcEan(IntgLinearScanWrappers& wrappers);

// ---- Guards ----

// How firmly the guard and quiet zone beyond the source's character were seen.
enum class UpcGuard { Missing = 0, Weak = 1, Confirmed = 2 };
UpcGuard IntgUpcFindOuterGuard(IntgUpcEanState& s, int levelHint, const IntgTrackCell* cell);
// Small modules: the element beside the edge nearest where a guard of guardModules should end, after the character
// or before it.
UpcGuard IntgUpcQuietElementClass(IntgScanTracker& t, int guardModules, bool beforeCharacter);
// A fine-scan candidate's first character: where it is expected to start, in a tracker's edge units, or the nearest
// of the three edges two to four before the guard's first edge that lies within 5 samples of that.
int32_t IntgUpcSnapCharacterStart(std::span<const int32_t> edges, int guard, int32_t expected);
// Below about 1.1 pixels a module.
bool IntgUpcModuleTooSmall(const IntgLineF& line, float moduleFraction);
bool IntgUpcTryOnlyHintedLevel(int levelHint, bool smallModule);

// ---- Character readers and the lattice's callbacks ----

int IntgUpcReadCharacterTd(IntgScanTracker& t);
int IntgUpcReadCharacterMatch(IntgScanTracker& t);
int IntgUpcStoreCellMeasure(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgUpcColumnAgrees(IntgScanTracker& t, int row, int col);
void IntgUpcResetHook(IntgScanTracker& t);

// ---- Reducing the lattice ----

void IntgUpcVoteColumns(IntgUpcEanState& s);
// -1 when too many columns are ambiguous, else 0; in partial mode the number of clean leading columns.
int IntgUpcLatticeAmbiguity(IntgUpcEanState& s);
bool IntgUpcChainDecode(IntgUpcEanState& s, bool fromRight);
bool IntgUpcChainDecodeBoth(IntgUpcEanState& s);
bool IntgUpcResolveAmbiguous(IntgUpcEanState& s);
int IntgUpcFoldAmbiguous(int value);
int IntgUpcIdentity(int value);
// The element-matcher reader is chosen, else the edge-distance reader.
bool IntgUpcMatcherReader();

// The kind's layout: digits, and the columns of its characters in reading order.
int IntgUpcDigitCount(UpcEanSymbolKind kind);
int IntgUpcColumnOfDigit(UpcEanSymbolKind kind, int digit);
int IntgUpcLastColumn(UpcEanSymbolKind kind);

// ---- The symbol ----

enum class UpcHalf { Complete = 0, Failed = -1, OtherLayout = -2, OtherHalf = -3 };
UpcHalf IntgUpcReadHalf(IntgUpcEanState& s);
UpcEanSymbolKind IntgUpcDecodeParity(IntgUpcEanState& s);
bool IntgUpcCheckAndFormat(IntgUpcEanState& s);
void IntgUpcClearColumns(IntgUpcEanState& s, int c0, int c1, int borderA, int borderB);
void IntgUpcAddFoundRegion(IntgUpcEanState& s, uint32_t kind);
// Reads, checks and reports the symbol whose first character the lattice tracker holds.
void IntgUpcDecodeSymbol(IntgUpcEanState& s);

// ---- Add-ons ----

// Looks for an add-on beyond the main symbol and appends its digits to the text; kind is left at None.
void IntgUpcSearchAddOn(IntgUpcEanState& s);
// The rows on which the add-on's start guard was found and its first character read, at most maxRows new ones.
int IntgUpcPlaceAddonTracker(IntgUpcEanState& s, int maxRows);
// True with the add-on's digits in the add-on text.
bool IntgUpcDecodeAddon(IntgUpcEanState& s);
// 1 when rows of the main symbol's end that were tried already may be tried again.
int IntgUpcRecollectRows(IntgUpcEanState& s);
// The lattice queue again from the rows whose first add-on column holds a read cell.
void IntgUpcResetVisitList(IntgUpcEanState& s);

}  // namespace kestro
