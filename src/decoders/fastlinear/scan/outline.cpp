#include "decoders/fastlinear/scan/outline.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/fastlinear/scan/grid_repair.h"
#include "imaging/bars/line_stepper.h"

namespace kestro::fld {
namespace {

// One edge of a bar, picked up where a scan line crosses it.
class BarEdge {
 public:
  BarEdge(const FldImage& image, Point crossing, Point lineDirection)
      : image_(image), across_(std::abs(lineDirection.x) >= std::abs(lineDirection.y) ? Point{1, 0} : Point{0, 1}) {
    const Spot oneWay = SteepestNear(crossing);
    across_ = -across_;
    const Spot otherWay = SteepestNear(crossing);
    if (oneWay.rise > otherWay.rise) across_ = -across_;
    origin_ = oneWay.rise > otherWay.rise ? oneWay : otherWay;
  }

  // The heading need only be rough, since every step finds the edge anew. It ends where half of its contrast is gone.
  Point EndTowards(Point heading) const {
    bars::LineStepper stepper({}, heading);
    Point end = origin_.position;
    Point drift;
    while (true) {
      const Spot next = SteepestNear(origin_.position + stepper.Step() + drift);
      if (2 * next.rise <= origin_.rise || !image_.view.Contains(next.position.x, next.position.y)) return end;
      end = next.position;
      drift = end - origin_.position - stepper.Position();
    }
  }

 private:
  struct Spot {
    Point position;
    int rise = 0;  // grey levels
  };

  Spot SpotAt(Point p) const { return {p, RepairedGreyAt(image_, p + across_) - RepairedGreyAt(image_, p - across_)}; }

  Spot SteepestNear(Point p) const {
    return std::ranges::max({SpotAt(p), SpotAt(p - across_), SpotAt(p + across_)}, {}, &Spot::rise);
  }

  const FldImage& image_;
  Point across_;  // one pixel towards the edge's light side
  Spot origin_;
};

}  // namespace

Quad TraceOutline(const FldImage& image, Point start, Point end) {
  const Point reading = end - start;
  const Point up{reading.y, -reading.x};
  if (up == Point{}) return {start, end, end, start};
  const BarEdge first(image, start, reading);
  const BarEdge last(image, end, reading);
  return {first.EndTowards(up), last.EndTowards(up), last.EndTowards(-up), first.EndTowards(-up)};
}

}  // namespace kestro::fld
