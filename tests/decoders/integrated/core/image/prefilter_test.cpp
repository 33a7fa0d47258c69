#include "decoders/integrated/core/image/prefilter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kestro {
namespace {

TEST(IntgPreFilter, ProgramsNameAKindAndAnOddWindow) {
  for (const uint8_t valid : {0x13, 0x15, 0x17, 0x19, 0x23, 0x29}) EXPECT_TRUE(IntgParseFilterProgram(valid));
  for (const uint8_t invalid : {0x14, 0x16, 0x18, 0x1A, 0x33, 0x00, 0x11, 0x2B}) {
    EXPECT_FALSE(IntgParseFilterProgram(invalid)) << int{invalid};
  }
  EXPECT_TRUE(IntgFilterProgramValid(nullptr));
  const uint8_t text[] = {0x25, 0x7F, 0};
  EXPECT_TRUE(IntgFilterProgramValid(text));
  EXPECT_EQ(IntgParseFilterProgram(0x25)->kind, IntgMorphology::Maximum);

  // A refused program filters nothing.
  std::vector<uint8_t> frame(25, 50);
  std::vector<uint8_t> copy(25, 10);
  ImageDescriptor image = IntgWholeImage(frame.data(), 5, 5, 5);
  image.filteredPixels = copy.data();
  const uint8_t refused[] = {0x14, 0};
  EXPECT_FALSE(IntgPreFilter(image, refused, true));
  EXPECT_EQ(frame[12], 50);
  EXPECT_TRUE(IntgPreFilter(image, nullptr, true));
  const uint8_t maximum[] = {0x23, 0};
  EXPECT_TRUE(IntgPreFilter(image, maximum, false));
  EXPECT_EQ(frame[12], 50);
  EXPECT_TRUE(IntgPreFilter(image, maximum, true));
  EXPECT_EQ(frame[12], 10);
}

// The filter reads the copy and writes the frame; the border of half the window keeps the frame's values.
TEST(IntgPreFilter, MinimumTakesTheDarkestOfItsWindowInsideTheBorder) {
  for (const int stride : {10, 16}) {
    std::mt19937 random(stride);
    std::vector<uint8_t> copy(10 * stride);
    for (uint8_t& v : copy) v = static_cast<uint8_t>(random());
    std::vector<uint8_t> frame(10 * stride, 77);
    ImageDescriptor image = IntgWholeImage(frame.data(), 10, 10, stride);
    image.filteredPixels = copy.data();
    IntgApplyFilterProgram(image, *IntgParseFilterProgram(0x13));
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        if (x == 0 || y == 0 || x == 9 || y == 9) {
          EXPECT_EQ(frame[y * stride + x], 77);
          continue;
        }
        uint8_t least = 255;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) least = std::min(least, copy[(y + dy) * stride + x + dx]);
        }
        EXPECT_EQ(frame[y * stride + x], least) << x << "," << y;
      }
    }
  }
}

TEST(IntgPreFilter, MinimumClosesOnePixelLightGapsInDarkBars) {
  constexpr int kWidth = 30;
  constexpr int kStride = 40;
  std::vector<uint8_t> copy(20 * kStride, 200);
  for (int y = 0; y < 20; ++y) {
    for (int x = 10; x < 16; ++x) copy[y * kStride + x] = (x == 13 && y % 2 == 0) ? 200 : 20;  // a bar with gaps
  }
  std::vector<uint8_t> frame = copy;
  ImageDescriptor image = IntgWholeImage(frame.data(), kWidth, 20, kStride);
  image.filteredPixels = copy.data();
  IntgApplyFilterProgram(image, *IntgParseFilterProgram(0x13));
  for (int y = 1; y < 19; ++y) {
    for (int x = 9; x < 17; ++x) EXPECT_EQ(frame[y * kStride + x], 20) << x << "," << y;
    EXPECT_EQ(frame[y * kStride + 5], 200);
  }
  // Beyond the width the row's padding is left alone.
  EXPECT_EQ(frame[5 * kStride + 35], 200);
}

TEST(IntgPreFilter, GridInterpolationReplacesOnlyTheGridPixels) {
  constexpr int kWidth = 23;
  constexpr int kHeight = 15;
  std::vector<uint8_t> frame(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = static_cast<uint8_t>(10 * x);  // smooth along rows
  }
  const std::vector<uint8_t> before = frame;
  for (int y = 2; y < kHeight - 1; y += 4) {
    for (int x = 2; x < kWidth - 1; x += 4) frame[y * kWidth + x] = 255;  // the damaged grid
  }
  IntgInterpolateGridPixels(frame.data(), kWidth, kHeight, kWidth, {});
  EXPECT_EQ(frame, before);
  IntgInterpolateGridPixels(frame.data(), kWidth, kHeight, kWidth, {.startColumn = 0, .startRow = 0, .rowStep = 0});
  EXPECT_EQ(frame, before);  // a zero step does nothing, and never runs for ever
}

TEST(IntgPreFilter, ContrastStretchNeedsMostOfTheCentreDark) {
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  // The centre region is 320 x 240 pixels; the given share of it is dark, the rest light.
  const auto frameWithDarkShare = [](int percent) {
    std::vector<uint8_t> frame(kWidth * kHeight, 30);
    const int lightRows = 240 * (100 - percent) / 100;
    for (int y = 120; y < 120 + lightRows; ++y) std::fill_n(&frame[y * kWidth + 160], 320, 200);
    return frame;
  };
  std::vector<uint8_t> out(kWidth * kHeight);
  EXPECT_FALSE(IntgContrastStretch(frameWithDarkShare(79).data(), kWidth, kHeight, kWidth, out));
  const std::vector<uint8_t> dark = frameWithDarkShare(81);
  ASSERT_TRUE(IntgContrastStretch(dark.data(), kWidth, kHeight, kWidth, out));
  // Equalised onto 16..144, then a 3 x 3 mean that moves the picture a pixel up and left.
  EXPECT_EQ(out[10 * kWidth + 10], (9 * 16 * 57) >> 9);
  EXPECT_EQ(out[130 * kWidth + 200], (9 * 144 * 57) >> 9);
  EXPECT_EQ(out[164 * kWidth + 200], ((144 + 2 * 16) * 3 * 57) >> 9);  // the light band's last row, and two dark
}

}  // namespace
}  // namespace kestro
