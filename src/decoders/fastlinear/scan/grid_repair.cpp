/*
 * Fills in a missing grid pixel from its eight neighbours, and tells a scan line which way its
 * bars run. A direction becomes an angle code, the code is rounded to an octant, and the octant
 * gives the offset.
 */
#include "decoders/fastlinear/scan/grid_repair.h"

#include <cstdlib>

namespace kestro::fld {
namespace {

// In 1/32 of a turn, clockwise from straight up.
int AngleCode(Point d) {
  // Both formulas divide by the longer component, so a zero vector has to leave first. For {10,
  // -10} the first gives -365 / -10 = 36, which wraps to 4, an eighth of a turn.
  if (d == Point{}) return 0;
  const int code = std::abs(d.x) <= std::abs(d.y) ? ((d.y > 0 ? 16 : 32) * d.y - 4 * d.x + d.y / 2) / d.y
                                                  : ((d.x > 0 ? 8 : 24) * d.x + 4 * d.y + d.x / 2) / d.x;
  return code % 32;
}

}  // namespace

int InterpolateGridPixel(const ImageView& image, Point p) {
  const auto at = [&](int dx, int dy) { return GreyAt(image, p + Point{dx, dy}); };
  const int left = at(-1, 0), right = at(1, 0), up = at(0, -1), down = at(0, 1);
  const int upLeft = at(-1, -1), upRight = at(1, -1), downLeft = at(-1, 1), downRight = at(1, 1);
  // Each product pairs the same step on opposite sides of the pixel, so a change counts when both
  // sides agree on it. Beside an upright edge with 20 in the left column and 200 elsewhere, the
  // vertical sum is 0 and the horizontal one 32400, which picks up and down.
  const int verticalChange = (right - downRight) * (left - downLeft) + (upRight - right) * (upLeft - left);
  const int horizontalChange = (down - downRight) * (up - upRight) + (downLeft - down) * (upLeft - up);
  return verticalChange < horizontalChange ? (up + down + 1) / 2 : (left + right + 1) / 2;
}

Point NeighbourAlongBars(Point direction) {
  enum Octant { kUpRight = 1, kRight = 2, kDownRight = 3 };
  // Adding 2 before the division rounds to the nearest octant: codes 2 to 5 give 1, 6 to 9 give 2
  // and 10 to 13 give 3.
  switch ((AngleCode(direction) + 2) / 4) {
    case kUpRight:
      return {1, 1};
    case kRight:
      return {0, 1};
    case kDownRight:
      return {1, -1};
    default:
      return {1, 0};
  }
}

}  // namespace kestro::fld
