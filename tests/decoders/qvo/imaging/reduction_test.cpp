#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "decoders/qvo/imaging/scaling.h"
#include "decoders/qvo/imaging/thresholds.h"

namespace kestro {
namespace {

// A grey image is reduced row by row; the same luma inside a YUV image goes the general way. Both must agree.
TEST(QvoReduction, GreyRowsAndYuvLumaReduceAlike) {
  const int w = 61, h = 47;
  std::vector<uint8_t> grey(size_t(w) * h), yuv(2 * grey.size());
  uint32_t seed = 99;
  for (size_t i = 0; i < grey.size(); ++i) {
    grey[i] = uint8_t((seed = seed * 1103515245 + 12345) >> 23);
    yuv[2 * i] = grey[i];
    yuv[2 * i + 1] = uint8_t(i);
  }
  const QvoLumaView greyView{grey.data(), w, h, 1}, lumaView{yuv.data(), w, h, 2};
  for (const ImgRegion region : {ImgRegion{0, 0, w, h}, ImgRegion{3, 5, 50, 40}, ImgRegion{1, 1, 4, 4}}) {
    std::vector<uint8_t> a(size_t(w) * h), b(size_t(w) * h);
    EXPECT_EQ(ImgHalveRegion(greyView, region, a, w, h), ImgHalveRegion(lumaView, region, b, w, h));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ImgScaleRegionTwoThirds(greyView, region, a, w, h), ImgScaleRegionTwoThirds(lumaView, region, b, w, h));
    EXPECT_EQ(a, b);
  }
}

// The smoothed binariser written out line by line: each row, then each column, a causal and an anti-causal pass of
// the factor in 16-bit fixed point, then each pixel and its three half-pixel means against the mean less 4.
std::vector<uint8_t> ReferenceExpSmooth(const std::vector<uint8_t>& src, int w, int h, double factor) {
  const int a = int(std::lround(factor * 65536));
  std::vector<int32_t> mean(src.size());
  for (size_t i = 0; i < src.size(); ++i) mean[i] = src[i] * 16;
  const auto smooth = [&](size_t start, int count, int stride) {
    std::vector<int32_t> forward(static_cast<size_t>(count));
    int64_t acc = mean[start];
    for (int i = 0; i < count; ++i) {
      acc = (a * acc + int64_t{65536 - a} * mean[start + size_t(i) * stride]) >> 16;
      forward[size_t(i)] = int32_t(acc);
    }
    acc = mean[start + size_t(count - 1) * stride];
    for (int i = count - 1; i >= 0; --i) {
      int32_t& v = mean[start + size_t(i) * stride];
      acc = (a * acc + int64_t{65536 - a} * v) >> 16;
      const int64_t both = forward[size_t(i)] + acc - ((int64_t{65536 - a} * v) >> 16);
      v = int32_t(both * 65536 / (2 * 65536 - (65536 - a)));
    }
  };
  for (int y = 0; y < h; ++y) smooth(size_t(y) * w, w, 1);
  for (int x = 0; x < w; ++x) smooth(size_t(x), h, w);
  std::vector<uint8_t> packed(src.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto at = [&](int xx, int yy) { return int(src[size_t(std::min(yy, h - 1)) * w + std::min(xx, w - 1)]); };
      const int t = std::clamp((mean[size_t(y) * w + x] + 8) / 16 - 4, 1, 255);
      const int p = at(x, y), pr = at(x + 1, y), pb = at(x, y + 1), pd = at(x + 1, y + 1);
      packed[size_t(y) * w + x] = uint8_t((p >= t ? 1 : 0) | (p + pr >= 2 * t ? 2 : 0) | (p + pb >= 2 * t ? 4 : 0) |
                                          (p + pr + pb + pd >= 4 * t ? 8 : 0));
    }
  }
  return packed;
}

// Sizes that leave lines and pixels over beside the ones worked four or eight at a time, factors up to the largest,
// and images of noise, of only black and white, and of one grey.
TEST(QvoReduction, SmoothedBinarisationFollowsItsLineByLineDefinition) {
  struct Case {
    int w, h;
    double factor;
  };
  for (const Case c : {Case{53, 37, 0.88}, Case{1, 1, 0.88}, Case{3, 2, 0.88}, Case{9, 5, 0.5}, Case{64, 48, 0.88},
                       Case{17, 70, 0.999999}, Case{8, 8, 0.0}}) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<uint8_t> src(size_t(c.w) * c.h), packed(src.size());
      uint32_t seed = 7;
      for (uint8_t& v : src) {
        seed = seed * 1103515245 + 12345;
        v = kind == 0 ? uint8_t(seed >> 23) : kind == 1 ? uint8_t((seed >> 28) & 1 ? 255 : 0) : uint8_t(200);
      }
      ASSERT_TRUE(ImgExpSmooth(src, packed, c.w, c.h, c.factor));
      EXPECT_EQ(packed, ReferenceExpSmooth(src, c.w, c.h, c.factor)) << c.w << " x " << c.h << ", kind " << kind;
    }
  }
}

// Every fourth pixel is counted, whatever the length of the image and wherever the threshold lies.
TEST(QvoReduction, DarkAndLightCountEveryFourthPixel) {
  uint32_t seed = 99;
  std::vector<uint8_t> image(1000);
  for (uint8_t& v : image) v = uint8_t((seed = seed * 1103515245 + 12345) >> 23);
  for (const auto& [width, height] : {std::pair{1, 1}, {3, 5}, {16, 1}, {17, 3}, {64, 15}, {31, 32}})
    for (const int threshold : {-5, 0, 1, 77, 128, 255, 256}) {
      ImgDarkLight expected;
      for (size_t i = 0; i < size_t(width * height); i += 4) ++(image[i] >= threshold ? expected.light : expected.dark);
      const ImgDarkLight counts = ImgCountDarkLight(image, width, height, threshold);
      EXPECT_EQ(counts.dark, expected.dark) << width << " x " << height << " at " << threshold;
      EXPECT_EQ(counts.light, expected.light) << width << " x " << height << " at " << threshold;
    }
  // A span shorter than the area counts only what it holds.
  EXPECT_EQ(ImgCountDarkLight(std::span(image).first(10), 64, 15, 0).light, 3u);
}

}  // namespace
}  // namespace kestro
