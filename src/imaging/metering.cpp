#include "imaging/metering.h"

#include <algorithm>
#include <numeric>

namespace kestro {

Histogram RegionHistogram(ImageView image, const MeteringRegion& region) {
  constexpr int kPixelsPerPoint = 4;
  const int left = std::clamp(region.x, 0, image.width - 1);
  const int top = std::clamp(region.y, 0, image.height - 1);
  const int right = std::min(left + region.width, image.width);
  const int bottom = std::min(top + region.height, image.height);

  Histogram histogram{};
  for (int y = top; y < bottom; y += region.yStep) {
    for (int x = left; x < right; x += region.xStep) {
      for (int i = 0; i < kPixelsPerPoint; ++i) ++histogram[image.AtClamped(x + i, y)];
    }
  }
  return histogram;
}

int RegionStats(ImageView image, const MeteringRegion& region) {
  constexpr int kPercentile = 97;
  Histogram atOrBelow = RegionHistogram(image, region);
  std::partial_sum(atOrBelow.begin(), atOrBelow.end(), atOrBelow.begin());
  return static_cast<int>(std::ranges::lower_bound(atOrBelow, atOrBelow.back() * kPercentile / 100) -
                          atOrBelow.begin());
}

}  // namespace kestro
