#include "decoders/integrated/matrix/qr/stages.h"

namespace kestro {

std::optional<bool> IntgQrDecodeByAlignment(IntgQrWork&) { return std::nullopt; }

}  // namespace kestro
