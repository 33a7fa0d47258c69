// MaxiCode, found by a circle of its bull's eye.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// The centre is in pixels. A read is committed.
void CvxDecodeMaxiCode(CorvexaContext& ctx, CvxPoint centre);

}  // namespace kestro
