#include "decoders/qvo/capture/region_images.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "decoders/qvo/capture/context.h"
#include "decoders/qvo/imaging/pixel_lanes.h"

namespace kestro::qvo {
namespace {

// The binarisation's smoothing taps (1 4 6 4 1) / 16, two pixels apart, so that one module of a symbol enlarged by
// 2 still averages over its neighbours.
constexpr int kTapSpacing = 2;
constexpr int kTapShift = 4;
constexpr int kTapRound = 1 << (kTapShift - 1);

// Packed half-pixel bits; a set bit is light.
constexpr uint8_t kPixelBit = 1 << 0;
constexpr uint8_t kRightBit = 1 << 1;
constexpr uint8_t kBelowBit = 1 << 2;
constexpr uint8_t kCentreBit = 1 << 3;

constexpr uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

template <typename Get>
int Taps(Get get, int i) {
  return (get(i - 2 * kTapSpacing) + 4 * get(i - kTapSpacing) + 6 * get(i) + 4 * get(i + kTapSpacing) +
          get(i + 2 * kTapSpacing) + kTapRound) >>
         kTapShift;
}

// The doubling filter along one line of n samples (stride apart) into 2n outputs: the samples themselves at even
// positions, a four-tap cubic between them; the ends repeat their samples.
template <typename T>
void DoubleLine(const uint8_t* in, int inStride, T* out, int outStride, int n) {
  const auto p = [&](int k) { return int(in[k * inStride]); };
  const auto o = [&](int i) -> T& { return out[i * outStride]; };
  if (n < 4) {
    for (int k = 0; k < n; ++k) o(2 * k) = o(2 * k + 1) = T(p(k));
    return;
  }
  o(0) = o(1) = T(p(0));
  for (int k = 1; k <= n - 3; ++k) {
    o(2 * k) = T(p(k));
    o(2 * k + 1) = Clamp255((5 * (p(k) + p(k + 1)) - p(k - 1) - p(k + 2) + 4) >> 3);
  }
  o(2 * n - 4) = o(2 * n - 3) = T(p(n - 2));
  o(2 * n - 2) = o(2 * n - 1) = T(p(n - 1));
}

// The 3/2 filter along one line: every pair of samples gives three outputs.
void ThreeHalvesLine(const uint8_t* in, int inStride, uint8_t* out, int outStride, int n) {
  const auto p = [&](int k) { return int(in[k * inStride]); };
  const auto o = [&](int i) -> uint8_t& { return out[i * outStride]; };
  const int pairs = n / 2;
  if (pairs == 0) return;
  o(0) = uint8_t(p(0));
  o(1) = o(2) = uint8_t(p(1));
  for (int j = 1; j < pairs; ++j) {
    if (j == pairs - 1) {
      o(3 * j) = o(3 * j + 1) = uint8_t(p(2 * j));
      o(3 * j + 2) = uint8_t(p(2 * j + 1));
      break;
    }
    o(3 * j) = uint8_t(p(2 * j));
    o(3 * j + 1) = Clamp255((418 * p(2 * j + 1) + 209 * p(2 * j) - 38 * p(2 * j - 1) - 76 * p(2 * j + 2)) >> 9);
    o(3 * j + 2) = Clamp255((418 * p(2 * j + 1) + 209 * p(2 * j + 2) - 76 * p(2 * j) - 38 * p(2 * j + 3)) >> 9);
  }
}

}  // namespace

QvoCaptureContext& QvoCaptureState(QvoEngine& engine) {
  if (!engine.capture) engine.capture = std::make_shared<QvoCaptureContext>();
  return *engine.capture;
}

uint32_t QvoBuildEdgeMap(QvoEngine& engine, int mode, int gradientThreshold, int minimumLength) {
  if (mode != kQvoEdgeMapHalf && mode != kQvoEdgeMapQuarter) return 0;
  const QvoImageContext& image = engine.image;
  const std::span<const uint8_t> pixels(image.workPixels, size_t(image.workWidth) * image.workHeight);
  ImgGradientField& field = QvoCaptureState(engine).gradient;
  QvoSegmentList& segments = engine.work.segments;
  int count = 0;
  if (mode == kQvoEdgeMapQuarter) {
    const ImgStrongGradient strong =
        ImgQuarterGradient(pixels, image.workWidth, image.workHeight, field, gradientThreshold);
    engine.work.strongGradientMean = uint8_t(strong.meanGrey);
    count = ImgEdgeDirectionMap(field, gradientThreshold, minimumLength, segments);
  } else {
    int mean = 0;
    count = ImgEdgeDirectionMapHalf(pixels, image.workWidth, image.workHeight, field, gradientThreshold, minimumLength,
                                    segments, mean);
    engine.work.strongGradientMean = uint8_t(mean);
  }
  return uint32_t(count);
}

namespace {

// One row of packed bits against the vertically smoothed level; `n` pixels whose right neighbours are at +1.
// Eight pixels go at a time in 16-bit lanes (every intermediate stays within +-2100), then the rest one by one.
using namespace pixel_lanes;
using LanesU16 = uint16_t __attribute__((vector_size(16)));

PixelLanes LoadWords(const uint16_t* p) {
  LanesU16 v;
  std::memcpy(&v, p, sizeof v);
  return PixelLanes(v);
}

// Two sets of lanes holding values of 0 to 255 as sixteen bytes.
void StoreWide(uint8_t* out, PixelLanes low, PixelLanes high) {
  const WideBytes bytes = __builtin_shufflevector(WideBytes(low), WideBytes(high), 0, 2, 4, 6, 8, 10, 12, 14, 16, 18,
                                                  20, 22, 24, 26, 28, 30);
  std::memcpy(out, &bytes, sizeof bytes);
}

// The horizontal taps of one row. They run along the image as one sequence of pixels, so that the first and last
// pixels of a row reach into the rows beside it; only the image's own first and last pixels repeat.
void SmoothRow(const uint8_t* __restrict p, uint16_t* __restrict out, int w, ptrdiff_t before, ptrdiff_t after) {
  const int reach = 2 * kTapSpacing;
  const auto clamped = [&](int i) { return int(p[std::clamp<ptrdiff_t>(i, -before, w - 1 + after)]); };
  for (int x = 0; x < std::min(reach, w); ++x) out[x] = uint16_t(Taps(clamped, x));
  int x = reach;
  for (; x + 2 * kPixelLanes <= w - reach; x += 2 * kPixelLanes) {
    const WidePixels m2 = LoadWide(p + x - 4), m1 = LoadWide(p + x - 2), c = LoadWide(p + x), p1 = LoadWide(p + x + 2),
                     p2 = LoadWide(p + x + 4);
    const PixelLanes low = (m2.low + 4 * m1.low + 6 * c.low + 4 * p1.low + p2.low + kTapRound) >> kTapShift;
    const PixelLanes high = (m2.high + 4 * m1.high + 6 * c.high + 4 * p1.high + p2.high + kTapRound) >> kTapShift;
    const LanesU16 lowWords = LanesU16(low), highWords = LanesU16(high);
    std::memcpy(out + x, &lowWords, sizeof lowWords);
    std::memcpy(out + x + kPixelLanes, &highWords, sizeof highWords);
  }
  for (; x + kPixelLanes <= w - reach; x += kPixelLanes) {
    const PixelLanes sum = (LoadPixels(p + x - 4) + 4 * LoadPixels(p + x - 2) + 6 * LoadPixels(p + x) +
                            4 * LoadPixels(p + x + 2) + LoadPixels(p + x + 4) + kTapRound) >>
                           kTapShift;
    const LanesU16 words = LanesU16(sum);
    std::memcpy(out + x, &words, sizeof words);
  }
  for (; x < w - reach; ++x)
    out[x] = uint16_t((p[x - 4] + 4 * p[x - 2] + 6 * p[x] + 4 * p[x + 2] + p[x + 4] + kTapRound) >> kTapShift);
  for (x = std::max(w - reach, reach); x < w; ++x) out[x] = uint16_t(Taps(clamped, x));
}

void PackRow(const uint16_t* __restrict a, const uint16_t* __restrict b, const uint16_t* __restrict c,
             const uint16_t* __restrict d, const uint16_t* __restrict e, const uint8_t* __restrict p,
             const uint8_t* __restrict below, uint8_t* __restrict out, int n, int level) {
  int x = 0;
  const PixelLanes levels = PixelLanes{} + int16_t(level);
  const auto bits = [&](int at, PixelLanes pv, PixelLanes r, PixelLanes bv, PixelLanes dv) {
    const PixelLanes sm = (LoadWords(a + at) + 4 * LoadWords(b + at) + 6 * LoadWords(c + at) + 4 * LoadWords(d + at) +
                           LoadWords(e + at) + kTapRound) >>
                          kTapShift;
    const PixelLanes t = (levels + sm) / 2 + (sm - pv);
    return ((pv >= t) & kPixelBit) | ((2 * t <= pv + r) & kRightBit) | ((2 * t <= pv + bv) & kBelowBit) |
           ((4 * t <= pv + r + bv + dv) & kCentreBit);
  };
  for (; x + 2 * kPixelLanes <= n; x += 2 * kPixelLanes) {
    const WidePixels pv = LoadWide(p + x), r = LoadWide(p + x + 1), bv = LoadWide(below + x),
                     dv = LoadWide(below + x + 1);
    StoreWide(out + x, bits(x, pv.low, r.low, bv.low, dv.low),
              bits(x + kPixelLanes, pv.high, r.high, bv.high, dv.high));
  }
  for (; x + kPixelLanes <= n; x += kPixelLanes) {
    const PixelLanes sm = (LoadWords(a + x) + 4 * LoadWords(b + x) + 6 * LoadWords(c + x) + 4 * LoadWords(d + x) +
                           LoadWords(e + x) + kTapRound) >>
                          kTapShift;
    const PixelLanes pv = LoadPixels(p + x), r = LoadPixels(p + x + 1), bv = LoadPixels(below + x),
                     dv = LoadPixels(below + x + 1);
    const PixelLanes t = (levels + sm) / 2 + (sm - pv);
    const PixelLanes bits = ((pv >= t) & kPixelBit) | ((2 * t <= pv + r) & kRightBit) |
                            ((2 * t <= pv + bv) & kBelowBit) | ((4 * t <= pv + r + bv + dv) & kCentreBit);
    const ByteLanes packed = __builtin_convertvector(bits, ByteLanes);
    std::memcpy(out + x, &packed, sizeof packed);
  }
  for (; x < n; ++x) {
    const int sm = (a[x] + 4 * b[x] + 6 * c[x] + 4 * d[x] + e[x] + kTapRound) >> kTapShift;
    const int pv = p[x], r = p[x + 1], bv = below[x], dv = below[x + 1];
    // The level follows the local mean halfway, and the pixel's own distance from it sharpens the edges.
    const int t = (level + sm) / 2 + (sm - pv);
    out[x] = uint8_t((pv >= t ? kPixelBit : 0) | (2 * t <= pv + r ? kRightBit : 0) |
                     (2 * t <= pv + bv ? kBelowBit : 0) | (4 * t <= pv + r + bv + dv ? kCentreBit : 0));
  }
}

}  // namespace

void QvoBinarizeHalfPixel(QvoEngine& engine, const uint8_t* source, uint8_t* binary, int level) {
  const int w = engine.image.workWidth, h = engine.image.workHeight;
  if (w <= 0 || h <= 0 || source == nullptr || binary == nullptr) return;
  // Each row is smoothed along once, into a ring of the last rows that the vertical taps of the row being packed
  // reach; above the first row and below the last the taps repeat them.
  std::vector<uint16_t>& rows = QvoCaptureState(engine).smoothedRows;
  rows.resize(kQvoSmoothedRows * size_t(w));
  const auto slot = [&](int r) { return rows.data() + size_t(r) % kQvoSmoothedRows * size_t(w); };
  constexpr int kReach = 2 * kTapSpacing;
  static_assert(2 * kReach + 1 <= int(kQvoSmoothedRows));
  int smoothed = 0;
  // A one-pixel copy of the last column beside each row lets the last pixel be its own right neighbour.
  std::array<uint8_t, 2> lastP{}, lastBelow{};
  for (int y = 0; y < h; ++y) {
    for (; smoothed <= std::min(y + kReach, h - 1); ++smoothed)
      SmoothRow(source + size_t(smoothed) * size_t(w), slot(smoothed), w, ptrdiff_t(smoothed) * w,
                ptrdiff_t(h - 1 - smoothed) * w);
    const auto row = [&](int dy) { return slot(std::clamp(y + dy, 0, h - 1)); };
    const uint8_t* p = source + size_t(y) * size_t(w);
    const uint8_t* below = source + size_t(std::min(y + 1, h - 1)) * size_t(w);
    uint8_t* out = binary + size_t(y) * size_t(w);
    const uint16_t *a = row(-4), *b = row(-2), *c = row(0), *d = row(2), *e = row(4);
    PackRow(a, b, c, d, e, p, below, out, w - 1, level);
    const size_t last = size_t(w - 1);
    lastP = {p[last], p[last]};
    lastBelow = {below[last], below[last]};
    PackRow(a + last, b + last, c + last, d + last, e + last, lastP.data(), lastBelow.data(), out + last, 1, level);
  }
}

void QvoUpsampleRegion2x(uint8_t* dst, const uint8_t* source, int stride, const QvoRect& rect) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || rect.x0 < 0 || rect.y0 < 0 || rect.x1 > stride) return;
  const int outWidth = 2 * w;
  // Rows into the even output rows, then the odd rows from the even ones.
  for (int y = 0; y < h; ++y)
    DoubleLine(source + size_t(rect.y0 + y) * stride + size_t(rect.x0), 1, dst + size_t(2 * y) * outWidth, 1, w);
  const auto row = [&](int i) { return dst + size_t(i) * outWidth; };
  if (h < 4) {
    for (int k = 0; k < h; ++k) std::memcpy(row(2 * k + 1), row(2 * k), size_t(outWidth));
    return;
  }
  for (int k = 1; k <= h - 3; ++k) {
    const uint8_t *a = row(2 * k - 2), *b = row(2 * k), *c = row(2 * k + 2), *d = row(2 * k + 4);
    uint8_t* out = row(2 * k + 1);
    for (int x = 0; x < outWidth; ++x) out[x] = Clamp255((5 * (b[x] + c[x]) - a[x] - d[x] + 4) >> 3);
  }
  for (int i : {1, 2 * h - 3, 2 * h - 1}) std::memcpy(row(i), row(i - 1), size_t(outWidth));
}

void QvoUpsampleRegion3to2(uint8_t* dst, const uint8_t* source, int stride, uint8_t* scratch, const QvoRect& rect) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || rect.x0 < 0 || rect.y0 < 0 || rect.x1 > stride) return;
  const int outWidth = 3 * (w / 2);
  for (int y = 0; y < h; ++y)
    ThreeHalvesLine(source + size_t(rect.y0 + y) * stride + size_t(rect.x0), 1, scratch + size_t(y) * outWidth, 1, w);
  for (int x = 0; x < outWidth; ++x) ThreeHalvesLine(scratch + x, outWidth, dst + x, outWidth, h);
}

}  // namespace kestro::qvo
