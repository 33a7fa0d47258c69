// The MaxiCode frame: positions measured from the bull's-eye's centre along its ellipse's axes, in units of the two
// scales, and the lattice cells placed in it.
#pragma once

#include <cmath>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/matrix/maxicode/context.h"

namespace kestro {

// One module pitch in scale units: a x kIntgMcPitch pixels along the major axis.
inline constexpr float kIntgMcPitch = 0.87931037f / 3.875f;
inline constexpr float kIntgMcRowHeight = 0.866025f;  // of a hexagon row, in pitches
inline constexpr int32_t kIntgMcLongestHalf = 200;    // pixels either side of the centre that a measurement reads
inline constexpr int kMcCentreRow = 9;
inline constexpr int kMcCentreColumn = 8;

// Frame point (u, v) in the image.
inline IntgPointF IntgMcFrameToImage(const IntgMaxiCodeGeometry& g, float u, float v) {
  const float c = std::cos(g.majorAngle), s = std::sin(g.majorAngle);
  return {g.centre.x + g.a * u * c - g.b * v * s, g.centre.y + g.a * u * s + g.b * v * c};
}

// Lattice cell (row, column) in the image, the symbol's own axes turned by the rotation.
inline IntgPointF IntgMcCellToImage(const IntgMaxiCodeGeometry& g, int row, int column, bool mirrored) {
  const float dc = 2 * kIntgMcPitch * static_cast<float>(column - kMcCentreColumn);
  const float dr =
      2 * kIntgMcPitch * kIntgMcRowHeight * static_cast<float>(mirrored ? kMcCentreRow - row : row - kMcCentreRow);
  const float c = std::cos(g.rotation), s = std::sin(g.rotation);
  return IntgMcFrameToImage(g, dc * c + dr * s, -dc * s + dr * c);
}

}  // namespace kestro
