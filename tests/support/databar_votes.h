// The votes that ideal scan lines across a DataBar symbol from the independent encoder give, for tests of what the
// data characters decode to.
#pragma once

#include <vector>

#include "decoders/symbology/gs1/databar_votes.h"
#include "support/frames.h"

namespace kestro {

// Four lines along the symbol's last row, at 16 units a module.
template <typename Votes>
Votes ScanDataBar(const ZintSymbol& symbol, databar::Sightings (databar::LineSearch::*sightAt)(const Elements&, int)) {
  const std::vector<bool> modules = EncodeModules(symbol).back();
  std::vector<int> edges = {-100};
  for (size_t i = 0; i <= modules.size(); ++i) {
    if ((i < modules.size() && modules[i]) == (edges.size() % 2 == 1)) edges.push_back(16 * i);
  }
  edges.push_back(edges.back() + 100);
  Votes votes;
  for (int line = 0; line < 4; ++line) {
    databar::LineSearch search;
    for (int edge = 0; edge < std::ssize(edges); ++edge) {
      for (const auto& sighting : (search.*sightAt)(Elements(edges), edge)) votes.Add(sighting);
    }
  }
  return votes;
}

}  // namespace kestro
