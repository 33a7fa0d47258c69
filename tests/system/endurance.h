// How long the tests of faults and load go on: briefly, or in full when KESTRO_ENDURANCE is set.
#pragma once

#include <cstdlib>

namespace kestro {

inline int Rounds(int brief, int full) { return std::getenv("KESTRO_ENDURANCE") != nullptr ? full : brief; }

}  // namespace kestro
