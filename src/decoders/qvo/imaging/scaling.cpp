#include "decoders/qvo/imaging/scaling.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "decoders/qvo/imaging/maths.h"

namespace kestro {
namespace {

size_t Area(int width, int height) { return width <= 0 || height <= 0 ? 0 : static_cast<size_t>(width) * height; }

bool Fits(const QvoLumaView& view, size_t bytes) {
  return view.pixels != nullptr && Area(view.width, view.height) > 0 && bytes >= Area(view.width, view.height);
}

ImgRegion CutToView(ImgRegion r, const QvoLumaView& view) {
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, view.width), std::min(r.y1, view.height)};
}

// Eight halved pixels, the rounded means of 2 x 2 blocks, from sixteen pixels of two rows: interleaving the bytes
// with zeros makes the 16-bit lanes of a little-endian machine.
static_assert(std::endian::native == std::endian::little);
using Bytes = uint8_t __attribute__((vector_size(16)));
using Words = uint16_t __attribute__((vector_size(16)));
constexpr int kHalvedAtOnce = 8;
void HalveSixteen(const uint8_t* top, const uint8_t* bottom, uint8_t* out) {
  const auto widened = [](const uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    const Bytes zero{};
    return std::pair{
        Words(__builtin_shufflevector(v, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
        Words(__builtin_shufflevector(v, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31))};
  };
  const auto [topLow, topHigh] = widened(top);
  const auto [bottomLow, bottomHigh] = widened(bottom);
  const Words low = topLow + bottomLow, high = topHigh + bottomHigh;
  const auto pairs = [](Words v) { return v + __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6); };
  const Words means = (__builtin_shufflevector(pairs(low), pairs(high), 0, 2, 4, 6, 8, 10, 12, 14) + 2) >> 2;
  const Bytes bytes =
      __builtin_shufflevector(Bytes(means), Bytes(means), 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14);
  std::memcpy(out, &bytes, kHalvedAtOnce);
}

// w0 x row0 + w1 x row1 for every pixel of a row (weights 1 or 2, so the sums stay below 2^10), eight at a time
// in 16-bit lanes.
void WeighRows(const uint8_t* row0, const uint8_t* row1, int w0, int w1, std::span<uint16_t> out) {
  using Lanes = uint16_t __attribute__((vector_size(16)));
  using Eight = uint8_t __attribute__((vector_size(8)));
  constexpr size_t kAtOnce = 8;
  const auto load = [](const uint8_t* p) {
    Eight v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Lanes);
  };
  size_t x = 0;
  for (; x + kAtOnce <= out.size(); x += kAtOnce) {
    const Lanes sum = uint16_t(w0) * load(row0 + x) + uint16_t(w1) * load(row1 + x);
    std::memcpy(&out[x], &sum, sizeof sum);
  }
  for (; x < out.size(); ++x) out[x] = static_cast<uint16_t>(w0 * row0[x] + w1 * row1[x]);
}

