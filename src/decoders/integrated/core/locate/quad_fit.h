// A quadrilateral fitted to a ring of edge points measured round a square part of a symbol (a finder, an outline), and
// its score: the contrast across its four sides. The QR Code finder and the outline of matrix symbols share it.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

// Corners going round the quadrilateral, 20.12.
using IntgRingQuad = std::array<IntgPoint, 4>;

struct IntgRingQuadFit {
  IntgRingQuad corners;
  int score = 0;
};

// How the ring is read. The points go round the shape, pointsPerSide of them for each quarter turn; a side is drawn
// through two points pointsPerSide - 2 apart, so each rotation of the ring gives one candidate quadrilateral.
struct IntgRingShape {
  int pointsPerSide = 4;
  int samplesPerSide = 7;  // lines beside each side are sampled in this many steps
  bool inverted = false;   // the shape is lighter than its ground
};

// The contrast across the sides of a quadrilateral whose corners go counter-clockwise on the screen: the samples half
// a step outside each side less those half a step inside it, over at most seven steps; negated when inverted. A dark
// shape on a light ground scores high.
int IntgScoreQuadSides(const ImageDescriptor& image, const IntgRingQuad& corners, const IntgRingShape& shape);

// The best of the ring's rotations (the first of equal scores). Nothing when two sides of a rotation are parallel or
// a corner falls outside the fixed-point range, or when the ring is too short for its sides.
std::optional<IntgRingQuadFit> IntgFitRingQuad(const ImageDescriptor& image, std::span<const IntgPointF> ring,
                                               const IntgRingShape& shape);

}  // namespace kestro
