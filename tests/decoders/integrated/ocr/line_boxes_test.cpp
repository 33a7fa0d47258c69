// The boxes of text lines already read, which later seeds must avoid.
#include <gtest/gtest.h>

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {
namespace {

// A line box turned by 45 degrees: its upright bounds hold corners of space that the box itself does not.
TEST(OcrLineBoxes, OnlyTheInsideOfATurnedBoxIsTaken) {
  IntgOcrContext ctx;
  constexpr int kPixel = 256;
  IntgOcrAddLineBox(ctx, {Point{100 * kPixel, 50 * kPixel}, Point{150 * kPixel, 100 * kPixel},
                          Point{100 * kPixel, 150 * kPixel}, Point{50 * kPixel, 100 * kPixel}});
  struct Case {
    Point p;
    bool inside;
  };
  for (const Case c :
       {Case{{100, 100}, true}, Case{{60, 100}, true}, Case{{100, 145}, true}, Case{{55, 55}, false},
        Case{{145, 145}, false}, Case{{150, 100}, false}, Case{{40, 100}, false}, Case{{100, 160}, false}}) {
    EXPECT_EQ(IntgOcrInLineBox(ctx, c.p), c.inside) << c.p.x << ", " << c.p.y;
  }
}

}  // namespace
}  // namespace kestro
