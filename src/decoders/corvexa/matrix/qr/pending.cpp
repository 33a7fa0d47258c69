// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/matrix/qr/qr.h"

namespace kestro {

void CvxTryQrCode(CorvexaContext&) {}
int CvxQrAlignmentMismatches(const CorvexaContext&, CvxPoint, CvxPoint, CvxPoint) { return 1; }

}  // namespace kestro
