// These readers are not built yet: they find nothing.
#include "decoders/corvexa/stacked/micropdf/micropdf.h"

namespace kestro {

void CvxMicroPdfRowsClear(CorvexaContext&) {}
void CvxMicroPdfRowAt(CorvexaContext&, int) {}
bool CvxMicroPdfAssemble(CorvexaContext&) { return false; }
bool CvxDecodeCompositeAB(CorvexaContext&) { return false; }

}  // namespace kestro
