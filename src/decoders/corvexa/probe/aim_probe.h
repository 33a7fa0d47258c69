// The aim-point probe: a quick read along one line through the busiest place near the aim point.
#pragma once

#include "decoders/corvexa/corvexa.h"

namespace kestro {

// On the secondary head, with its image and aim point set.
void CvxAimPointProbe(CorvexaContext& ctx, CvxProbeRequest::Kind kind);

}  // namespace kestro
