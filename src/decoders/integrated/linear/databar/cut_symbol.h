// A DataBar symbol that the frame's edge cuts cannot be read, but it should not be tried again on every later scan
// line: when most rows run out of the image beyond their outermost read part, the parts seen become a found region.
#pragma once

#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

struct IntgDecodeContext;

struct IntgDataBarCutTest {
  int firstColumn;  // the symbol's columns in the lattice
  int lastColumn;
  int outerFirst;  // the outermost part on each side: a row that shows it is not cut on that side
  int outerLast;
  float margin;  // the found region's growth
  // How far the symbol reaches beyond a read cell of column col, towards col + outward, in lengths of its line.
  float (*reach)(const void* state, int col, int outward);
};

// Runs only when settings word 71 is 0 and the lattice was read in more than a few cells.
void IntgDataBarMarkCutSymbol(IntgDecodeContext& ctx, const IntgScanTracker& t, const IntgDataBarCutTest& test,
                              const void* state);

// Whether the symbol runs off the image on side 0 (towards firstColumn) or side 1.
bool IntgDataBarOuterOffImage(const IntgDecodeContext& ctx, const IntgScanTracker& t, const IntgDataBarCutTest& test,
                              const void* state, int side);

}  // namespace kestro
