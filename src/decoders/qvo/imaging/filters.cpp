/*
 * Edits frames in the caller's memory. Geometric operations lay a target over dst with Target and
 * send pixels through CopyPixel, which keeps the chroma byte that the target column has room for.
 * Tone operations that depend on a pixel's value alone fill a table for MapLuma; those that look
 * at neighbours read from a LumaCopy while they overwrite the frame. ImgGaussianBlur stands apart,
 * taking bare grey buffers and working in floating point.
 */
#include "decoders/qvo/imaging/filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kestro {
namespace {

// The chroma pair of pixel x: U and V in the order of the format.
struct Chroma {
  uint8_t u = 128;
  uint8_t v = 128;
};
Chroma ChromaAt(const ImgFrame& f, int x, int y) {
  // Two pixels share the four bytes luma, chroma, luma, chroma. Clearing the lowest bit of x finds
  // the start of the pair, so columns 6 and 7 both read from column 6.
  const uint8_t* pair = &f.data[(static_cast<size_t>(y) * f.width + (x & ~1)) * 2];
  const bool last = (x | 1) >= f.width;  // an odd width leaves the last pixel without a partner
  const uint8_t first = pair[1];
  const uint8_t second = last ? 128 : pair[3];
  return f.format == ImgPixelFormat::Yuyv ? Chroma{first, second} : Chroma{second, first};
}
void SetPixel(const ImgFrame& f, int x, int y, uint8_t luma, Chroma c) {
  uint8_t* p = &f.data[(static_cast<size_t>(y) * f.width + x) * f.PixelBytes()];
  p[0] = luma;
  if (f.format == ImgPixelFormat::Grey) return;
  // A pixel holds one chroma byte, and the parity of its column decides which: in Yuyv even
  // columns hold U and odd ones V, in Yvyu the reverse.
  const bool uSlot = (x % 2 == 0) == (f.format == ImgPixelFormat::Yuyv);
  p[1] = uSlot ? c.u : c.v;
}
// Goes through both U and V because source and target columns can differ in parity: the raw bytes
// of column 3 copied to column 4 would put V where Yuyv expects U.
void CopyPixel(const ImgFrame& from, int fx, int fy, const ImgFrame& to, int tx, int ty) {
  const Chroma c = from.format == ImgPixelFormat::Grey ? Chroma{} : ChromaAt(from, fx, fy);
  SetPixel(to, tx, ty, from.Luma(fx, fy), c);
}

ImgFrame Target(const ImgFrame& src, std::span<uint8_t> dst, int width, int height) {
  ImgFrame to{dst.data(), width, height, src.format};
  // An empty size or a short buffer gives a frame without data, which callers detect with Usable
  // before they write.
  return to.Bytes() > 0 && to.Bytes() <= dst.size() ? to : ImgFrame{};
}
bool Usable(const ImgFrame& f) { return f.data != nullptr && f.Bytes() > 0; }

std::vector<uint8_t> LumaCopy(const ImgFrame& f) {
  std::vector<uint8_t> luma(static_cast<size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) luma[static_cast<size_t>(y) * f.width + x] = f.Luma(x, y);
  }
  return luma;
}

void MapLuma(const ImgFrame& f, const std::array<uint8_t, 256>& table) {
  if (!Usable(f)) return;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) f.Luma(x, y) = table[f.Luma(x, y)];
  }
}

