#include "decoders/integrated/core/image/line_ends.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestro {
namespace {

TEST(IntgLineEnds, EndMovesOntoTheEdgeAlongTheLine) {
  // Light up to column 35, half way at 36, dark from 37: grey falls fastest at column 36.
  std::vector<uint8_t> pixels(80 * 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 80; ++x) pixels[y * 80 + x] = x <= 35 ? 200 : x == 36 ? 120 : 40;
  }
  const ImageDescriptor image = IntgWholeImage(pixels.data(), 80, 20, 80);
  IntgLineF line{{20, 10}, {40, 10}};
  EXPECT_EQ(IntgRefineLineEnds(image, line, kIntgLineStart | kIntgLineEnd, 50, 25, 0.05f), kIntgLineEnd);
  EXPECT_NEAR(line.end.x, 36, 0.25);
  EXPECT_FLOAT_EQ(line.end.y, 10);
  EXPECT_EQ(line.start, (IntgPointF{20, 10}));  // nothing to find around the start

  IntgLineF weak{{20, 10}, {40, 10}};
  EXPECT_EQ(IntgRefineLineEnds(image, weak, kIntgLineEnd, 400, 25, 0.05f), 0u);
  EXPECT_EQ(weak.end, (IntgPointF{40, 10}));
  EXPECT_EQ(IntgRefineLineEnds(image, weak, kIntgLineEnd, 50, 4, 0.05f), 0u);  // too few samples to look at
}

}  // namespace
}  // namespace kestro
