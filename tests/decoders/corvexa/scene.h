// A drawn frame, made ready for calling the stages of the search one by one.
#pragma once

#include "decoders/corvexa/shapes/contour.h"
#include "decoders/corvexa/support.h"

namespace kestro {

// '#' is dark.
inline Artwork Drawing(std::initializer_list<std::string_view> lines) {
  ModuleRows rows;
  for (const std::string_view line : lines) {
    rows.emplace_back();
    for (const char module : line) rows.back().push_back(module == '#');
  }
  return DrawModules(rows);
}

struct CvxScene : CvxRig {
  explicit CvxScene(Image picture, Settings settings = {}) : CvxRig(settings), frame(std::move(picture)) {
    ctx.depth = 1;  // as inside an image request
    ctx.image.view = frame.View();
    ctx.regions.Cover(frame.Width(), frame.Height());
    ctx.bits.Cover(frame.Width(), frame.Height());
    ctx.line.centringPrecision = 2;
    ctx.aim = {frame.Width() / 2, frame.Height() / 2};
    CvxLocateRegions(ctx);
    ctx.frame.thresholds = CvxThresholds::Matrix;  // which also hold inside large blots
  }

  // The first boundary on the way from a point.
  CvxCrossing Seed(CvxPoint at, CvxPoint step) {
    const int startClass = CvxBitAt(ctx, at.x, at.y);
    while (CvxBitAt(ctx, at.x + step.x, at.y + step.y) == startClass) at += step;
    return CvxCrossing::Of(at, startClass, at + step);
  }

  Image frame;
};

inline testing::AssertionResult Near(CvxPoint found, CvxPoint expected, int tolerance) {
  if (CvxAbs(found.x - expected.x) <= tolerance && CvxAbs(found.y - expected.y) <= tolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << found.x << "," << found.y << " is not near " << expected.x << "," << expected.y;
}

}  // namespace kestro
