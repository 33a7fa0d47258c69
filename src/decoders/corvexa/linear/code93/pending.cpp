// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/code93/code93.h"

namespace kestro {

bool CvxDecodeCode93(CorvexaContext&) { return false; }

}  // namespace kestro
