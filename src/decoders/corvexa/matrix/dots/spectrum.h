// Finding the two axes of a dot lattice in the spectrum of a small tile.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"
#include "imaging/image.h"

namespace kestro {

// From one node to the next, in quarter pixels; b lies about a quarter turn clockwise of a.
struct CvxLatticeAxes {
  CvxPoint a;
  CvxPoint b;
};

// The tile takes every step-th pixel around the centre.
std::optional<CvxLatticeAxes> CvxFindLatticeAxes(const ImageView& view, CvxPoint centre, int step);

}  // namespace kestro
