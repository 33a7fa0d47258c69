/*
 * Repairs the corners of a partly read symbol's outline in place and returns a lengthened copy of
 * them as the search area.
 */
#include "decoders/corvexa/twod/completion/outline.h"

#include <cmath>

#include "decoders/corvexa/geometry/quad.h"

namespace kestro {

void CvxOutlineSquare(Quad& corners) {
  const auto [topLeft, topRight, bottomRight, bottomLeft] = corners;
  const auto distance = [](CvxPoint a, CvxPoint b) { return static_cast<int>(std::sqrt(CvxDistSq(a, b))); };
  const int falling = distance(topLeft, bottomRight);
  const int rising = distance(topRight, bottomLeft);
  // Diagonals of 100 and 130 differ by 30, more than 230 / 8 = 28, so a corner is replaced.
  if (CvxAbs(falling - rising) <= (falling + rising) / 8) return;
  const bool leftIsShort = CvxDistL1(topLeft, bottomLeft) < CvxDistL1(topRight, bottomRight);
  // The lost corner lies on the shorter diagonal, at the end with the shorter side.
  const int lost = falling < rising ? (leftIsShort ? 0 : 2) : (leftIsShort ? 3 : 1);
  corners[lost] = corners[(lost + 1) % 4] + corners[(lost + 3) % 4] - corners[(lost + 2) % 4];
}

Quad CvxOutlineWithMargins(CvxOutline& outline, int modules) {
  outline.corners = outline.InPixels();
  outline.scale = 0;
  CvxOutlineSquare(outline.corners);
  Quad quad = outline.corners;
  CvxQuadGrow(quad, modules, outline.modules, modules);
  return quad;
}

}  // namespace kestro
