// The aim-point probe: a quick read along one line through the busiest place near the aim point.
#pragma once

#include "decoders/corvexa/corvexa.h"
#include "imaging/bars/edge_finder.h"
#include "imaging/bars/orientation.h"

namespace kestro {

struct CvxAimProbeState {
  bars::OrientationProbe survey{{1, 0}};
  bars::EdgeFinder edgeFinder;
  CvxProbeMeasures measures;
};

// On the secondary head, with its image and aim point set.
void CvxAimProbe(CorvexaContext& ctx, CvxProbeRequest::Kind kind);

}  // namespace kestro
