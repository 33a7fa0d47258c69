#include "decoders/qvo/linear/search/locator.h"

#include <gtest/gtest.h>

#include "bench.h"

namespace kestro::qvo {
namespace {

// An upright block of bars inside a frame of straight lines.
Image BarBlock(int x0, int y0, int x1, int y1) {
  Image image(640, 480, 210);
  const auto fill = [&](int ax, int ay, int bx, int by) {
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) image.At(x, y) = 30;
  };
  constexpr int kLine = 3;
  fill(x0, y0, x1, y0 + kLine);
  fill(x0, y1 - kLine, x1, y1);
  fill(x0, y0, x0 + kLine, y1);
  fill(x1 - kLine, y0, x1, y1);
  for (int x = x0 + 12; x + 4 < x1 - 8; x += 10) fill(x, y0 + 10, x + 4, y1 - 10);
  return image;
}

QvoLocatorCall Call(uint8_t minimumSize) {
  return {.readiness = 255, .fromDecodeLoop = true, .scale = 0, .preCheck = 0, .minimumSize = minimumSize};
}

TEST(QvoLocator, FindsABlockOfBarsBoundedByStraightEdges) {
  LinearBench bench;
  const Image image = BarBlock(120, 120, 520, 360);
  QvoLocatorReset(bench.engine);
  QvoLocateLinearInImage(bench.engine, {image.Pixels().data(), image.Width(), image.Height()}, Call(30));
  const QvoLocatorState& s = QvoLinear(bench.engine).locator.state;
  EXPECT_EQ(s.ownStatus, 1);
  EXPECT_NEAR(s.outputWidth, 408, 24);
  EXPECT_EQ(s.outputWidth % 8, 0);
}

TEST(QvoLocator, ASmallBlockReportsItsSize) {
  LinearBench bench;
  const Image image = BarBlock(250, 200, 390, 280);
  QvoLocatorReset(bench.engine);
  QvoLocateLinearInImage(bench.engine, {image.Pixels().data(), image.Width(), image.Height()}, Call(30));
  const QvoLocatorState& s = QvoLinear(bench.engine).locator.state;
  EXPECT_EQ(s.ownStatus, 2);
  EXPECT_EQ(s.reason, 4);
}

TEST(QvoLocator, AnEmptyImageFindsNothing) {
  LinearBench bench;
  const Image image(640, 480, 200);
  QvoLocatorReset(bench.engine);
  QvoLocateLinearInImage(bench.engine, {image.Pixels().data(), image.Width(), image.Height()}, Call(30));
  EXPECT_EQ(QvoLinear(bench.engine).locator.state.ownStatus, 0);
}

TEST(QvoLocator, OutputSizesGrowToMultiplesOfEight) {
  EXPECT_EQ(QvoLocatorGrownEnd(0, 64), 72);
  EXPECT_EQ(QvoLocatorGrownEnd(10, 50), 58);
}

}  // namespace
}  // namespace kestro::qvo
