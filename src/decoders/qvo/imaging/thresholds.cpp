#include "decoders/qvo/imaging/thresholds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "decoders/qvo/imaging/pixel_lanes.h"

namespace kestro {
namespace {

size_t Area(int width, int height) { return width <= 0 || height <= 0 ? 0 : static_cast<size_t>(width) * height; }

// The threshold t that maximises the between-class variance of [0, t] and (t, 255].
int OtsuThreshold(const std::array<uint32_t, 256>& histogram) {
  uint64_t total = 0;
  uint64_t weighted = 0;
  for (int i = 0; i < 256; ++i) {
    total += histogram[i];
    weighted += uint64_t{histogram[i]} * i;
  }
  if (total == 0) return 128;
  uint64_t below = 0;
  uint64_t belowWeighted = 0;
  double best = -1;
  int threshold = 128;
  for (int t = 0; t < 255; ++t) {
    below += histogram[t];
    belowWeighted += uint64_t{histogram[t]} * t;
    const uint64_t above = total - below;
    if (below == 0 || above == 0) continue;
    const double meanBelow = static_cast<double>(belowWeighted) / below;
    const double meanAbove = static_cast<double>(weighted - belowWeighted) / above;
    const double between = static_cast<double>(below) * above * (meanAbove - meanBelow) * (meanAbove - meanBelow);
    if (between > best) {
      best = between;
      threshold = t;
    }
  }
  return threshold;
}

// A sum of four grey levels, or four times a level, stays below 2^10 in a 16-bit lane.
using namespace pixel_lanes;

PixelLanes PackLanes(PixelLanes p, PixelLanes pr, PixelLanes pb, PixelLanes pd, PixelLanes t) {
  return ((p >= t) & 1) | ((p + pr >= 2 * t) & 2) | ((p + pb >= 2 * t) & 4) | ((p + pr + pb + pd >= 4 * t) & 8);
}

uint8_t PackPixel(int p, int pr, int pb, int pd, int t) {
  return static_cast<uint8_t>((p >= t ? 1 : 0) | (p + pr >= 2 * t ? 2 : 0) | (p + pb >= 2 * t ? 4 : 0) |
                              (p + pr + pb + pd >= 4 * t ? 8 : 0));
}

}  // namespace

void ImgPackHalfPixels(std::span<const uint8_t> grey, std::span<const uint8_t> level, int width, int height,
                       std::span<uint8_t> packed) {
  const size_t area = Area(width, height);
  if (area == 0 || grey.size() < area || level.size() < area || packed.size() < area) return;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &grey[static_cast<size_t>(y) * width];
    const uint8_t* rowBelow = &grey[static_cast<size_t>(std::min(y + 1, height - 1)) * width];
    const uint8_t* levels = &level[static_cast<size_t>(y) * width];
    uint8_t* out = &packed[static_cast<size_t>(y) * width];
    int x = 0;
    // Inside the row every pixel has its right neighbour; the last one is its own.
    for (; x + 2 * kPixelLanes < width; x += 2 * kPixelLanes) {
      const WidePixels p = LoadWide(row + x), pr = LoadWide(row + x + 1), pb = LoadWide(rowBelow + x),
                       pd = LoadWide(rowBelow + x + 1), t = LoadWide(levels + x);
      const PixelLanes low = PackLanes(p.low, pr.low, pb.low, pd.low, t.low);
      const PixelLanes high = PackLanes(p.high, pr.high, pb.high, pd.high, t.high);
      const WideBytes codes = __builtin_shufflevector(WideBytes(low), WideBytes(high), 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                                      18, 20, 22, 24, 26, 28, 30);
      std::memcpy(out + x, &codes, sizeof codes);
    }
    for (; x + kPixelLanes < width; x += kPixelLanes) {
      const PixelLanes p = LoadPixels(row + x), pr = LoadPixels(row + x + 1), pb = LoadPixels(rowBelow + x),
                       pd = LoadPixels(rowBelow + x + 1), t = LoadPixels(levels + x);
      const ByteLanes codes = __builtin_convertvector(PackLanes(p, pr, pb, pd, t), ByteLanes);
      std::memcpy(out + x, &codes, sizeof codes);
    }
    for (; x < width; ++x) {
      const int right = x + 1 < width ? x + 1 : x;
      out[x] = PackPixel(row[x], row[right], rowBelow[x], rowBelow[right], levels[x]);
    }
  }
}

