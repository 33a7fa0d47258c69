// Where the legs end and the timing corner built from the two leg ends by following both timing sides, on sharp
// frames whose corners are known to the pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/matrix/datamatrix/buffers.h"
#include "decoders/integrated/matrix/datamatrix/fitting.h"
#include "support/frames.h"

namespace kestro {
namespace {

// The dark pixels' box: the symbol's outer edges, in pixel coordinates whose integers are pixel centres.
struct Box {
  double left, top, right, bottom;
};
Box DarkBox(const Image& frame) {
  Box b{1e9, 1e9, -1e9, -1e9};
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      if (frame.At(x, y) >= 128) continue;
      b.left = std::min(b.left, x - 0.5);
      b.right = std::max(b.right, x + 0.5);
      b.top = std::min(b.top, y - 0.5);
      b.bottom = std::max(b.bottom, y + 0.5);
    }
  }
  return b;
}

IntgPoint Fixed(double x, double y) {
  return {static_cast<int32_t>(std::lround(x * kIntgFixedOne)), static_cast<int32_t>(std::lround(y * kIntgFixedOne))};
}

// How far from the symbol's timing corner the construction lands, in pixels, given leg ends moved by `off` pixels
// along their legs into the symbol.
double CornerError(const ZintSymbol& symbol, int module, double off) {
  Image frame = SharpFrame(EncodeModules(symbol), {.moduleSize = module});
  const Box box = DarkBox(frame);
  IntgDecodeParams params;
  auto dc = std::make_unique<IntgDecodeContext>();
  dc->params = &params;
  dc->image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
  EXPECT_TRUE(IntgDmAllocBuffers(dc->image));
  auto candidate = std::make_unique<IntgDmCandidate>();
  IntgDmContext& ctx = candidate->ctx;
  ctx.decodeContext = dc.get();
  ctx.quad = &candidate->quad;
  // The solid legs run down the left side and along the bottom; the leg ends are the outer corners at the top left
  // and the bottom right, each with half a module along the timing side that starts there.
  const double half = module / 2.0;
  const IntgDmLegEnd top{Fixed(box.left, box.top + off), Fixed(half, 0)};
  const IntgDmLegEnd right{Fixed(box.right - off, box.bottom), Fixed(0, -half)};
  const bool built = IntgDmCornerFromLegEnds(ctx, top, right);
  IntgDmFreeBuffers();
  if (!built) return 1e9;
  const IntgPoint p2 = candidate->quad.corners[kP2];
  return std::hypot(static_cast<double>(p2.x) / kIntgFixedOne - box.right,
                    static_cast<double>(p2.y) / kIntgFixedOne - box.top);
}

// The intersection of the two followed sides keeps much of a leg end's error; the edge search about it along each
// side moves it back onto the other side's edge.
TEST(DmCornerFromLegEnds, LandsOnTheTimingCornerEvenFromLegEndsThatAreOff) {
  for (const double off : {0.0, 1.5, -1.5}) {
    double sum = 0;
    int cases = 0;
    for (const int option : {3, 6, 9}) {  // 14, 20 and 26 modules a side
      for (const int module : {3, 4, 6}) {
        const ZintSymbol symbol{.symbology = BARCODE_DATAMATRIX,
                                .data = "CORNER " + std::to_string(option * 10 + module),
                                .option2 = option};
        const double error = CornerError(symbol, module, off);
        if (off == 0) {
          EXPECT_LT(error, 0.5) << symbol.data;
        }
        sum += error;
        ++cases;
      }
    }
    EXPECT_LT(sum / cases, off == 0 ? 0.3 : 1.3) << "leg ends " << off << " pixels off";
  }
}

// The leg end's offset runs across the traced leg, whatever direction the grid scan guessed for it.
TEST(DmLegEnd, TheOffsetRunsAcrossTheFittedLegNotTheGuessedOne) {
  constexpr int kModule = 5;
  Image frame = SharpFrame(EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = "LEG END", .option2 = 6}),
                           {.moduleSize = kModule});
  const Box box = DarkBox(frame);
  for (const double guess : {-8.0, 0.0, 8.0}) {  // degrees off the leg
    IntgDecodeParams params;
    auto dc = std::make_unique<IntgDecodeContext>();
    dc->params = &params;
    dc->image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
    ASSERT_TRUE(IntgDmAllocBuffers(dc->image));
    IntgDmWork().minEdgeContrast = 20;
    auto candidate = std::make_unique<IntgDmCandidate>();
    IntgDmContext& ctx = candidate->ctx;
    ctx.decodeContext = dc.get();
    ctx.quad = &candidate->quad;
    IntgDmQuad& quad = candidate->quad;
    // The upright leg, traced up the symbol's left edge; the other leg runs to the right along the bottom.
    const double radians = guess * std::numbers::pi / 180;
    quad.legDir = {Fixed(std::sin(radians), -std::cos(radians)), Fixed(1, 0)};
    quad.lines[0] = {{static_cast<float>(box.left), static_cast<float>(box.bottom)},
                     {static_cast<float>(box.left), static_cast<float>(box.top)}};
    quad.legEnd = Fixed(box.left, box.top + 2 * kModule);
    quad.legWidth = 64;
    const auto end = IntgDmFindLegEnd(ctx, 0);
    IntgDmFreeBuffers();
    ASSERT_TRUE(end) << guess << " degrees";
    const double angle = std::atan2(end->offset.y, end->offset.x) * 180 / std::numbers::pi;
    EXPECT_LT(std::abs(angle), 2.0) << "guessed " << guess << " degrees off";
    EXPECT_NEAR(std::hypot(end->offset.x, end->offset.y) / kIntgFixedOne, kModule / 2.0, 1.0) << guess;
  }
}

}  // namespace
}  // namespace kestro
