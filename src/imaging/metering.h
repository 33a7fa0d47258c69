// How bright a region of an image is, from a sparse grid of samples.
#pragma once

#include <array>

#include "imaging/image.h"

namespace kestro {

using Histogram = std::array<int, 256>;

struct MeteringRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int xStep = 1;
  int yStep = 1;
};

// Counts four neighbouring pixels at every point of the grid that lies in the image.
Histogram RegionHistogram(ImageView image, const MeteringRegion& region);

// The level that 97 % of the samples do not exceed: the paper, not a glint on it. 0 for an empty region.
int RegionStats(ImageView image, const MeteringRegion& region);

}  // namespace kestro
