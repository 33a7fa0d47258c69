// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/codabar/codabar.h"

namespace kestro {

bool CvxDecodeCodabar(CorvexaContext&) { return false; }

}  // namespace kestro
