// The outline of a Data Matrix symbol and the size of its modules, from the two solid sides of its finder.
#pragma once

#include <optional>

#include "decoders/corvexa/shapes/side.h"

namespace kestro {

struct CorvexaContext;

// The corners, with the solid sides on the left and at the bottom. They index a Quad.
enum CvxDmCorner { kDmTopLeft, kDmTopRight, kDmBottomRight, kDmBottomLeft };

// Postage marks of this size are printed by two heads, so the upper half may be shifted against the lower.
inline constexpr int kDmSplitSize = 40;

struct CvxDmFrame {
  Quad corners;
  CvxPoint right;  // one module
  CvxPoint up;
  CvxPoint upperHalfShift;
};

// From a rough outline in whole pixels, with the symbol's foreground as class 1. Sets ctx.frame.fractionBits to those
// of the answer.
std::optional<CvxDmFrame> CvxDmFitFrame(CorvexaContext& ctx, const Quad& rough);

}  // namespace kestro
