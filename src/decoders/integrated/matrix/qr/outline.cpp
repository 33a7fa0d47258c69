#include "decoders/integrated/matrix/qr/stages.h"

namespace kestro {

bool IntgQrLocateOutline(IntgQrWork&, std::array<IntgPoint, 4>&) { return false; }
bool IntgQrDecodeByLattice(IntgQrWork&, const std::array<IntgPoint, 4>&) { return false; }

}  // namespace kestro
