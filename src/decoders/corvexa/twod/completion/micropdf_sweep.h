// Sweeps lines over a MicroPDF417 symbol or a CC-A/CC-B component of which one line has seen a piece.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// Starts on the quad, and moves to better outlines as the rows reveal them. Commits what it reads.
void CvxSweepMicroPdf(CorvexaContext& ctx, const Quad& quad);

}  // namespace kestro
