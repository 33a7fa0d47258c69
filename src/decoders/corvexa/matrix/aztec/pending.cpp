// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/matrix/aztec/aztec.h"

namespace kestro {

void CvxDecodeAztec(CorvexaContext&) {}

}  // namespace kestro
