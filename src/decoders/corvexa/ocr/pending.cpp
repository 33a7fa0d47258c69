// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/ocr/ocr.h"

namespace kestro {

void CvxReadOcr(CorvexaContext&) {}

}  // namespace kestro
