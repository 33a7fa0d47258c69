#include "decoders/qvo/capture/region_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "decoders/qvo/capture/diagnostics.h"

namespace kestro::qvo {
namespace {

TEST(QvoUpsample, DoublingInterpolatesBetweenSamplesAndRepeatsTheEnds) {
  const std::vector<uint8_t> row{10, 20, 30, 40};
  std::vector<uint8_t> out(8 * 2, 0xEE);
  QvoUpsampleRegion2x(out.data(), row.data(), 4, {0, 0, 4, 1});
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), (std::vector<uint8_t>{10, 10, 20, 25, 30, 30, 40, 40}));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 8, out.end()), (std::vector<uint8_t>{10, 10, 20, 25, 30, 30, 40, 40}));
}

TEST(QvoUpsample, ColumnsFollowTheRowRuleAndOvershootIsClamped) {
  // A 6 x 6 image with one bright column and one bright row in a dark field.
  std::vector<uint8_t> image(36, 0);
  for (int i = 0; i < 6; ++i) image[size_t(i) * 6 + 3] = image[2 * 6 + size_t(i)] = 255;
  std::vector<uint8_t> out(12 * 12);
  QvoUpsampleRegion2x(out.data(), image.data(), 6, {0, 0, 6, 6});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(out[size_t(2 * y) * 12 + 2 * x], image[size_t(y) * 6 + x]);
  // Beside the bright row (output row 4) the cubic gives (5 x 255 + 4) >> 3; one row further it overshoots below 0,
  // which reads 0.
  EXPECT_EQ(out[size_t(3) * 12 + 0], 159);
  EXPECT_EQ(out[size_t(5) * 12 + 0], 159);
  EXPECT_EQ(out[size_t(7) * 12 + 0], 0);
  EXPECT_EQ(out[size_t(11) * 12 + 0], 0);
}

TEST(QvoUpsample, ThreeHalvesKeepsAFlatImageFlatAndTinyRegionsSafe) {
  std::vector<uint8_t> image(40 * 20, 77);
  std::vector<uint8_t> out(60 * 30, 0), scratch(60 * 20, 0);
  QvoUpsampleRegion3to2(out.data(), image.data(), 40, scratch.data(), {0, 0, 40, 20});
  for (uint8_t v : out) ASSERT_NEAR(v, 77, 1);
  // A ramp keeps its samples at every third output.
  for (int x = 0; x < 40; ++x) image[size_t(x)] = uint8_t(5 * x);
  QvoUpsampleRegion3to2(out.data(), image.data(), 40, scratch.data(), {0, 0, 40, 2});
  for (int j = 1; j < 19; ++j) EXPECT_EQ(out[size_t(3 * j)], 10 * j);
  std::vector<uint8_t> one(6, 9);
  QvoUpsampleRegion2x(one.data(), image.data(), 40, {5, 0, 6, 1});
  QvoUpsampleRegion3to2(one.data(), image.data(), 40, scratch.data(), {5, 0, 6, 1});
  EXPECT_EQ(one[0], 25);
}

struct BinaryFixture : ::testing::Test {
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>();
  std::vector<uint8_t> image;
  std::vector<uint8_t> binary;
  void Use(int w, int h, uint8_t grey) {
    image.assign(size_t(w) * h, grey);
    binary.assign(size_t(w) * h, 0xEE);
    engine->image.workPixels = image.data();
    engine->image.workWidth = uint16_t(w);
    engine->image.workHeight = uint16_t(h);
  }
};

TEST_F(BinaryFixture, UniformGreyIsLightExactlyFromTheLevelUp) {
  for (int grey : {90, 100, 101}) {
    Use(20, 12, uint8_t(grey));
    QvoBinarizeHalfPixel(*engine, image.data(), binary.data(), 100);
    for (uint8_t b : binary) ASSERT_EQ(b, grey >= 100 ? 0x0F : 0x00) << grey;  // every row is written
  }
}

TEST_F(BinaryFixture, HalfPixelBitsSitBetweenTheirPixels) {
  // Dark left half, light right half: the pixel left of the edge is dark, its half-pixel to the right is the mean.
  Use(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) image[size_t(y) * 16 + x] = 200;
  QvoBinarizeHalfPixel(*engine, image.data(), binary.data(), 100);
  const uint8_t left = binary[8 * 16 + 6], edge = binary[8 * 16 + 7], right = binary[8 * 16 + 9];
  EXPECT_EQ(left & 1, 0);
  EXPECT_EQ(right, 0x0F);
  EXPECT_EQ(edge & 1, 0);
  EXPECT_EQ(edge & 4, 0);  // below is dark too
}

