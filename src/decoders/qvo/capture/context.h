// The capture folder's own state in the engine: the scratch of the region preparation, kept between frames so that
// a frame of the same size allocates nothing, and the capture rules' per-image references.
#pragma once

#include <cstdint>
#include <vector>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/imaging/edges.h"

namespace kestro::qvo {

struct QvoCaptureContext {
  ImgGradientField gradient;           // the edge map's cells
  std::vector<uint16_t> smoothedRows;  // the binarisation's horizontally smoothed image
};

// The engine's capture context, made on first use.
QvoCaptureContext& QvoCaptureState(QvoEngine& engine);

}  // namespace kestro::qvo
