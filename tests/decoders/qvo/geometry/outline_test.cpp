#include "decoders/qvo/geometry/outline.h"

#include <gtest/gtest.h>

#include "support/frames.h"

namespace kestro {
namespace {

struct UprightCode128 {
  Image frame = Photograph(Encode({BARCODE_CODE128, "Hello-123"}), {.moduleSize = 2.5});
  QvoImageFrames frames;
  QvoOutlineCache cache;
  QvoOutlineTrace trace;
  QvoOutlineTracer tracer{frames, cache, trace};
  // The first and last bar as a decoder reports them, and the symbol's drawn corners.
  QvoPoint start{154, 240};
  QvoPoint far{487, 240};

  UprightCode128() {
    frames.fullPixels = frames.workPixels = frame.Pixels().data();
    frames.fullWidth = frames.workWidth = kFrameWidth;
    frames.fullHeight = frames.workHeight = kFrameHeight;
  }
};

TEST(QvoOutline, TracesTheEndBarsOfAnUprightSymbol) {
  // 134 modules of 2.5 pixels by 125 pixels, centred: x 152.5 .. 487.5 and y 177.5 .. 302.5.
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    UprightCode128 symbol;
    const auto quad = QvoLinearSymbolBounds(symbol.tracer, symbol.start, symbol.far, mode, 6, 6, false);
    ASSERT_TRUE(quad);
    const QvoQuad expected{{{153, 178}, {153, 302}, {487, 178}, {487, 302}}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR((*quad)[k].x, expected[k].x, 2);
      EXPECT_NEAR((*quad)[k].y, expected[k].y, 2);
    }
    EXPECT_TRUE(symbol.cache.traced[0] && symbol.cache.traced[1]);
    if (mode != 0) {
      // All four corners were good, so the outline is stored in the order of its two sides.
      ASSERT_TRUE(symbol.trace.stored);
      EXPECT_EQ((*symbol.trace.stored)[1], (*quad)[2]);
    }
  }
}

TEST(QvoOutline, GivesUpOnAnEndAfterThreeAttempts) {
  UprightCode128 symbol;
  // Paper on both sides of the scan ends: the bars are never found.
  const QvoPoint nowhere{40, 40};
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_FALSE(QvoLinearSymbolBounds(symbol.tracer, nowhere, {80, 40}, 1, 6, 6, false));
  }
  EXPECT_EQ(symbol.cache.attempts[0], 3);
  symbol.cache.tracingStatus = 1;
  EXPECT_FALSE(QvoLinearSymbolBounds(symbol.tracer, symbol.start, symbol.far, 1, 6, 6, false));
  EXPECT_EQ(symbol.cache.tracingStatus, 0);
}

TEST(QvoOutline, ABarCutByTheBorderHasOneGoodDirection) {
  // A dark bar six pixels wide from row 100 down through the bottom border.
  Image image(200, 200, 220);
  for (int y = 100; y < 200; ++y) {
    for (int x = 97; x < 103; ++x) image.At(x, y) = 30;
  }
  QvoImageFrames frames;
  frames.fullPixels = frames.workPixels = image.Pixels().data();
  frames.fullWidth = frames.workWidth = 200;
  frames.fullHeight = frames.workHeight = 200;
  QvoOutlineCache cache;
  QvoOutlineTrace trace;
  QvoOutlineTracer tracer{frames, cache, trace};
  // The upward pass finds the bar's end; the downward one runs off the image at full width and fails.
  const auto single = QvoTraceBarEdge(tracer, {98, 150}, {2048, 0}, 8, 1, 1);
  ASSERT_TRUE(single);
  EXPECT_NEAR(single->end1.y, 100, 1);
  EXPECT_EQ(single->end2, (QvoPoint{98, 150}));
  cache.bothDirectionsRequired = 1;
  EXPECT_FALSE(QvoTraceBarEdge(tracer, {98, 150}, {2048, 0}, 8, 1, 1));
}

}  // namespace
}  // namespace kestro
