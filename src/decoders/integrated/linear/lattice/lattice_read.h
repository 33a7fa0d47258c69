// What the decoders that follow a symbol over the lattice from a start or stop character share: the shape of the
// tracker's line, the marking of every row's chain, and the found region of a symbol that the frame's edge cuts.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

struct IntgDecodeContext;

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

}  // namespace kestro
