// Some sensors give up one pixel in every block of 4 x 4. These functions stand in for it.
#pragma once

#include "decoders/fastlinear/fast_linear.h"
#include "imaging/image.h"

namespace kestro::fld {

constexpr bool IsGridPixel(Point p) { return (p.x & 3) == 2 && (p.y & 3) == 2; }

// A point nearby from which neither a vertical nor a diagonal line meets a grid pixel.
constexpr Point SnapBetweenGridPixels(Point p) { return {p.x & ~3, (p.y & ~3) | 2}; }

inline int GreyAt(const ImageView& image, Point p) { return image.AtClamped(p.x, p.y); }

// The mean of the vertical or the horizontal neighbours, whichever way the picture changes less.
int InterpolateGridPixel(const ImageView& image, Point p);

inline int RepairedGreyAt(const FldImage& image, Point p) {
  return image.gridPixelRepair && IsGridPixel(p) ? InterpolateGridPixel(image.view, p) : GreyAt(image.view, p);
}

// The offset to a neighbour that lies along the bars which a scan line in this direction crosses.
Point NeighbourAlongBars(Point direction);

}  // namespace kestro::fld
