// Symbols printed as separate dots, found by one of the dots.
#pragma once

namespace kestro {

struct CorvexaContext;

// ctx.probe.point is the centre of the dot in pixels and the dot has class 1; `step` is the spacing in pixels at
// which to sample around it. The caller restores ctx.frame. A read is committed.
void CvxReadDotLattice(CorvexaContext& ctx, int step);

}  // namespace kestro