// Reduces a region by n source pixels to m output pixels per side, weighting by the area each source pixel shares
// with each output pixel: in units of 1 / (n m) of a source pixel.
ImgSize ReduceRegion(const QvoLumaView& src, ImgRegion region, int n, int m, std::span<uint8_t> dst, int dstWidth,
                     int dstHeight) {
  region = CutToView(region, src);
  const int outWidth = std::min((region.x1 - region.x0) * m / n, dstWidth);
  const int outHeight = std::min((region.y1 - region.y0) * m / n, dstHeight);
  if (outWidth <= 0 || outHeight <= 0 || dst.size() < Area(dstWidth, dstHeight)) return {};
  // The overlap of source pixel s with output pixel o along one axis, in units of 1 / m source pixel.
  const auto overlap = [n, m](int o, int s) {
    const int lo = std::max(o * n, s * m);
    const int hi = std::min((o + 1) * n, (s + 1) * m);
    return std::max(hi - lo, 0);
  };
  if (src.pixelStep == 1 && (n == 2 || n == 3) && m == n - 1) {
    // Halving and two thirds weigh each output's source pixels by (1, 1) or by (2, 1) and (1, 2) along each axis:
    // the same sums as below, read straight from the rows.
    const auto first = [n, m](int o) { return o * n / m; };
    const auto weights = [n](int o) {
      return n == 2 ? std::pair{1, 1} : o % 2 == 0 ? std::pair{2, 1} : std::pair{1, 2};
    };
    const int total = n * n;
    // Two thirds: each output row first weighs its two source rows, pixel by pixel, then pairs of outputs take
    // their three columns from that row.
    std::vector<uint16_t> weighed(n == 3 ? static_cast<size_t>(region.x1 - region.x0) : 0);
    for (int oy = 0; oy < outHeight; ++oy) {
      const auto [wy0, wy1] = weights(oy);
      const uint8_t* row0 = src.pixels + static_cast<size_t>(region.y0 + first(oy)) * src.width + region.x0;
      const uint8_t* row1 = row0 + src.width;
      uint8_t* out = &dst[static_cast<size_t>(oy) * dstWidth];
      int ox = 0;
      if (n == 2)
        for (; ox + kHalvedAtOnce <= outWidth; ox += kHalvedAtOnce)
          HalveSixteen(row0 + 2 * ox, row1 + 2 * ox, out + ox);
      if (n == 3) {
        WeighRows(row0, row1, wy0, wy1, weighed);
        for (; ox + 1 < outWidth; ox += 2) {
          const uint16_t* v = &weighed[static_cast<size_t>(first(ox))];
          out[ox] = static_cast<uint8_t>((2 * v[0] + v[1] + total / 2) / total);
          out[ox + 1] = static_cast<uint8_t>((v[1] + 2 * v[2] + total / 2) / total);
        }
      }
      for (; ox < outWidth; ++ox) {
        const auto [wx0, wx1] = weights(ox);
        const int sx = first(ox);
        const int sum = wy0 * (wx0 * row0[sx] + wx1 * row0[sx + 1]) + wy1 * (wx0 * row1[sx] + wx1 * row1[sx + 1]);
        out[ox] = static_cast<uint8_t>((sum + total / 2) / total);
      }
    }
    return {static_cast<uint16_t>(outWidth), static_cast<uint16_t>(outHeight)};
  }
  for (int oy = 0; oy < outHeight; ++oy) {
    for (int ox = 0; ox < outWidth; ++ox) {
      int64_t sum = 0;
      for (int sy = oy * n / m; sy <= ((oy + 1) * n - 1) / m; ++sy) {
        const int wy = overlap(oy, sy);
        for (int sx = ox * n / m; sx <= ((ox + 1) * n - 1) / m; ++sx) {
          sum += int64_t{wy} * overlap(ox, sx) * src.At(region.x0 + sx, region.y0 + sy);
        }
      }
      const int64_t total = int64_t{n} * n;
      dst[static_cast<size_t>(oy) * dstWidth + ox] = static_cast<uint8_t>((sum + total / 2) / total);
    }
  }
  return {static_cast<uint16_t>(outWidth), static_cast<uint16_t>(outHeight)};
}

// Source position of an output pixel centre, in 1/256 pixel; false where the map has no finite image.
bool SourceOf(const ImgProjective& map, int x, int y, int& sx, int& sy) {
  const int64_t u = 2 * int64_t{x} + 1, v = 2 * int64_t{y} + 1;  // pixel centres on a doubled lattice
  const int64_t w = map.W(u, v);
  if (w <= 0) return false;
  sx = static_cast<int>(ImgDiv64(map.X(u, v) * 256, w)) - 128;
  sy = static_cast<int>(ImgDiv64(map.Y(u, v) * 256, w)) - 128;
  return true;
}

int Bilinear(const QvoLumaView& view, int sx, int sy) {
  const int x = sx >> 8, y = sy >> 8, fx = sx & 255, fy = sy & 255;
  const auto at = [&](int px, int py) {
    return int{view.At(std::clamp(px, 0, view.width - 1), std::clamp(py, 0, view.height - 1))};
  };
  const int top = at(x, y) * (256 - fx) + at(x + 1, y) * fx;
  const int bottom = at(x, y + 1) * (256 - fx) + at(x + 1, y + 1) * fx;
  return (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
}

bool MapFor(const ImgWarpParams& p, ImgProjective& map) {
  constexpr int kParallelogramTolerance = 1;
  // Output pixel edges on the doubled lattice: 0 .. 2w.
  return Area(p.outWidth, p.outHeight) > 0 &&
         ImgRectToQuad(0, 0, 2 * p.outWidth, 2 * p.outHeight, p.sourceQuad, map, kParallelogramTolerance) == 1;
}

}  // namespace

