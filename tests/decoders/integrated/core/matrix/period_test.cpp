/*
 * Checks that the pitch of a module grid is measured from an image, two axes and an origin. A
 * rendered Data Matrix is the real case, a flat patch the empty one, and a drawn checkerboard has
 * unequal pitches. A threshold of -1 marks failure, even where the vectors have been filled in.
 */
#include "decoders/integrated/core/matrix/period.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/frames.h"

namespace kestro {
namespace {

constexpr int32_t kOne = 4096;

double Length(IntgPoint v) { return std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)) / kOne; }

// Copies the pixels, since the frame may be a temporary, and keeps them beside the descriptor
// built on their address.
struct Scene {
  explicit Scene(const Image& frame) : pixels(frame.Pixels().begin(), frame.Pixels().end()) {
    image = IntgWholeImage(pixels.data(), frame.Width(), frame.Height(), frame.Width());
  }
  std::vector<uint8_t> pixels;
  ImageDescriptor image;
};

TEST(IntgModulePeriod, DataMatrixGivesTwoModulesAlongEachLeg) {
  const Artwork artwork = Encode({.symbology = BARCODE_DATAMATRIX, .data = "Period 12345678"});
  const int modules = static_cast<int>(std::lround(artwork.image.Width() / artwork.pixelsPerModule));
  for (const double moduleSize : {5.0, 6.0}) {
    SCOPED_TRACE(moduleSize);
    const Scene scene(Photograph(artwork, {.moduleSize = moduleSize}));
    // Half the symbol's side in pixels, measured from its centre at (320, 240): 16 modules of 5
    // pixels would give 40.
    const double half = modules * moduleSize / 2;
    // The finder corner at the bottom left; the legs run up and to the right.
    const IntgPeriodAxes axes{
        .axisU = {0, -kOne},
        .axisV = {kOne, 0},
        .origin = {static_cast<int32_t>((320 - half) * kOne), static_cast<int32_t>((240 + half) * kOne)},
        .level = 200};
    // The scale works as a sample step in eighths of a pixel: modules of 5 pixels give 9, and 5 /
    // (9 / 8) is about 4.4 samples.
    const int scale = static_cast<int>(std::lround(8 * moduleSize / 4.5));  // about 4.5 samples a module
    const IntgModulePeriod period = IntgEstimateModulePeriod(scene.image, axes, scale, {});
    ASSERT_GE(period.threshold, 0);
    EXPECT_GT(period.threshold, 60);
    EXPECT_LT(period.threshold, 190);
    // One period is a dark and a light module together, hence twice the module size.
    EXPECT_NEAR(Length(period.moduleU), 2 * moduleSize, 0.1 * moduleSize);
    EXPECT_NEAR(Length(period.moduleV), 2 * moduleSize, 0.1 * moduleSize);
    EXPECT_EQ(period.moduleU.x, 0);
    EXPECT_LT(period.moduleU.y, 0);
    EXPECT_EQ(period.moduleV.y, 0);
  }
}

TEST(IntgModulePeriod, FlatPatchHasNoPeriod) {
  const Scene scene(Image(200, 200, 128));
  const IntgPeriodAxes axes{.axisU = {0, -kOne}, .axisV = {kOne, 0}, .origin = {100 * kOne, 100 * kOne}};
  EXPECT_EQ(IntgEstimateModulePeriod(scene.image, axes, 10, {}).threshold, -1);
}

TEST(IntgModulePeriod, PitchesMustAgreeWithinTheRatio) {
  // Modules 3 samples wide across and 5 down: 5:3 passes only the wide 2:1 test. (Half of each is below the shortest
  // period, so neither is ambiguous.)
  Image frame(200, 200, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool dark = ((x / 3) % 2 == 0) != ((y / 5) % 2 == 0);
      frame.At(x, y) = dark ? 40 : 210;
    }
  }
  const Scene scene(frame);
  const IntgPeriodAxes axes{.axisU = {0, kOne}, .axisV = {kOne, 0}, .origin = {60 * kOne + 2048, 60 * kOne + 2048}};
  const IntgModulePeriod strict = IntgEstimateModulePeriod(scene.image, axes, 8, {});
  // The periods are 10 and 6, a ratio of about 1.67: too far apart for the strict test, but below
  // 2.
  EXPECT_EQ(strict.threshold, -1);
  EXPECT_NEAR(Length(strict.moduleV), 6, 0.3);  // two modules each, written all the same
  EXPECT_NEAR(Length(strict.moduleU), 10, 0.3);
  EXPECT_GE(IntgEstimateModulePeriod(scene.image, axes, 8, {.wideRatio = true}).threshold, 0);
}

}  // namespace
}  // namespace kestro