// Box means of the given radius by a summed-area table, the window cut at the border.
std::vector<uint8_t> BoxMean(const std::vector<uint8_t>& luma, int width, int height, int radius) {
  // The extra row and column of zeros let windows at the top or left border use the same four
  // lookups as the others. Entry (x, y) sums the pixels left of x and above y.
  std::vector<int64_t> sums(static_cast<size_t>(width + 1) * (height + 1), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      sums[(y + 1) * (width + 1) + x + 1] = luma[y * width + x] + sums[y * (width + 1) + x + 1] +
                                            sums[(y + 1) * (width + 1) + x] - sums[y * (width + 1) + x];
    }
  }
  std::vector<uint8_t> mean(luma.size());
  for (int y = 0; y < height; ++y) {
    // Bounds are half open and the area is counted after cutting, so borders are not darkened:
    // with radius 1 a corner averages 2 x 2 pixels and divides by 4, not 9.
    const int y0 = std::max(y - radius, 0), y1 = std::min(y + radius + 1, height);
    for (int x = 0; x < width; ++x) {
      const int x0 = std::max(x - radius, 0), x1 = std::min(x + radius + 1, width);
      const int64_t sum = sums[y1 * (width + 1) + x1] - sums[y0 * (width + 1) + x1] - sums[y1 * (width + 1) + x0] +
                          sums[y0 * (width + 1) + x0];
      const int64_t area = int64_t{x1 - x0} * (y1 - y0);
      mean[y * width + x] = static_cast<uint8_t>((sum + area / 2) / area);
    }
  }
  return mean;
}

void SigmaFilter(const ImgFrame& f, int radius, int sigma) {
  if (!Usable(f)) return;
  const std::vector<uint8_t> luma = LumaCopy(f);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const int centre = luma[static_cast<size_t>(y) * f.width + x];
      int sum = 0, count = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const int px = x + dx, py = y + dy;
          if (px < 0 || py < 0 || px >= f.width || py >= f.height) continue;
          const int v = luma[static_cast<size_t>(py) * f.width + px];
          // Leaving out distant values smooths noise but keeps edges: with centre 100 and sigma
          // 10, neighbours of 95 and 108 count and 130 does not. For sigma of 0 or more the centre
          // itself counts, so count is at least 1.
          if (std::abs(v - centre) <= sigma) {
            sum += v;
            ++count;
          }
        }
      }
      f.Luma(x, y) = static_cast<uint8_t>((sum + count / 2) / count);
    }
  }
}

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

const std::array<uint8_t, kImgMarkWidth * kImgMarkHeight>& ImgMarkBitmap() {
  // A neutral mark: a dark frame round a band of diagonal hatching, transparent between the hatches.
  static const auto mark = [] {
    std::array<uint8_t, kImgMarkWidth * kImgMarkHeight> bitmap{};
    for (int y = 0; y < kImgMarkHeight; ++y) {
      for (int x = 0; x < kImgMarkWidth; ++x) {
        const bool frame = x < 2 || y < 2 || x >= kImgMarkWidth - 2 || y >= kImgMarkHeight - 2;
        const bool hatch = (x + y) % 12 < 3;
        // The 128 between hatches must stay equal to kTransparent in ImgStampWatermark, or the
        // gaps would be stamped as grey.
        bitmap[y * kImgMarkWidth + x] = frame ? 40 : (hatch ? 200 : 128);
      }
    }
    return bitmap;
  }();
  return mark;
}

ImgSize ImgCrop(const ImgFrame& src, ImgRegion r, std::span<uint8_t> dst) {
  if (!Usable(src)) return {};
  r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, src.width), std::min(r.y1, src.height)};
  // This can widen the crop by one column: x0 = 5 and x1 = 9 give columns 4 to 8, five wide.
  if (src.format != ImgPixelFormat::Grey) r.x0 &= ~1;
  const ImgFrame to = Target(src, dst, r.x1 - r.x0, r.y1 - r.y0);
  if (!Usable(to) || r.x1 <= r.x0 || r.y1 <= r.y0) return {};
  for (int y = 0; y < to.height; ++y) {
    for (int x = 0; x < to.width; ++x) CopyPixel(src, r.x0 + x, r.y0 + y, to, x, y);
  }
  return {static_cast<uint16_t>(to.width), static_cast<uint16_t>(to.height)};
}

ImgSize ImgSubsample(const ImgFrame& src, int factor, std::span<uint8_t> dst) {
  if (!Usable(src) || factor < 1) return {};
  // Keeps the top-left pixel of each block without averaging and drops incomplete blocks: 10
  // columns at factor 3 give columns 0, 3 and 6.
  const ImgFrame to = Target(src, dst, src.width / factor, src.height / factor);
  if (!Usable(to)) return {};
  for (int y = 0; y < to.height; ++y) {
    for (int x = 0; x < to.width; ++x) CopyPixel(src, x * factor, y * factor, to, x, y);
  }
  return {static_cast<uint16_t>(to.width), static_cast<uint16_t>(to.height)};
}

