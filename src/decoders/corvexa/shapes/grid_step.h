// Keeping ctx.probe.point on the centres of the modules while it moves over a symbol.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// Moves the point along `module` by 4/damping of the way to the middle of the run of pixelClass that covers it. A
// point of another class stays. Answers the class at the point.
int CvxCentreRunAlong(CorvexaContext& ctx, int pixelClass, CvxPoint module, int damping);

// Advances by ctx.probe.v, centres along v and u on a module of the expected class, and answers the class found.
int CvxGridStep(CorvexaContext& ctx, int expectedClass);

}  // namespace kestro
