/*
 * Collects one activity value per direction around a probe point and lets DirectionOfActivity turn
 * the set into a vector. The two diagonals come from the probe point, which already carries them,
 * and the rest are measured in the image. Repaired grey values are used just for those directions
 * that need them.
 */
#include "decoders/fastlinear/scan/orientation.h"

#include "decoders/fastlinear/scan/grid_repair.h"

namespace kestro::fld {
namespace {

using namespace bars;

int ActivityAt(const FldImage& image, const ProbePoint& point, int direction) {
  if (direction == kRisingDiagonal) return point.risingActivity;
  if (direction == kFallingDiagonal) return point.fallingActivity;
  const bool neverRepaired = direction == 0 || direction == kRisingDiagonal - 1 || direction == kFallingDiagonal + 1;
  if (!image.gridPixelRepair || neverRepaired) return MeasurePlain(image.view, point.position, direction).activity;
  const auto repaired = [&](Point p) { return RepairedGreyAt(image, p); };
  return MeasureAlong(direction, point.position, repaired).activity;
}

}  // namespace

std::optional<Point> DirectionAcrossBars(const FldImage& image, const ProbePoint& point) {
  // Leaving here saves the measurements of all the other directions.
  if (point.IsQuiet()) return std::nullopt;
  // The loop has to fill every entry before the set is evaluated.
  Activities activity;
  for (int direction = 0; direction < kDirections; ++direction)
    activity[direction] = ActivityAt(image, point, direction);
  return DirectionOfActivity(activity);
}

}  // namespace kestro::fld