ImgSize ImgRotate(const ImgFrame& src, int quarterTurns, std::span<uint8_t> dst) {
  // Pixels land where others are still to be read, so the target may not start at the source's
  // address.
  if (!Usable(src) || dst.data() == src.data) return {};
  // In C++ the remainder keeps the sign, so 4 is added before the second one: -1 becomes 3.
  const int turns = ((quarterTurns % 4) + 4) % 4;
  const bool sideways = turns % 2 == 1;
  const ImgFrame to = Target(src, dst, sideways ? src.height : src.width, sideways ? src.width : src.height);
  if (!Usable(to)) return {};
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      const int w = src.width, h = src.height;
      switch (turns) {
        case 0:
          CopyPixel(src, x, y, to, x, y);
          break;
        case 1:
          // The top-left pixel goes to the top right, column h - 1 of row 0. Partners of a YUV
          // pair land in different rows, and each passes on the chroma its new column calls for.
          CopyPixel(src, x, y, to, h - 1 - y, x);
          break;
        case 2:
          CopyPixel(src, x, y, to, w - 1 - x, h - 1 - y);
          break;
        default:
          CopyPixel(src, x, y, to, y, w - 1 - x);
          break;
      }
    }
  }
  return {static_cast<uint16_t>(to.width), static_cast<uint16_t>(to.height)};
}

void ImgInvert(const ImgFrame& frame) {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  MapLuma(frame, table);
}

void ImgTestPattern(const ImgFrame& f) {
  if (!Usable(f)) return;
  constexpr int kBars = 8;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      // Above, the bar number 0 .. 7 is found in whole numbers and then spread over 0 .. 255: at
      // width 80, column 35 is in bar 3 with luma 109. In the ramp below, max prevents a division
      // by zero at width 1.
      const int luma =
          y < f.height / 2 ? 255 * (x * kBars / f.width) / (kBars - 1) : 255 * x / std::max(f.width - 1, 1);
      SetPixel(f, x, y, static_cast<uint8_t>(luma), {});
    }
  }
}

void ImgSigmaFilter9(const ImgFrame& frame, int sigma) { SigmaFilter(frame, 4, sigma); }
void ImgSigmaFilter3x3(const ImgFrame& frame, int sigma) { SigmaFilter(frame, 1, sigma); }

void ImgFlattenIllumination(const ImgFrame& f, int radius) {
  if (!Usable(f) || radius < 1) return;
  const std::vector<uint8_t> luma = LumaCopy(f);
  const std::vector<uint8_t> background = BoxMean(luma, f.width, f.height, radius);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const size_t i = static_cast<size_t>(y) * f.width + x;
      // A pixel equal to its background becomes 128, and luma 50 on a background of 100 becomes
      // 64. Twice the background or more is cut to 255.
      f.Luma(x, y) = Clamp8(luma[i] * 128 / std::max<int>(background[i], 1));
    }
  }
}

void ImgUnsharpMask(const ImgFrame& f, int radius, int amountPercent) {
  if (!Usable(f) || radius < 1) return;
  const std::vector<uint8_t> luma = LumaCopy(f);
  const std::vector<uint8_t> blurred = BoxMean(luma, f.width, f.height, radius);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const size_t i = static_cast<size_t>(y) * f.width + x;
      // With luma 120, blur 100 and amount 50 the pixel rises by 10 to 130; overshoot at strong
      // edges needs the clamp.
      f.Luma(x, y) = Clamp8(luma[i] + (luma[i] - blurred[i]) * amountPercent / 100);
    }
  }
}

void ImgBrightnessContrast(const ImgFrame& frame, int brightness, int contrastPercent) {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = Clamp8((i - 128) * contrastPercent / 100 + 128 + brightness);
  MapLuma(frame, table);
}

