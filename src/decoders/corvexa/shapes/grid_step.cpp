#include "decoders/corvexa/shapes/grid_step.h"

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/lines/extraction.h"

namespace kestro {
namespace {

// How far the run reaches from the walker, forwards (+1) or backwards (-1). One that does not end within three
// quarters of a module counts as ending where it should, after half a module.
int RunExtent(const CorvexaContext& ctx, CvxLineWalker walker, int pixelClass, int sense) {
  const int half = walker.steps / 2;
  int walked = 0;
  const auto moveAndTest = [&](int distance) {
    (distance * sense > 0 ? CvxWalkAdvance : CvxWalkRetreat)(walker, CvxAbs(distance));
    walked += distance;
    return CvxPixelClass(ctx, walker.at) == pixelClass;
  };

  int step = std::max((1 << ctx.frame.fractionBits) / 2, 1);
  while (moveAndTest(step)) {
    if (2 * walked >= 3 * half) return half;
  }
  bool inside = false;
  while ((step /= 2) > 0) inside = moveAndTest(inside ? step : -step);
  return inside ? walked : walked - 1;
}

}  // namespace

int CvxCentreRunAlong(CorvexaContext& ctx, int pixelClass, CvxPoint module, int damping) {
  CvxPoint& point = ctx.probe.point;
  const int found = CvxPixelClass(ctx, point);
  if (found != pixelClass || module == CvxPoint{}) return found;
  const CvxLineWalker walker = CvxWalkInit(point, point + module);
  const int imbalance = RunExtent(ctx, walker, pixelClass, +1) - RunExtent(ctx, walker, pixelClass, -1);
  point += CvxPointScale(module, imbalance, damping * (walker.steps / 2));
  return found;
}

int CvxGridStep(CorvexaContext& ctx, int expectedClass) {
  ctx.probe.point += ctx.probe.v;
  const int level = CvxCentreOnRun(ctx, expectedClass & 1, ctx.probe.v, 0);
  CvxCentreOnRun(ctx, expectedClass & 1, ctx.probe.u, level);
  return CvxPixelClass(ctx, ctx.probe.point);
}

}  // namespace kestro