bool ImgYuvToGrey(std::span<const uint8_t> packed, int width, int height, std::span<uint8_t> grey) {
  const size_t area = Area(width, height);
  if (area == 0 || packed.size() < 2 * area || grey.size() < area) return false;
  for (size_t i = 0; i < area; ++i) grey[i] = packed[2 * i];
  return true;
}

ImgSize ImgScaleLuma(const QvoLumaView& src, int level, std::span<uint8_t> dst) {
  if (level < 0 || level > 8 || !Fits(src, SIZE_MAX)) return {};
  const int block = 1 << level;
  const int width = src.width / block;
  const int height = src.height / block;
  if (width == 0 || height == 0 || dst.size() < Area(width, height)) return {};
  const int area = block * block;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) sum += src.At(x * block + dx, y * block + dy);
      }
      dst[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((sum + area / 2) / area);
    }
  }
  return {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

ImgSize ImgHalveRegion(const QvoLumaView& src, ImgRegion region, std::span<uint8_t> dst, int dstWidth, int dstHeight) {
  return ReduceRegion(src, region, 2, 1, dst, dstWidth, dstHeight);
}

ImgSize ImgScaleRegionTwoThirds(const QvoLumaView& src, ImgRegion region, std::span<uint8_t> dst, int dstWidth,
                                int dstHeight) {
  return ReduceRegion(src, region, 3, 2, dst, dstWidth, dstHeight);
}

bool ImgWarpGrey(std::span<const uint8_t> src, std::span<uint8_t> dst, const ImgWarpParams& p) {
  const QvoLumaView view{src.data(), p.sourceWidth, p.sourceHeight, 1};
  ImgProjective map;
  if (!Fits(view, src.size()) || dst.size() < Area(p.outWidth, p.outHeight) || !MapFor(p, map)) return false;
  for (int y = 0; y < p.outHeight; ++y) {
    for (int x = 0; x < p.outWidth; ++x) {
      int sx = 0, sy = 0;
      dst[static_cast<size_t>(y) * p.outWidth + x] =
          static_cast<uint8_t>(SourceOf(map, x, y, sx, sy) ? Bilinear(view, sx, sy) : 0);
    }
  }
  return true;
}

bool ImgWarpYuv(std::span<const uint8_t> src, std::span<uint8_t> dst, const ImgWarpParams& p) {
  const QvoLumaView luma = ImgYuvLuma(src, p.sourceWidth, p.sourceHeight);
  ImgProjective map;
  if (!Fits(luma, src.size() / 2) || dst.size() < 2 * Area(p.outWidth, p.outHeight) || !MapFor(p, map)) return false;
  // The chroma byte of an output pixel keeps the slot its parity gives it in either order.
  for (int y = 0; y < p.outHeight; ++y) {
    for (int x = 0; x < p.outWidth; ++x) {
      int sx = 0, sy = 0;
      const bool mapped = SourceOf(map, x, y, sx, sy);
      const size_t out = (static_cast<size_t>(y) * p.outWidth + x) * 2;
      dst[out] = static_cast<uint8_t>(mapped ? Bilinear(luma, sx, sy) : 0);
      const int nx = std::clamp((sx + 128) >> 8, 0, p.sourceWidth - 1);
      const int ny = std::clamp((sy + 128) >> 8, 0, p.sourceHeight - 1);
      const size_t pair = (static_cast<size_t>(ny) * p.sourceWidth + (nx & ~1)) * 2;
      const size_t chroma = pair + 1 + (x & 1) * 2;
      dst[out + 1] = mapped && chroma < src.size() ? src[chroma] : 128;
    }
  }
  return true;
}

}  // namespace kestro
