/*
 * Pins down the image operations that run on whole frames: tone curves, box blur, metering and
 * motion detection. Most expectations are worked-out numbers, while the blur is compared with a
 * slow, plain mean. The motion test feeds one detector a sequence of frames, and each count
 * depends on the frame before it, so its lines can't be reordered.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <random>

#include "imaging/enhance.h"
#include "imaging/metering.h"
#include "imaging/motion.h"

namespace kestro {
namespace {

using ::testing::ElementsAre;

// Stripes are 10 pixels wide, so shifts of 5 and 15 give the same edges with black and white
// exchanged.
Image Stripes(int shift, uint8_t white) {
  Image frame(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) frame.At(x, y) = (x + shift) / 10 % 2 == 0 ? white : 0;
  }
  return frame;
}

TEST(ToneCurve, HasItsThreeShapes) {
  const auto sample = [](const ContrastStretch& stretch) {
    const ToneCurve curve = MakeToneCurve(stretch);
    return std::array<int, 4>{curve[10], curve[50], curve[80], curve[200]};
  };
  EXPECT_THAT(sample({20, 80}), ElementsAre(20, 140, 230, 230));
  // Level 50 lies halfway between 20 and 80, hence 255 / 2 = 127.
  EXPECT_THAT(sample({20, 80, StretchShape::Hard}), ElementsAre(0, 127, 255, 255));
  EXPECT_THAT(sample({20, 80, StretchShape::Unchanged, true}), ElementsAre(10, 50, 80, 151));
  EXPECT_THAT(sample({0, 0}), ElementsAre(230, 230, 230, 230));
}

TEST(BoxFilter, EqualsThePlainMeanWithItsEdgeRules) {
  Image source(9, 7);
  std::minstd_rand random(1);
  for (uint8_t& pixel : source.Pixels()) pixel = static_cast<uint8_t>(random());
  for (const int radius : {1, 2}) {
    Image blurred(9, 7);
    BoxFilter(source.View(), blurred.View(), radius);
    const int side = 2 * radius + 1;
    for (int pixel = 0; pixel < 9 * 7; ++pixel) {
      int sum = 0;
      for (int i = 0; i < side * side; ++i) {
        // Neighbours mirror at the low edge and wrap at the high one: column -1 reads column 1,
        // but column 9 reads column 0.
        sum += source.At(std::abs(pixel % 9 + i % side - radius) % 9, std::abs(pixel / 9 + i / side - radius) % 7);
      }
      EXPECT_EQ(blurred.Pixels()[pixel], sum / (side * side)) << pixel;
    }
  }
}

TEST(Metering, OverlooksAGlint) {
  Image image(100, 100, 90);
  for (int x = 0; x < 100; ++x) image.At(x, 0) = image.At(x, 1) = 255;
  // The two bright rows are 2% of this region and are overlooked. In the next one they are 20% and
  // set the result.
  EXPECT_EQ(RegionStats(image.View(), {0, 0, 100, 100, 4, 1}), 90);
  EXPECT_EQ(RegionStats(image.View(), {0, 0, 100, 10, 4, 1}), 255);
  EXPECT_EQ(RegionStats(image.View(), {0, 0, -1, 10, 4, 1}), 0);
}

TEST(MotionDetector, CountsEdgesThatAppearOrFlipInCellsBrightEnough) {
  MotionDetector detector;
  EXPECT_EQ(detector.CountChangedCells(Stripes(5, 255).View()), 0) << "the first frame is the baseline";
  EXPECT_EQ(detector.CountChangedCells(Stripes(5, 255).View()), 0);
  EXPECT_EQ(detector.CountChangedCells(Stripes(15, 255).View()), 1024) << "every edge flips";
  EXPECT_EQ(detector.CountChangedCells(Image(kFrameWidth, kFrameHeight, 200).View()), 0) << "edges that go";
  EXPECT_EQ(detector.CountChangedCells(Stripes(5, 200).View()), 1024) << "edges that come before a plain field";
  // Makes a plain field the baseline again, so the 0 that follows comes from darkness and not from
  // unchanged edges.
  EXPECT_EQ(detector.CountChangedCells(Image(kFrameWidth, kFrameHeight, 200).View()), 0);
  // A five-pixel cross of eight-bit grey 62 is below the dark floor, one of 63 is not.
  EXPECT_EQ(detector.CountChangedCells(Stripes(5, 62).View()), 0);
  EXPECT_EQ(detector.CountChangedCells(Stripes(15, 63).View()), 1024);
}

}  // namespace
}  // namespace kestro
