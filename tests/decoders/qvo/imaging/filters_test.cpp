/*
 * Runs the image filters and scalers on tiny images whose expected pixels can be worked out by
 * hand. Crop, rotation and scaling write to a separate buffer and return the size they produced,
 * while inversion and the tone operations change the pixels the frame points at. The frame only
 * refers to the test's vector, so the order of calls matters: a later step sees what an earlier
 * one left in place.
 */
#include "decoders/qvo/imaging/filters.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace kestro {
namespace {

// 3 x 2 greys:  1 2 3
//               4 5 6
std::vector<uint8_t> Small() { return {1, 2, 3, 4, 5, 6}; }

TEST(QvoFilters, CropRotateAndInvertAKnownImage) {
  auto grey = Small();
  const ImgFrame frame{grey.data(), 3, 2};
  std::vector<uint8_t> out(6);
  // The region holds left, top, right and bottom, the last two exclusive: columns 1 and 2 of both
  // rows give 2, 3, 5, 6. Only four of the six output bytes are written, hence the shortened
  // comparison.
  EXPECT_EQ(ImgCrop(frame, {1, 0, 3, 2}, out), (ImgSize{2, 2}));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{2, 3, 5, 6}));
  // One turn is a clockwise quarter: the left column read upwards, 4 then 1, becomes the first
  // row.
  EXPECT_EQ(ImgRotate(frame, 1, out), (ImgSize{2, 3}));
  EXPECT_EQ(out, (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(ImgRotate(frame, -1, out), (ImgSize{2, 3}));
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
  EXPECT_EQ(ImgRotate(frame, 2, out), (ImgSize{3, 2}));
  EXPECT_EQ(out, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
  // Inversion works in place, so the subsample below starts from 254 instead of 1.
  ImgInvert(frame);
  EXPECT_EQ(grey, (std::vector<uint8_t>{254, 253, 252, 251, 250, 249}));
  // Three bytes cannot hold six pixels; the empty size is how a rotation reports that.
  std::vector<uint8_t> tiny(3);
  EXPECT_EQ(ImgRotate(frame, 1, tiny), (ImgSize{}));
  EXPECT_EQ(ImgSubsample(frame, 2, out), (ImgSize{1, 1}));
  EXPECT_EQ(out[0], 254);
}

TEST(QvoFilters, YuvPixelsKeepTheirChromaThroughRotation) {
  // Two pairs: (Y 10, 20; U 100, V 200) and (Y 30, 40; U 110, V 210), in YUYV order.
  std::vector<uint8_t> yuyv{10, 100, 20, 200, 30, 110, 40, 210};
  const ImgFrame frame{yuyv.data(), 4, 1, ImgPixelFormat::Yuyv};
  std::vector<uint8_t> out(8);
  EXPECT_EQ(ImgRotate(frame, 2, out), (ImgSize{4, 1}));
  // The pixel 40 (pair U 110, V 210) lands first, where YUYV wants U.
  EXPECT_EQ(out, (std::vector<uint8_t>{40, 110, 30, 210, 20, 100, 10, 200}));
  // Adds 5 to the luma bytes only. Contrast 100 leaves the differences between pixels as they
  // were.
  ImgBrightnessContrast(frame, 5, 100);
  EXPECT_EQ(yuyv, (std::vector<uint8_t>{15, 100, 25, 200, 35, 110, 45, 210}));
}

TEST(QvoFilters, ToneOperations) {
  std::vector<uint8_t> grey{50, 100, 150, 200};
  const ImgFrame frame{grey.data(), 4, 1};
  // The range 50 to 200 is spread over 0 to 255: 100 becomes (100 - 50) * 255 / 150 = 85.
  ImgStretch(frame);
  EXPECT_EQ(grey, (std::vector<uint8_t>{0, 85, 170, 255}));
  ImgGamma(frame, 100);
  EXPECT_EQ(grey, (std::vector<uint8_t>{0, 85, 170, 255}));
  std::vector<uint8_t> noisy{100, 100, 100, 100, 180, 100, 100, 100, 100};
  const ImgFrame square{noisy.data(), 3, 3};
  ImgSigmaFilter3x3(square, 10);
  EXPECT_EQ(noisy[4], 180);  // nothing within sigma of the spike: it stays
  EXPECT_EQ(noisy[0], 100);
  std::vector<uint8_t> mark(400 * 50, 90);
  ImgStampWatermark({mark.data(), 400, 50}, 390, 40);  // clipped to the frame
  EXPECT_EQ(mark[40 * 400 + 390], ImgMarkBitmap()[0]);
  std::vector<uint8_t> pattern(64 * 8 * 2, 0);
  ImgTestPattern({pattern.data(), 64, 8, ImgPixelFormat::Yvyu});
  EXPECT_EQ(pattern[1], 128);
  EXPECT_EQ(pattern[2 * 63], 255);
}

TEST(QvoScaling, ReductionsAreAreaMeans) {
  const std::vector<uint8_t> grey{0, 30, 60, 90, 120, 150, 180, 210, 240};  // 3 x 3
  const QvoLumaView view{grey.data(), 3, 3};
  std::vector<uint8_t> out(4, 0);
  EXPECT_EQ(ImgScaleRegionTwoThirds(view, {0, 0, 3, 3}, out, 2, 2), (ImgSize{2, 2}));
  // Output (0, 0) covers pixel 0 wholly, pixels 1 and 3 by half and 4 by a quarter: (4*0 + 2*30 + 2*90 + 120) / 9.
  EXPECT_EQ(out[0], 40);
  // The opposite corner by the same weights: (4*240 + 2*150 + 2*210 + 120) / 9 = 200.
  EXPECT_EQ(out[3], 200);
  // Halving drops the odd last row and column, leaving (0 + 30 + 90 + 120) / 4 = 60.
  EXPECT_EQ(ImgHalveRegion(view, {0, 0, 3, 3}, out, 2, 2), (ImgSize{1, 1}));
  EXPECT_EQ(out[0], 60);
  std::vector<uint8_t> yuv{10, 128, 30, 128, 50, 128, 70, 128};  // 2 x 2 packed
  std::vector<uint8_t> luma(4);
  EXPECT_TRUE(ImgYuvToGrey(yuv, 2, 2, luma));
  EXPECT_EQ(luma, (std::vector<uint8_t>{10, 30, 50, 70}));
  EXPECT_EQ(ImgScaleYuvToGrey(yuv, 2, 2, out, 1), (ImgSize{1, 1}));
  EXPECT_EQ(out[0], 40);
  EXPECT_EQ(ImgScaleGrey(grey, 3, 3, out, 2), (ImgSize{}));
}

TEST(QvoScaling, WarpOfAnAlignedQuadCopies) {
  std::vector<uint8_t> grey(20 * 10);
  // Two hundred pixels stay below 256, so no value repeats and a shifted copy would show.
  std::iota(grey.begin(), grey.end(), 0);
  ImgWarpParams params{
      .outWidth = 10, .outHeight = 5, .sourceQuad = {5, 2, 15, 2, 15, 7, 5, 7}, .sourceWidth = 20, .sourceHeight = 10};
  std::vector<uint8_t> out(50);
  ASSERT_TRUE(ImgWarpGrey(grey, out, params));
  // The quad is as large as the output, so pixels map one to one from (5, 2); the last, (9, 4),
  // comes from (14, 6).
  EXPECT_EQ(out[0], grey[2 * 20 + 5]);
  EXPECT_EQ(out[49], grey[6 * 20 + 14]);
  // All four corners coincide, which leaves no area to map.
  params.sourceQuad = {5, 2, 5, 2, 5, 2, 5, 2};
  EXPECT_FALSE(ImgWarpGrey(grey, out, params));
}

TEST(QvoScaling, GaussianBlurKeepsFlatAreasAndSpreadsEdges) {
  std::vector<uint8_t> grey(40 * 40, 100), out(grey.size());
  for (int y = 0; y < 40; ++y) {
    for (int x = 20; x < 40; ++x) grey[y * 40 + x] = 200;
  }
  ASSERT_TRUE(ImgGaussianBlur(grey, out, 40, 40, 200));
  EXPECT_NEAR(out[20 * 40 + 2], 100, 1);
  EXPECT_NEAR(out[20 * 40 + 37], 200, 1);
  EXPECT_GT(out[20 * 40 + 19], 110);
  EXPECT_LT(out[20 * 40 + 20], 190);
  EXPECT_FALSE(ImgGaussianBlur(grey, std::span(out).first(10), 40, 40, 200));
}

}  // namespace
}  // namespace kestro
