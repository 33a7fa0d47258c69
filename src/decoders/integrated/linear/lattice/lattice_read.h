// What the decoders that follow a symbol over the lattice from a start or stop character share: the shape of the
// tracker's line, the marking of every row's chain, and the found region of a symbol that the frame's edge cuts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgResult;

// The sampling of one character line and its margins.
struct IntgLineShape {
  float stepFraction;  // of the line, one sample
  int leadSamples;
  int sampleCount;
  int samplesPerModule;
  int profileLength;
  int rangeStart;
  int rangeCount;
  int edgesPerChar;
  int modulesPerChar;
  float tolerance;
};

// A fresh tracker on the shape, both ends searched, reading from its first edge.
void IntgConfigureLineTracker(IntgScanTracker& t, IntgDecodeContext& ctx, const IntgLineShape& shape);

// The lattice's store, owned by the decoder's work record.
struct IntgLatticeStore {
  int rows;
  int columns;
  std::span<IntgTrackCell> cells;
  std::span<IntgQueueEntry> queue;
  std::span<int32_t> columnCounts;
};
// Gives the tracker its lattice, walked with the given hooks; cells keep the edges beside their character.
void IntgAttachLattice(IntgScanTracker& t, const IntgLatticeStore& store, IntgLatticeCellHook cell,
                       IntgLatticeNeighbourFilter neighbourFilter);

// One walk of the lattice from the seed in the initial column, with no row ended yet. The first round records the
// tracker's reading of the seed; later ones reload it.
enum class IntgLatticeSeed { Record, Reload };
void IntgRunLatticeRound(IntgScanTracker& t, int initialColumn, std::span<int> rowEnds, int rowBudget,
                         IntgLatticeSeed seed);

using IntgIsEndValue = bool (*)(int value);

// Marks every row's chain, from its end cell back through the predecessor links, up to the first cell in another
// column that holds an end value, or the seed.
void IntgMarkRowChains(IntgTrackLattice& lattice, std::span<const int> rowEnds, IntgIsEndValue isEnd);

// A symbol whose rows mostly run out of the frame beyond their outermost cell is marked as a found region (kind 1).
struct IntgCutSymbolTest {
  int firstColumn;
  int lastColumn;
  int initialColumn;
  bool fromStart;  // read from the start character: the far end lies towards the last column
  IntgIsEndValue isEnd;
  float endReach;  // of an end character's line: how far the symbol reaches beyond it
};
void IntgMarkCutSymbol(IntgDecodeContext& ctx, const IntgScanTracker& t, std::span<const int32_t> columnCounts,
                       const IntgCutSymbolTest& test);

// The report of a symbol read between the initial and the far column: the far column's line places the found region,
// whose centre is the result's; corners come from the lattice rows at both end columns when exactCorners is set;
// the details are the kind, the rows' agreement and, when given, the symbol's width in modules.
struct IntgLatticeSymbol {
  int initialColumn;
  int farColumn;
  bool fromStart;
  bool exactCorners;
  int cornerTraceSteps;
  int32_t detailsKind;
  std::optional<int32_t> modules;
  bool secondRound;
};
void IntgReportLatticeSymbol(IntgDecodeContext& ctx, IntgScanTracker& t, IntgResult& result,
                             const IntgLatticeSymbol& symbol);

}  // namespace kestro
