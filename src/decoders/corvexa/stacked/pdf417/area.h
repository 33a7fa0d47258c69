// Reading a PDF417 symbol as an area, once a line has crossed its start or stop pattern.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// How far the edges of each pattern could be followed; nothing for a side that was not fitted.
struct CvxPdf417Sides {
  std::optional<int> start;
  std::optional<int> stop;
};

// Begins a new area, forgetting the pattern extremes of the last: fits the quad, in half pixels, to the patterns on the
// current line.
CvxPdf417Sides CvxPdf417FitOutline(CorvexaContext& ctx, Quad& quad);

// The quad is in whole pixels. Commits what it reads.
void CvxPdf417ReadArea(CorvexaContext& ctx, Quad& quad, CvxPdf417Sides sides, int lines);

}  // namespace kestro
