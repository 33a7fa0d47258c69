#include "decoders/integrated/core/image/threshold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace kestro {
namespace {

struct Frame {
  Frame(int width, int height, uint8_t grey = 128) : pixels(static_cast<size_t>(width) * height, grey) {
    image = IntgWholeImage(pixels.data(), width, height, width);
  }
  uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * image.stride + x]; }
  std::vector<uint8_t> pixels;
  ImageDescriptor image;
};

TEST(IntgThreshold, TilesCoverTheFrameWithNarrowerOnesAtTheEdge) {
  IntgThresholdProvider provider;
  Frame frame(650, 480);
  ASSERT_TRUE(IntgThresholdSetup(provider, frame.image));
  EXPECT_EQ(provider.tilesPerRow, 11);
  EXPECT_EQ(provider.tileRows, 8);
  EXPECT_EQ(provider.tiles.back().width, 10);
  EXPECT_EQ(provider.tiles.back().height, 32);
  EXPECT_EQ(provider.globalThreshold, -1);
  IntgThresholdRelease(provider);
  EXPECT_TRUE(provider.tiles.empty());
}

TEST(IntgThreshold, GlobalModeAnswersOneValueForBoth) {
  IntgThresholdProvider provider;
  Frame frame(128, 128);
  ASSERT_TRUE(IntgThresholdSetup(provider, frame.image));
  IntgSelectThresholdMode(provider, 0, 30);
  EXPECT_EQ(IntgThresholdAt(provider, 5, 5), 30);
  EXPECT_EQ(IntgMinContrastAt(provider, 5, 5), 30);
}

// Stripes of two contrasts: a tile's threshold separates them (at the top of the weaker class), below the global
// value.
TEST(IntgThreshold, TilesEstimateTheirOwnEdgeContrastOnce) {
  IntgThresholdProvider provider;
  Frame frame(128, 128, 100);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int band = ((x / 4) + (y / 4)) % 4;
      frame.At(x, y) = static_cast<uint8_t>(band == 0 ? 100 : band == 1 ? 112 : band == 2 ? 100 : 140);
    }
  }
  ASSERT_TRUE(IntgThresholdSetup(provider, frame.image));
  IntgSelectThresholdMode(provider, 1, 60);
  const int32_t threshold = IntgThresholdAt(provider, 10, 10);
  EXPECT_GE(threshold, 12);
  EXPECT_LT(threshold, 40);
  EXPECT_EQ(IntgMinContrastAt(provider, 63, 0), threshold * 4 / 10);
  // A flat tile falls back on the global value; positions off the frame ask the nearest tile.
  EXPECT_EQ(IntgThresholdAt(provider, 100, 100), 60);
  EXPECT_EQ(IntgMinContrastAt(provider, 100, 100), 24);
  EXPECT_EQ(IntgThresholdAt(provider, -500, -3), threshold);
  EXPECT_EQ(IntgThresholdAt(provider, 9999, 100000), 60);
  // An estimate above the global value is not taken.
  IntgSelectThresholdMode(provider, 2, 8);
  provider.tiles[0].threshold = -1;
  EXPECT_EQ(IntgThresholdAt(provider, 1, 1), 8);
}

TEST(IntgThreshold, GradientPeaksFindEachEdgeOnce) {
  std::vector<int32_t> out(16);
  EXPECT_EQ(IntgGradientPeaks(std::vector<int32_t>{0, 0, 0, 100, 100, 100}, out), 1);
  EXPECT_EQ(out[0], 100);
  // A ramp over two samples peaks on its plateau of equal differences.
  EXPECT_EQ(IntgGradientPeaks(std::vector<int32_t>{0, 0, 0, 40, 80, 80, 80, 80, 20, 20, 20}, out), 2);
  EXPECT_THAT(std::vector<int32_t>(out.begin(), out.begin() + 2), testing::ElementsAre(40, 60));
  EXPECT_EQ(IntgGradientPeaks(std::vector<int32_t>{5, 5, 5, 5, 5, 5, 5}, out), 0);
}

TEST(IntgThreshold, OtsuSplitsTwoClusters) {
  std::vector<int32_t> counts(40, 0);
  counts[3] = 50;
  counts[4] = 40;
  counts[30] = 20;
  counts[31] = 30;
  const int bin = IntgOtsuBin(counts, 140);
  EXPECT_GE(bin, 4);
  EXPECT_LT(bin, 30);
  EXPECT_EQ(IntgOtsuBin(std::vector<int32_t>{0, 0, 7}, 7), 1);  // nothing to split
}

}  // namespace
}  // namespace kestro
