// What the PDF417 reader keeps in the context.
#pragma once

#include "decoders/corvexa/stacked/pdf417/matrix.h"

namespace kestro::cvx_pdf417 {

// The start or the stop pattern on the current line. Entries are those of the edge list, and 0 is none.
struct LinePattern {
  int mark = 0;            // the inner edge, while the row that follows it is still to be read
  int width = 0;           // of its 17 modules, beside the mark
  int forwardsEdge = 0;    // the outer edge, in a symbol that runs with the line
  int backwardsEdge = 0;   // in one that runs against it
  std::optional<int> row;  // by the indicator beside it
};

struct LinePatterns {
  LinePattern start;
  LinePattern stop;

  LinePattern& On(Side side) { return side == Side::Left ? start : stop; }
};

struct State {
  LinePatterns line;
  Matrix matrix;
};

}  // namespace kestro::cvx_pdf417
