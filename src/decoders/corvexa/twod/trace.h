// Tracing one outline of the bit image and reducing it to straight sides; side.h says how these lie.
#pragma once

#include <optional>

#include "decoders/corvexa/shapes/contour.h"
#include "decoders/corvexa/shapes/side.h"

namespace kestro {

struct CvxTracedOutline {
  enum class Shape {
    Open,  // it reached the border or turned both ways, and only its convex stretch around the seed was traced
    Blot,  // closed and convex, with the ink inside
    Hole,
  };

  Shape shape = Shape::Open;
  int steps = 0;  // quarter pixels for a small closed outline, which is traced again more finely
  Rect box;
  bool measured = false;  // it is neither too short nor too long to have sides
  CvxSides sides;
  std::optional<CvxPoint> circleCentre;  // of a closed outline that has no side and runs in all directions

  bool Closed() const { return shape != Shape::Open; }
};

// Nothing when there is no boundary at the seed or a side has no length. The context must have no fraction bits.
std::optional<CvxTracedOutline> CvxTraceOutline(CorvexaContext& ctx, CvxCrossing seed, bool markVisited);

// The box around a blot of any shape whose outline has fewer than maxSteps steps.
std::optional<Rect> CvxTraceBlot(CorvexaContext& ctx, CvxCrossing seed, int maxSteps);

}  // namespace kestro
