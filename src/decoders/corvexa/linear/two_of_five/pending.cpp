// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/two_of_five/two_of_five.h"

namespace kestro {

bool CvxDecodeI25(CorvexaContext&) { return false; }
bool CvxDecodeIata25(CorvexaContext&) { return false; }
bool CvxDecodeIndustrial25(CorvexaContext&) { return false; }
bool CvxDecodeMatrix25(CorvexaContext&) { return false; }

}  // namespace kestro
