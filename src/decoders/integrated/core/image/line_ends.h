// Moving the ends of a float line onto the contrast edge found along it.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

enum IntgLineEnd : unsigned { kIntgLineStart = 1, kIntgLineEnd = 2 };

// For each end asked for in ends: up to 25 bilinear samples along scale x (end - start), centred on that end; when the
// largest difference of samples two apart reaches minPeak, the end moves to its parabola peak. Answers the ends moved.
unsigned IntgRefineLineEnds(const ImageDescriptor& image, IntgLineF& line, unsigned ends, int32_t minPeak, int n,
                            float scale);

// The float bicubic line sampler behind a callback slot whose first argument it does not need.
void IntgSampleLineBicubicFCb(const void* unused, const ImageDescriptor& image, IntgPointF start, IntgPointF step,
                              std::span<int32_t> out);

}  // namespace kestro
