// Reductions, region resampling and perspective warps. Every operation reads the luma of grey or packed YUV images
// through one view, so grey and YUV differ only in the view they are given.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/imaging/writers.h"

namespace kestro {

struct ImgSize {
  uint16_t width = 0;
  uint16_t height = 0;
  friend constexpr bool operator==(ImgSize, ImgSize) = default;
};

// The view of a packed YUV image's luma.
inline QvoLumaView ImgYuvLuma(std::span<const uint8_t> packed, int width, int height) {
  return {packed.data(), width, height, 2};
}

// Copies the luma of a packed YUV image into a grey image.
bool ImgYuvToGrey(std::span<const uint8_t> packed, int width, int height, std::span<uint8_t> grey);
// Reduces by 2^level per side, each output pixel the mean of its block; the size written, (0, 0) when dst is short.
ImgSize ImgScaleLuma(const QvoLumaView& src, int level, std::span<uint8_t> dst);
inline ImgSize ImgScaleGrey(std::span<const uint8_t> src, int width, int height, std::span<uint8_t> dst, int level) {
  return ImgScaleLuma({src.data(), width, height, 1}, level, dst);
}
inline ImgSize ImgScaleYuvToGrey(std::span<const uint8_t> src, int width, int height, std::span<uint8_t> dst,
                                 int level) {
  return ImgScaleLuma(ImgYuvLuma(src, width, height), level, dst);
}

// A source rectangle (x1, y1 exclusive, cut to the source) reduced into a destination image from its top-left
// corner: halved by 2 x 2 means, or to two thirds by area means over 3 x 3 blocks. The size written.
struct ImgRegion {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};
ImgSize ImgHalveRegion(const QvoLumaView& src, ImgRegion region, std::span<uint8_t> dst, int dstWidth, int dstHeight);
ImgSize ImgScaleRegionTwoThirds(const QvoLumaView& src, ImgRegion region, std::span<uint8_t> dst, int dstWidth,
                                int dstHeight);

// The output rectangle's corners (0, 0), (w, 0), (w, h), (0, h) come from the source quad's corners in that order.
struct ImgWarpParams {
  uint16_t outWidth = 0;
  uint16_t outHeight = 0;
  std::array<int32_t, 8> sourceQuad{};
  uint16_t sourceWidth = 0;
  uint16_t sourceHeight = 0;
  ImgYuvOrder order = ImgYuvOrder::Yuyv;
};
// Bilinear resampling of the quad into the rectangle; samples outside the source read its nearest border pixel.
// False for a degenerate mapping or short buffers.
bool ImgWarpGrey(std::span<const uint8_t> src, std::span<uint8_t> dst, const ImgWarpParams& params);
// The same for packed YUV: luma bilinear, the chroma of the nearest source pair.
bool ImgWarpYuv(std::span<const uint8_t> src, std::span<uint8_t> dst, const ImgWarpParams& params);

}  // namespace kestro
