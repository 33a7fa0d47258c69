/*
 * Walks straight lines through the image and stores one grey value per step. SampleThroughCentre
 * goes outwards from a point in both directions until a quiet zone, the border or a full buffer
 * stops it, while SampleLine first clips a given line to the interior and then samples all of it.
 * Both read pixels through a Sampler, which is set up for the direction of the line.
 */
#include "decoders/fastlinear/scan/scan_line.h"

#include <algorithm>
#include <utility>

#include "decoders/fastlinear/scan/grid_repair.h"
#include "imaging/bars/line_stepper.h"
#include "imaging/bars/quiet_zone_watch.h"

namespace kestro::fld {
namespace {

class Sampler {
 public:
  Sampler(const FldImage& image, Point direction)
      : view_(image.view), repairs_(image.gridPixelRepair), neighbour_(NeighbourAlongBars(direction)) {}

  uint8_t At(Point p) const {
    // The two neighbours lie along the bar, so their mean does not blur the edges that the line
    // crosses. Grid pixels are 4 apart, so neither neighbour is one itself.
    if (repairs_ && IsGridPixel(p)) return (GreyAt(view_, p - neighbour_) + GreyAt(view_, p + neighbour_)) / 2;
    return GreyAt(view_, p);
  }

 private:
  ImageView view_;
  bool repairs_;
  Point neighbour_;
};

// Appends the samples beyond the centre and returns the position of the last.
Point WalkOutwards(const Sampler& sampler, Point centre, Point limit, Samples& samples) {
  bars::LineStepper stepper(centre, limit);
  bars::QuietZoneWatch watch(sampler.At(centre));
  // The tests come before the step, so the stepper rests on the last sample that was stored.
  for (int step = 0; step < stepper.Steps() && !watch.InQuietZone() && !samples.Full(); ++step) {
    samples.Push(sampler.At(stepper.Step()));
    watch.Follow(samples.back());
  }
  return stepper.Position();
}

// Where the line through a point meets a column or a row; it must not be parallel to it.
Point AtColumn(Point through, Point direction, int x) {
  // Multiplying before dividing keeps the fraction of the slope.
  return {x, through.y + (x - through.x) * direction.y / direction.x};
}

Point AtRow(Point through, Point direction, int y) {
  return {through.x + (y - through.y) * direction.x / direction.y, y};
}

// The outermost pixels are left out, so that every sample has its neighbours.
Rect Interior(const ImageView& image) { return {1, 1, image.width - 2, image.height - 2}; }

Point BorderAhead(const ImageView& image, Point from, Point direction) {
  const Rect interior = Interior(image);
  // The side border is tried first. In a 640 x 480 image, {320, 240} heading {10, 10} meets column
  // 638 at y = 558, which is outside, so row 478 gives {558, 478}.
  if (direction.x != 0) {
    const Point side = AtColumn(from, direction, direction.x > 0 ? interior.right : interior.left);
    // A level line must return here, because AtRow divides by direction.y. A zero direction is not
    // allowed.
    if (image.Contains(side.x, side.y) || direction.y == 0) return side;
  }
  return AtRow(from, direction, direction.y > 0 ? interior.bottom : interior.top);
}

// Moves one end of a line along it into the bounds.
std::optional<Point> ClipEnd(const Rect& bounds, Point end, Point otherEnd) {
  const Point direction = otherEnd - end;
  Point clipped = end;
  if (const int x = std::clamp(end.x, bounds.left, bounds.right); x != end.x) {
    // Equal clamped columns mean that the line does not cross the bounds in x. Getting past this
    // also proves that direction.x is not 0, as AtColumn requires. The rows below work the same
    // way.
    if (x == std::clamp(otherEnd.x, bounds.left, bounds.right)) return std::nullopt;
    clipped = AtColumn(end, direction, x);
  }
  if (const int y = std::clamp(clipped.y, bounds.top, bounds.bottom); y != clipped.y) {
    if (y == std::clamp(otherEnd.y, bounds.top, bounds.bottom)) return std::nullopt;
    // Starting from the original end keeps the rounding of the first cut out of the second.
    clipped = AtRow(end, direction, y);
  }
  // A line that passes a corner can still be outside after both cuts.
  return bounds.Contains(clipped) ? std::optional(clipped) : std::nullopt;
}

}  // namespace

ScanLine SampleThroughCentre(const FldImage& image, Point centre, Point direction, Samples& samples) {
  // Makes the samples run from left to right, and gives NeighbourAlongBars a direction in the half
  // that it tells apart.
  if (direction.x < 0) direction = -direction;
  const Sampler sampler(image, direction);
  samples.Clear();
  const Point start = WalkOutwards(sampler, centre, BorderAhead(image.view, centre, -direction), samples);
  // The first walk stored its samples from the centre outwards, so they are turned round before
  // the centre and the second walk are appended.
  std::ranges::reverse(samples);
  samples.Push(sampler.At(centre));
  const Point end = WalkOutwards(sampler, centre, BorderAhead(image.view, centre, direction), samples);
  return {start, end};
}

std::optional<ScanLine> SampleLine(const FldImage& image, const ScanLine& line, Samples& samples) {
  const auto start = ClipEnd(Interior(image.view), line.start, line.end);
  const auto end = ClipEnd(Interior(image.view), line.end, line.start);
  // The caller's samples are left as they were when the line misses.
  if (!start || !end) return std::nullopt;

  const Sampler sampler(image, *end - *start);
  bars::LineStepper stepper(*start, *end);
  samples.Clear();
  // The stepper yields the points after the start, so the start is stored separately and there are
  // Steps() + 1 samples.
  samples.Push(sampler.At(*start));
  for (int step = 0; step < stepper.Steps(); ++step) samples.Push(sampler.At(stepper.Step()));
  return ScanLine{*start, *end};
}

}  // namespace kestro::fld
