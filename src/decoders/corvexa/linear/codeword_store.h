// The symbol characters of the symbol being read.
#pragma once

#include "base/static_vector.h"

namespace kestro {

struct CvxCodewordStore {
  // Push refuses what does not fit, and the reader then fails.
  StaticVector<int, 1024> values;
};

}  // namespace kestro
