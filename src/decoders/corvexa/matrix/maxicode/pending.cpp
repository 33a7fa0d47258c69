// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/matrix/maxicode/maxicode.h"

namespace kestro {

void CvxDecodeMaxiCode(CorvexaContext&, CvxPoint) {}

}  // namespace kestro
