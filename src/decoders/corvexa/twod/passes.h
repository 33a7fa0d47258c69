// The two-dimensional search of one image: where outlines are traced, and in which order.
#pragma once

namespace kestro {

struct CorvexaContext;

// Outwards from the aim point: a line across the bars there, then rounds of rays, promising blocks and the QR sweep.
void CvxMatrixPass(CorvexaContext& ctx);

// The whole image by blocks, the highest contrast first.
void CvxBlockPass(CorvexaContext& ctx);

// Whether the host allows new search work; it may forbid that and still let running readers finish.
bool CvxMayContinue2D(CorvexaContext& ctx);

}  // namespace kestro
