// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/code39/code39.h"

namespace kestro {

bool CvxDecodeCode39(CorvexaContext&) { return false; }
void CvxDecodeTrioptic(CorvexaContext&, int) {}

}  // namespace kestro
