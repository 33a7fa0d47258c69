// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/rare/rare.h"

namespace kestro {

bool CvxDecodeCode11(CorvexaContext&) { return false; }
bool CvxDecodeMsi(CorvexaContext&) { return false; }
bool CvxDecodePlessey(CorvexaContext&) { return false; }
bool CvxDecodeTelepen(CorvexaContext&) { return false; }

}  // namespace kestro
