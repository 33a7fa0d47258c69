// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/upc/upc.h"

namespace kestro {

void CvxUpcHalves(CorvexaContext&, int) {}
bool CvxDecodeUpcA(CorvexaContext&) { return false; }
bool CvxDecodeUpcE(CorvexaContext&) { return false; }
bool CvxDecodeEan8(CorvexaContext&) { return false; }

}  // namespace kestro
