#include <gtest/gtest.h>

#include <vector>

#include "decoders/qvo/imaging/scaling.h"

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

}  // namespace
}  // namespace kestro
