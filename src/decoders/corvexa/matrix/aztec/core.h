// The core of a solid Aztec symbol: following the bull's-eye's rings outwards, and reading the mode ring around it.
#pragma once

#include <optional>

#include "decoders/corvexa/matrix/aztec/symbol.h"

namespace kestro {

inline constexpr int kCvxAztecFractionBits = 4;

struct CvxAztecCore {
  CvxAztecMode mode;
  CvxPoint centre;
  Quad corners;    // of the mode ring, clockwise from the upright symbol's top left
  CvxPoint right;  // one module
  CvxPoint down;
  int errors = 0;  // those of the bull's-eye count only while a report is on

  CvxPoint Step(aztec::Module by) const { return right * by.x + down * by.y; }
};

// ctx.probe holds the rough centre and one module along each axis. Leaves the classes with which it succeeded.
std::optional<CvxAztecCore> CvxAztecReadCore(CorvexaContext& ctx);

}  // namespace kestro