namespace {

// Grey x 16 stays below 2^12, and every weighted sum of the two-sided exponential mean below 2^16 times that, so
// 32 bits hold the arithmetic of its 64-bit definition exactly.
struct ExpWeights {
  int32_t a = 0;     // the factor in 16-bit fixed point
  int32_t rest = 0;  // 65536 - a
  double both = 0;   // the weight of both passes together
};

// both * 65536 / weight, truncated. The division is exact in double precision (the dividend stays far below 2^53,
// so a quotient that is not whole lies farther from an integer than the rounding error) and cheaper than in 64 bits.
int32_t Normalised(int32_t both, const ExpWeights& k) {
  return static_cast<int32_t>(static_cast<double>(both * 65536) / k.both);
}

// The level a pixel is compared with: its mean grey (x 16, rounded) less a margin, at least 1.
uint8_t LevelOf(int32_t mean, int margin) {
  return static_cast<uint8_t>(std::clamp(((mean + 8) >> 4) - margin, 1, 255));
}

// Every sum of a row of both passes normalised, four at a time as the single ones are.
void NormaliseRow(int32_t* line, int count, const ExpWeights& k) {
  using Words = int32_t __attribute__((vector_size(16)));
  using Doubles = double __attribute__((vector_size(32)));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Words both;
    std::memcpy(&both, line + i, sizeof both);
    const Words normalised = __builtin_convertvector(__builtin_convertvector(both * 65536, Doubles) / k.both, Words);
    std::memcpy(line + i, &normalised, sizeof normalised);
  }
  for (; i < count; ++i) line[i] = Normalised(line[i], k);
}

// One row of grey levels, causal then anti-causal, into the row of means (grey x 16).
void SmoothRow(const uint8_t* grey, int count, const ExpWeights& k, int32_t* forward, int32_t* line) {
  int32_t acc = grey[0] * 16;
  for (int i = 0; i < count; ++i) {
    acc = (k.a * acc + k.rest * (grey[i] * 16)) >> 16;
    forward[i] = acc;
  }
  acc = grey[count - 1] * 16;
  for (int i = count - 1; i >= 0; --i) {
    const int32_t own = k.rest * (grey[i] * 16);
    acc = (k.a * acc + own) >> 16;
    // The centre pixel is in both passes; take it out once.
    line[i] = forward[i] + acc - (own >> 16);
  }
  NormaliseRow(line, count, k);
}

