// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/matrix/datamatrix/datamatrix.h"

namespace kestro {

void CvxTryDataMatrix(CorvexaContext&, const CvxSide&, const CvxSide&) {}

}  // namespace kestro