void ImgStretch(const ImgFrame& f) {
  if (!Usable(f)) return;
  int low = 255, high = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      low = std::min<int>(low, f.Luma(x, y));
      high = std::max<int>(high, f.Luma(x, y));
    }
  }
  // A frame of a single luma has no range to stretch, and the division below would be by zero.
  if (high <= low) return;
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = Clamp8(((i - low) * 255 + (high - low) / 2) / (high - low));
  MapLuma(f, table);
}

void ImgGamma(const ImgFrame& frame, int gammaPercent) {
  if (gammaPercent <= 0) return;
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    // 0 and 255 stay put while the middle moves: at 200 percent 128 becomes 64, so values above
    // 100 darken.
    table[i] = Clamp8(static_cast<int>(std::lround(255 * std::pow(i / 255.0, gammaPercent / 100.0))));
  }
  MapLuma(frame, table);
}

void ImgStampWatermark(const ImgFrame& f, int x0, int y0) {
  if (!Usable(f)) return;
  constexpr uint8_t kTransparent = 128;
  const auto& mark = ImgMarkBitmap();
  // A negative origin skips the part of the mark outside the frame: x0 = -10 starts at mark column
  // 10, on frame column 0.
  for (int y = std::max(0, -y0); y < kImgMarkHeight && y0 + y < f.height; ++y) {
    for (int x = std::max(0, -x0); x < kImgMarkWidth && x0 + x < f.width; ++x) {
      const uint8_t v = mark[y * kImgMarkWidth + x];
      if (v != kTransparent) f.Luma(x0 + x, y0 + y) = v;
    }
  }
}

bool ImgGaussianBlur(std::span<const uint8_t> src, std::span<uint8_t> dst, int width, int height, int sigmaHundredths) {
  const size_t area = width <= 0 || height <= 0 ? 0 : static_cast<size_t>(width) * height;
  if (area == 0 || src.size() < area || dst.size() < area || sigmaHundredths <= 0) return false;
  // Young and van Vliet's third-order recursive filter, run forwards and backwards along rows, then columns.
  const double sigma = std::max(sigmaHundredths / 100.0, 0.5);
  const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330 : 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * sigma);
  const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q;
  const double b1 = 2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q;
  const double b2 = -(1.4281 * q * q + 1.26661 * q * q * q);
  const double b3 = 0.422205 * q * q * q;
  // Makes the weights of the input and the three earlier outputs add up to 1, so a flat area keeps
  // its grey.
  const double gain = 1 - (b1 + b2 + b3) / b0;
  std::vector<double> image(src.begin(), src.begin() + static_cast<ptrdiff_t>(area));
  std::vector<double> line(std::max(width, height));
  // Filters one row (stride 1) or column (stride width) in place. The forward pass has finished
  // reading line before the backward pass overwrites it.
  const auto filter = [&](double* start, int count, int stride) {
    for (int i = 0; i < count; ++i) line[i] = start[i * stride];
    const auto at = [&](int i) { return line[std::clamp(i, 0, count - 1)]; };
    std::vector<double> forward(count);
    for (int i = 0; i < count; ++i) {
      // Before its start the line is taken to continue at its first value; zeros there would
      // darken the border.
      const auto prev = [&](int k) { return i - k >= 0 ? forward[i - k] : at(0); };
      forward[i] = gain * at(i) + (b1 * prev(1) + b2 * prev(2) + b3 * prev(3)) / b0;
    }
    for (int i = count - 1; i >= 0; --i) {
      const auto next = [&](int k) { return i + k < count ? line[i + k] : forward[count - 1]; };
      line[i] = gain * forward[i] + (b1 * next(1) + b2 * next(2) + b3 * next(3)) / b0;
    }
    for (int i = 0; i < count; ++i) start[i * stride] = line[i];
  };
  for (int y = 0; y < height; ++y) filter(&image[static_cast<size_t>(y) * width], width, 1);
  for (int x = 0; x < width; ++x) filter(&image[x], height, width);
  // Rounding happens once, after both directions. As image is a full copy, dst may be the same
  // buffer as src.
  for (size_t i = 0; i < area; ++i) dst[i] = Clamp8(static_cast<int>(std::lround(image[i])));
  return true;
}

}  // namespace kestro
