// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/matrix/dots/dot_lattice.h"

namespace kestro {

void CvxReadDotLattice(CorvexaContext&, int) {}

}  // namespace kestro
