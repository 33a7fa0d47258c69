// Reading a PDF417 symbol as an area, once a line has crossed its start or stop pattern.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

struct CvxPdf417Outline {
  Quad corners;    // whole pixels, clockwise from the start pattern's first row, with room for the quiet zones
  int height = 0;  // of the taller pattern, in probe steps
};

// From the patterns on the current line. A side without a pattern lies on the border of the image.
std::optional<CvxPdf417Outline> CvxPdf417FitOutline(CorvexaContext& ctx);

// Begins with so many lines across the quad, and commits what it reads.
void CvxPdf417ReadArea(CorvexaContext& ctx, Quad quad, int lines);

}  // namespace kestro