// Every column at once, row by row, so that the image is read in the order it lies in memory; each mean becomes
// its pixel's level as soon as it is known. Four columns go at a time in 32-bit lanes, the rest one by one; the
// lanes compute exactly what the single columns do.
void SmoothColumns(int32_t* mean, int width, int height, const ExpWeights& k, int margin, uint8_t* levels,
                   int32_t* forward, std::vector<int32_t>& acc) {
  using Words = int32_t __attribute__((vector_size(16)));
  using Doubles = double __attribute__((vector_size(32)));
  using Four = uint8_t __attribute__((vector_size(4)));
  constexpr int kAtOnce = 4;
  const auto load = [](const int32_t* p) {
    Words v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const auto store = [](int32_t* p, Words v) { std::memcpy(p, &v, sizeof v); };
  acc.assign(mean, mean + width);
  for (int y = 0; y < height; ++y) {
    const int32_t* row = mean + static_cast<size_t>(y) * width;
    int32_t* f = forward + static_cast<size_t>(y) * width;
    int x = 0;
    for (; x + kAtOnce <= width; x += kAtOnce) {
      const Words next = (k.a * load(&acc[x]) + k.rest * load(row + x)) >> 16;
      store(&acc[x], next);
      store(f + x, next);
    }
    for (; x < width; ++x) f[x] = acc[x] = (k.a * acc[x] + k.rest * row[x]) >> 16;
  }
  acc.assign(mean + static_cast<size_t>(height - 1) * width, mean + static_cast<size_t>(height) * width);
  for (int y = height - 1; y >= 0; --y) {
    const int32_t* row = mean + static_cast<size_t>(y) * width;
    const int32_t* f = forward + static_cast<size_t>(y) * width;
    uint8_t* out = levels + static_cast<size_t>(y) * width;
    int x = 0;
    for (; x + kAtOnce <= width; x += kAtOnce) {
      const Words own = k.rest * load(row + x);
      const Words next = (k.a * load(&acc[x]) + own) >> 16;
      store(&acc[x], next);
      const Words both = load(f + x) + next - (own >> 16);
      const Words normalised = __builtin_convertvector(__builtin_convertvector(both * 65536, Doubles) / k.both, Words);
      Words level = ((normalised + 8) >> 4) - margin;
      const Words low = level < 1, high = level > 255;  // all ones where true
      level = (level & ~(low | high)) | (low & 1) | (high & 255);
      const Four bytes = __builtin_convertvector(level, Four);
      std::memcpy(out + x, &bytes, sizeof bytes);
    }
    for (; x < width; ++x) {
      const int32_t own = k.rest * row[x];
      acc[x] = (k.a * acc[x] + own) >> 16;
      out[x] = LevelOf(Normalised(f[x] + acc[x] - (own >> 16), k), margin);
    }
  }
}

// Working memory that keeps its largest size from image to image. It is not cleared: every value is written before
// it is read.
template <typename T>
class Scratch {
 public:
  T* Take(size_t n) {
    if (n > size_) {
      data_ = std::make_unique_for_overwrite<T[]>(n);
      size_ = n;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<T[]> data_;
  size_t size_ = 0;
};

struct ExpBuffers {
  Scratch<int32_t> mean, forward;
  Scratch<uint8_t> level;
  std::vector<int32_t> acc;
};

}  // namespace

bool ImgExpSmooth(std::span<const uint8_t> src, std::span<uint8_t> packed, int width, int height, double factor) {
  // A pixel must lie this far below the local mean to read dark, so that paper and flat ink read light.
  constexpr int kFlatMargin = 4;
  const size_t area = Area(width, height);
  if (area == 0 || src.size() < area || packed.size() < area || !(factor >= 0 && factor < 1)) return false;
  // Grey x 16 in 16-bit fixed point factors, each pass causal then anti-causal; the two passes together weigh
  // every pixel of a row by factor^distance.
  ExpWeights k;
  k.a = static_cast<int32_t>(std::lround(factor * 65536));
  k.rest = 65536 - k.a;
  k.both = static_cast<double>(2 * 65536 - k.rest);
  // Kept from image to image, so that a frame of the same size allocates nothing.
  thread_local ExpBuffers buffers;
  int32_t* mean = buffers.mean.Take(area);
  int32_t* forward = buffers.forward.Take(area);  // a row's forward pass, then every column's
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    SmoothRow(&src[row], width, k, forward, mean + row);
  }
  uint8_t* level = buffers.level.Take(area);
  SmoothColumns(mean, width, height, k, kFlatMargin, level, forward, buffers.acc);
  ImgPackHalfPixels(src, std::span<const uint8_t>(level, area), width, height, packed);
  return true;
}

int ImgEstimateRegionThreshold(std::span<const uint8_t> image, int stride, int height, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, stride);
  y1 = std::min(y1, height);
  std::array<uint32_t, 256> histogram{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const size_t i = static_cast<size_t>(y) * stride + x;
      if (i < image.size()) ++histogram[image[i]];
    }
  }
  return OtsuThreshold(histogram);
}

int ImgEstimateThreshold(std::span<const uint8_t> image, int width, int height) {
  return ImgEstimateRegionThreshold(image, width, height, 0, 0, width, height);
}

int ImgEdgeWeightedMean(std::span<const uint8_t> image, int width, int height, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 1);
  y0 = std::max(y0, 1);
  x1 = std::min(x1, width - 1);
  y1 = std::min(y1, height - 1);
  if (Area(width, height) > image.size()) return 128;
  int64_t weights = 0;
  int64_t sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto at = [&](int dx, int dy) { return int{image[static_cast<size_t>(y + dy) * width + x + dx]}; };
      const int weight = std::abs(at(1, 0) - at(-1, 0)) + std::abs(at(0, 1) - at(0, -1));
      weights += weight;
      sum += int64_t{weight} * at(0, 0);
    }
  }
  return weights == 0 ? 128 : static_cast<int>(sum / weights);
}

