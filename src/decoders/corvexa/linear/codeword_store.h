// The symbol characters of the symbol being read.
#pragma once

#include "base/static_vector.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {

struct CvxCodewordStore {
  // Push refuses what does not fit, and the reader then fails.
  StaticVector<int, 1024> values;
  code128::CodeSet code128SetAtEnd = code128::CodeSet::A;  // in force after the last data character
};

}  // namespace kestro
