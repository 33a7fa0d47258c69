// Grey values at positions given in 1/256 pixel. Outside the image the border continues.
#pragma once

#include <algorithm>

#include "decoders/corvexa/geometry/point.h"
#include "imaging/image.h"

namespace kestro {

// The image must be at least 2 x 2.
inline int CvxGreyBilinear256(const ImageView& image, CvxPoint p) {
  const uint8_t* top = &image.At(std::clamp(p.x / 256, 0, image.width - 2), std::clamp(p.y / 256, 0, image.height - 2));
  const uint8_t* bottom = top + image.stride;
  const auto mix = [](int a, int b, int fraction) { return (256 - fraction) * a + fraction * b; };
  const int across = p.x & 255;
  return (mix(mix(top[0], top[1], across), mix(bottom[0], bottom[1], across), p.y & 255) + (1 << 15)) >> 16;
}

inline int CvxGreyNearest256(const ImageView& image, CvxPoint p) {
  return image.AtClamped((p.x + 128) / 256, (p.y + 128) / 256);
}

}  // namespace kestro