// The binarisation written out pixel by pixel: (1 4 6 4 1) / 16 taps two pixels apart, first along the image as one
// sequence of pixels (a row's first and last taps reach into the rows beside it), then down the columns; the image's
// first and last pixels and its top and bottom rows repeat.
std::vector<uint8_t> ReferenceBinary(const std::vector<uint8_t>& image, int w, int h, int level) {
  const auto pixel = [&](int x, int y) {
    return int(image[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]);
  };
  const auto taps = [](auto get, int i) {
    return (get(i - 4) + 4 * get(i - 2) + 6 * get(i) + 4 * get(i + 2) + get(i + 4) + 8) >> 4;
  };
  const auto flat = [&](int i) { return int(image[size_t(std::clamp(i, 0, w * h - 1))]); };
  const auto across = [&](int x, int y) { return taps([&](int i) { return flat(y * w + i); }, x); };
  std::vector<uint8_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int s = taps([&](int i) { return across(x, std::clamp(i, 0, h - 1)); }, y);
      const int p = pixel(x, y), r = pixel(x + 1, y), b = pixel(x, y + 1), d = pixel(x + 1, y + 1);
      const int t = (level + s) / 2 + (s - p);
      out[size_t(y) * w + x] =
          uint8_t((p >= t) | (2 * t <= p + r) << 1 | (2 * t <= p + b) << 2 | (4 * t <= p + r + b + d) << 3);
    }
  return out;
}

TEST_F(BinaryFixture, EveryPixelFollowsTheLocalLevel) {
  for (const auto& [w, h, level] :
       {std::tuple{37, 23, 120}, std::tuple{64, 9, 60}, std::tuple{5, 3, 200}, std::tuple{1, 1, 0}}) {
    Use(w, h, 0);
    uint32_t seed = 12345;
    for (uint8_t& v : image) v = uint8_t((seed = seed * 1103515245 + 12345) >> 23);
    QvoBinarizeHalfPixel(*engine, image.data(), binary.data(), level);
    EXPECT_EQ(binary, ReferenceBinary(image, w, h, level)) << w << " x " << h;
  }
}

TEST_F(BinaryFixture, EdgeMapModesOtherThanHalfAndQuarterDoNothing) {
  Use(64, 64, 0);
  engine->work.segments.count = 7;
  engine->work.segments.segments[0] = {1, 2, 3, 4};
  EXPECT_EQ(QvoBuildEdgeMap(*engine, 3, 8, 12), 0u);
  EXPECT_EQ(engine->work.segments.count, 7u);
  EXPECT_EQ(engine->work.segments.segments[0], (QvoEdgeSegment{1, 2, 3, 4}));
}

TEST_F(BinaryFixture, EdgeMapFindsTheSidesOfASquare) {
  Use(160, 160, 220);
  for (int y = 40; y < 120; ++y)
    for (int x = 40; x < 120; ++x) image[size_t(y) * 160 + x] = 30;
  for (int mode : {kQvoEdgeMapHalf, kQvoEdgeMapQuarter}) {
    const uint32_t n =
        QvoBuildEdgeMap(*engine, mode, mode == kQvoEdgeMapHalf ? 8 : 4, mode == kQvoEdgeMapHalf ? 12 : 6);
    EXPECT_GE(n, 4u) << mode;
    EXPECT_EQ(engine->work.segments.count, n);
    EXPECT_NEAR(engine->work.strongGradientMean, 125, 30);
  }
}

// A clock source the tests move by hand, in microseconds.
int64_t gNow = 0;
int64_t TestClock() { return gNow; }

TEST(QvoClock, MillisecondsSinceTheFirstStartWithSaturation) {
  gNow = 1'000'000'700'000;  // .7 s past a whole second, so that the microseconds borrow
  QvoSetClockSource(TestClock);
  QvoTimingStart();
  gNow += 2'500'000;
  QvoTimingStart();  // keeps the first start
  EXPECT_EQ(QvoElapsedMs(), 2500u);
  EXPECT_EQ(QvoElapsedMsSince(QvoElapsedMs()), 1u);
  const uint32_t stamp = QvoElapsedMs();
  gNow += 70'000'000;
  EXPECT_EQ(QvoElapsedMsSince(stamp), 65535u);
  EXPECT_EQ(QvoElapsedMsSince(QvoElapsedMs() - 65534), 65535u);
  EXPECT_EQ(QvoElapsedMsSince(QvoElapsedMs() - 65533), 65534u);
  QvoSetClockSource(nullptr);
}

TEST(QvoDiagnostics, HexTextNeedsThreeCharactersAByte) {
  const std::vector<uint8_t> block{0x00, 0x42, 0x01, 0x3C};
  EXPECT_EQ(QvoHexText(block, 13), "00 42 01 3c ");
  EXPECT_EQ(QvoHexText(block, 12), "");
}

}  // namespace
}  // namespace kestro::qvo