bool ImgSmooth121(std::span<const uint8_t> src, int width, int height, int stride, std::span<uint16_t> dst) {
  if (Area(width, height) == 0 || stride < width || src.size() < static_cast<size_t>(stride) * (height - 1) + width ||
      dst.size() < Area(width, height)) {
    return false;
  }
  const auto at = [&](int x, int y) {
    return int{src[static_cast<size_t>(std::clamp(y, 0, height - 1)) * stride + std::clamp(x, 0, width - 1)]};
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto row = [&](int yy) { return at(x - 1, yy) + 2 * at(x, yy) + at(x + 1, yy); };
      dst[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(row(y - 1) + 2 * row(y) + row(y + 1));
    }
  }
  return true;
}

ImgDarkLight ImgCountDarkLight(std::span<const uint8_t> image, int width, int height, int threshold) {
  constexpr size_t kSampleStep = 4;
  const size_t area = std::min(Area(width, height), image.size());
  const uint32_t samples = uint32_t((area + kSampleStep - 1) / kSampleStep);
  if (threshold <= 0) return {0, samples};
  if (threshold > 255) return {samples, 0};
  // Four samples from sixteen pixels at a time: on a little-endian machine each sample is the low byte of a
  // 32-bit lane.
  static_assert(std::endian::native == std::endian::little);
  using Words = int32_t __attribute__((vector_size(16)));
  constexpr size_t kBlock = sizeof(Words);
  const Words level = Words{} + threshold;
  Words lanes{};
  size_t i = 0;
  for (; i + kBlock <= area; i += kBlock) {
    Words v;
    std::memcpy(&v, image.data() + i, sizeof v);
    lanes -= (v & 0xFF) >= level;  // a true comparison is -1
  }
  uint32_t light = uint32_t(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  for (; i < area; i += kSampleStep) light += image[i] >= threshold ? 1 : 0;
  return {samples - light, light};
}

void ImgBinarize(std::span<const uint8_t> src, std::span<uint8_t> dst, int width, int height, int threshold,
                 bool subPixel) {
  const size_t area = Area(width, height);
  if (area == 0 || src.size() < area || dst.size() < (subPixel ? 4 * area : area)) return;
  const auto code = [threshold](int sum, int count) { return static_cast<uint8_t>(sum > threshold * count ? 255 : 0); };
  if (!subPixel) {
    for (size_t i = 0; i < area; ++i) dst[i] = code(src[i], 1);
    return;
  }
  const int outWidth = 2 * width;
  for (int y = 0; y < height; ++y) {
    const int below = std::min(y + 1, height - 1);
    for (int x = 0; x < width; ++x) {
      const int right = std::min(x + 1, width - 1);
      const int p = src[y * width + x], pr = src[y * width + right];
      const int pb = src[below * width + x], pd = src[below * width + right];
      uint8_t* out = &dst[static_cast<size_t>(2 * y) * outWidth + 2 * x];
      out[0] = code(p, 1);
      out[1] = code(p + pr, 2);
      out[outWidth] = code(p + pb, 2);
      out[outWidth + 1] = code(p + pr + pb + pd, 4);
    }
  }
}

std::optional<ImgBitmapSize> ImgPackBits1bpp(std::span<uint8_t> codes, int width, int height, bool subPixel) {
  const ImgBitmapSize size{subPixel ? 2 * width : width, subPixel ? 2 * height : height};
  if (Area(size.width, size.height) == 0 || codes.size() < Area(size.width, size.height)) return std::nullopt;
  const size_t rowBytes = (static_cast<size_t>(size.width) + 7) / 8;
  // The packed bytes of a row never overtake the codes still to be read, so packing in place is safe.
  for (int y = 0; y < size.height; ++y) {
    const size_t from = static_cast<size_t>(y) * size.width;
    for (size_t byte = 0; byte < rowBytes; ++byte) {
      uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const size_t x = byte * 8 + bit;
        if (x < static_cast<size_t>(size.width) && codes[from + x] == 0) bits |= static_cast<uint8_t>(0x80 >> bit);
      }
      codes[y * rowBytes + byte] = bits;
    }
  }
  return size;
}

}  // namespace kestro
