// An integer Fourier transform, for finding the lattice of a dot symbol.
#pragma once

#include <span>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

// The forward transform of `count` values lying `stride` apart, with x as the real and y as the imaginary component.
// count is a power of two up to 256. Nothing is scaled, so magnitudes grow by up to that factor.
void CvxFftInPlace(std::span<CvxPoint> data, int count, int stride);

}  // namespace kestro
