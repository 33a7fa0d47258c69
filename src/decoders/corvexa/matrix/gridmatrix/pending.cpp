// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/matrix/gridmatrix/gridmatrix.h"

namespace kestro {

void CvxDecodeGridMatrix(CorvexaContext&, const CvxSides&) {}

}  // namespace kestro
