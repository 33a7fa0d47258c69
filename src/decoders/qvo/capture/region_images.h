// The image forms a prepared region is read in: the working image enlarged by 2 or by 3/2, the edge-segment list of
// the straight-edge searches, and the packed half-pixel binary image. Declared in services.h; this header adds the
// modes of the edge map.
#pragma once

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// The edge map's resolutions.
inline constexpr int kQvoEdgeMapHalf = 2;     // gradient cells of 2 x 2 pixels
inline constexpr int kQvoEdgeMapQuarter = 4;  // gradient cells of 4 x 4 pixels

}  // namespace kestro::qvo
