/*
 * Gives CvxAimPointProbe an empty body, so a call changes nothing.
 */
#include "decoders/corvexa/probe/aim_probe.h"

namespace kestro {

void CvxAimPointProbe(CorvexaContext&, CvxProbeRequest::Kind) {}

}  // namespace kestro
