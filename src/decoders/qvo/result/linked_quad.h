// Locates the 2D component of a composite symbol beside the held linear part.
#pragma once

#include <cstdint>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;

// A, B: the held part's outline points in working-image coordinates. On success the quadrilateral A, B, CA, CB (full
// image) is written into the result's corners and into the linked-region record.
bool QvoLocateLinkedQuad(QvoEngine& engine, const uint8_t* pixels, QvoPoint a, QvoPoint b, QvoSymbolResult& result);

}  // namespace kestro::qvo
