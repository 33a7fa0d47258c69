// Data Matrix symbols marked as separate dots: a window of the image is flattened, thresholded and labelled, the
// blobs' spacing and size tell whether they form a regular dot pattern, and the dots of the whole working image
// are then merged into solid modules by a grey-level closing sized by the gap between them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "decoders/qvo/api/decode_loop.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/imaging/filters.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

constexpr int kWindowSide = 128;
constexpr int kBackgroundBlur = 1000;  // sigma in hundredths of a pixel
// The count tested against this includes the background, so at most 999 components pass. The
// nearest-neighbour search compares every pair of them, and this limit bounds its cost.
constexpr int kMostLabels = 1000;
constexpr uint16_t kUnlabelled = 0xFFFF;
constexpr int kLeastDotArea = 5;  // pixels
// Larger than any squared distance within a window: opposite corners of 128 x 128 pixels give 127
// * 127 * 2 = 32258.
constexpr int32_t kFarAway = 0x100000;
constexpr int kLargestHalfWindow = 5;

struct Window {
  std::vector<uint8_t> grey;
  int width = 0, height = 0;
};

// The window's pixels with the slow changes of illumination divided out.
Window TakeWindow(const QvoLumaView& image, int x0, int y0, int w, int h) {
  Window window{std::vector<uint8_t>(size_t(w) * size_t(h)), w, h};
  int64_t sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t p = image.At(x0 + x, y0 + y);
      window.grey[size_t(y) * size_t(w) + size_t(x)] = p;
      sum += p;
    }
  const int mean = int(sum / std::max(1, w * h));
  std::vector<uint8_t> blurred(window.grey.size());
  // If the blur fails, the window serves as its own background, and the division below turns every
  // pixel into the mean.
  if (!ImgGaussianBlur(window.grey, blurred, w, h, kBackgroundBlur)) blurred = window.grey;
  for (size_t i = 0; i < window.grey.size(); ++i) {
    const int b = blurred[i], p = window.grey[i];
    // Scales the pixel by mean / background, rounded: with mean 120, background 80 and pixel 60
    // the result is (40 + 7200) / 80 = 90. A zero background would divide by zero, so it yields
    // the mean.
    window.grey[i] = uint8_t(b == 0 ? mean : std::clamp((b / 2 + mean * p) / b, 0, 255));
  }
  return window;
}

struct DotPattern {
  int spacing = 0;  // pixels, 0 for none
  float gap = 0;
  // 255 for light dots, 0 for dark ones; it is set even when no spacing was found.
  uint8_t polarity = 0;
};

DotPattern MeasureWindow(Window& window) {
  std::vector<uint8_t> binary(window.grey.size());
  DotPattern pattern;
  pattern.polarity = uint8_t(QvoDmBinarizeWindow(window.grey, binary, window.width, window.height));
  std::vector<uint16_t> labels(window.grey.size());
  const int count = QvoDmLabelComponents(binary, window.width, window.height, pattern.polarity, labels);
  // Zero means the labels ran out. A window without components gives 1, passes here and is turned
  // down by the statistics.
  if (count == 0 || count > kMostLabels) return pattern;
  pattern.spacing = QvoDmDotStatistics(labels, window.width, window.height, count, pattern.gap);
  return pattern;
}

// Running extremum over w pixels along lines of `count` samples `step` apart (van Herk / Gil-Werman). The rows are
// written up to r pixels from their end, a partial last block included; the columns only over their whole blocks.
template <typename Better>
void RunningExtremum(std::span<uint8_t> pixels, size_t first, int count, int step, int w, bool wholeLine,
                     std::vector<uint8_t>& f, std::vector<uint8_t>& g, Better better) {
  // A column of 128 samples with w = 5 uses only the first 125, and of these the samples 2 to 122
  // are written.
  const int n = wholeLine ? count : count / w * w;
  if (n < w) return;
  f.resize(size_t(n));
  g.resize(size_t(n));
  const auto at = [&](int i) -> uint8_t& { return pixels[first + size_t(i) * size_t(step)]; };
  // Within each block of w samples, f holds the extremum from the block's start up to i and g the
  // one from i to the block's end. Both are complete before anything is written back, which is
  // what permits working in place.
  for (int s = 0; s < n; s += w) {
    const int end = std::min(s + w, n);
    f[size_t(s)] = at(s);
    for (int i = s + 1; i < end; ++i) f[size_t(i)] = better(f[size_t(i) - 1], at(i));
    g[size_t(end - 1)] = at(end - 1);
    for (int i = end - 2; i >= s; --i) g[size_t(i)] = better(g[size_t(i) + 1], at(i));
  }
  const int r = w / 2;
  // A window of odd width w touches at most two blocks, so two lookups cover it. With w = 5 and i
  // = 6, g[4] is sample 4 alone and f[8] covers samples 5 to 8.
  for (int i = r; i < n - r; ++i) at(i) = better(g[size_t(i - r)], f[size_t(i + r)]);
}

// The row pass followed by the column pass gives the extremum over a w x w square. Growth reaches
// w / 2 pixels each way but the erosion takes back only one, so with w = 5 a dot stays one pixel
// larger on each side, away from the image border.
template <typename Better, typename Worse>
void Close(std::span<uint8_t> pixels, int width, int height, int w, bool odd, Better better, Worse worse) {
  std::vector<uint8_t> f, g;
  for (int y = 0; y < height; ++y) RunningExtremum(pixels, size_t(y) * size_t(width), width, 1, w, true, f, g, better);
  for (int x = 0; x < width; ++x) RunningExtremum(pixels, size_t(x), height, width, w, false, f, g, better);
  const auto px = [&](int x, int y) -> uint8_t& { return pixels[size_t(y) * size_t(width) + size_t(x)]; };
  if (odd) {  // one more pixel of growth: a 2 x 2 extremum
    for (int y = 1; y < height; ++y)
      for (int x = 1; x < width; ++x) {
        const uint8_t v = px(x, y);
        // The three neighbours written were visited earlier in this scan, so v is still the value
        // from before it and growth cannot run on across the image.
        for (uint8_t* n : {&px(x - 1, y), &px(x - 1, y - 1), &px(x, y - 1)}) *n = better(*n, v);
      }
  }
  // A 3 x 3 erosion with the other extremum, forward and backward.
  for (int y = 1; y < height; ++y)
    for (int x = 1; x < width; ++x) {
      const uint8_t v = px(x, y);
      for (uint8_t* n : {&px(x - 1, y), &px(x - 1, y - 1), &px(x, y - 1)}) *n = worse(*n, v);
    }
  // The forward scan gave each pixel the extremum of itself and its right and lower neighbours;
  // this one adds the left and upper side. Together they make a centred 3 x 3 window, where one
  // scan alone would shift the shapes.
  for (int y = height - 2; y >= 0; --y)
    for (int x = width - 2; x >= 0; --x) {
      const uint8_t v = px(x, y);
      for (uint8_t* n : {&px(x + 1, y), &px(x + 1, y + 1), &px(x, y + 1)}) *n = worse(*n, v);
    }
}

// Plain functions, because the overloaded std::max and std::min cannot be deduced as template
// arguments.
uint8_t Max(uint8_t a, uint8_t b) { return std::max(a, b); }
uint8_t Min(uint8_t a, uint8_t b) { return std::min(a, b); }

}  // namespace

int QvoDmBinarizeWindow(std::span<const uint8_t> grey, std::span<uint8_t> binary, int w, int h) {
  std::array<uint32_t, 256> histogram{};
  // Only the middle half of the window in each direction feeds the histogram, while the threshold
  // is applied to the whole window.
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) ++histogram[grey[size_t(y) * size_t(w) + size_t(x)]];
  // Clipped pixels would otherwise form false peaks at the two ends.
  histogram[0] = histogram[255] = 0;
  for (int pass = 0; pass < 2; ++pass) {
    std::array<uint32_t, 256> s{};
    for (int i = 1; i < 255; ++i)
      s[size_t(i)] = (histogram[size_t(i) - 1] + 2 * histogram[size_t(i)] + histogram[size_t(i) + 1]) / 4;
    s[0] = (3 * histogram[0] + histogram[1]) / 16;
    s[255] = (3 * histogram[255] + histogram[254]) / 16;
    histogram = s;
  }
  int peak = 0;
  // Equal counts keep the darkest level. The peak itself is counted with the upper part below.
  for (int i = 1; i < 256; ++i)
    if (histogram[size_t(i)] > histogram[size_t(peak)]) peak = i;
  uint64_t belowSum = 0, belowCount = 0, aboveSum = 0, aboveCount = 0;
  for (int i = 0; i < 256; ++i) {
    (i < peak ? belowSum : aboveSum) += uint64_t(i) * histogram[size_t(i)];
    (i < peak ? belowCount : aboveCount) += histogram[size_t(i)];
  }
  // Stays at the peak when one side of it is empty, since no mean could be formed there.
  int threshold = peak;
  if (belowCount > 0 && aboveCount > 0) {
    const QvoThresholdPair pair =
        QvoThreeClassThresholds(histogram, int(belowSum / belowCount), int(aboveSum / aboveCount));
    const auto count = [&](int t) { return histogram[size_t(std::clamp(t, 0, 255))]; };
    // Of the two thresholds, the one in the emptier bin separates the classes with fewer doubtful
    // pixels; on a tie the high one is taken.
    threshold = count(pair.low) < count(pair.high) ? pair.low : pair.high;
  }
  size_t light = 0;
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    binary[i] = grey[i] > threshold ? 255 : 0;
    if (binary[i]) ++light;
  }
  // The less frequent class is taken as the dots; an exact half counts as light dots.
  return light > size_t(w) * size_t(h) - light ? 0 : 255;
}

int QvoDmLabelComponents(std::span<const uint8_t> binary, int w, int h, uint32_t value, std::span<uint16_t> labels) {
  std::vector<uint16_t> table(65536, kUnlabelled);
  std::fill(labels.begin(), labels.end(), kUnlabelled);
  int next = 1;
  const auto at = [&](int x, int y) -> uint16_t& { return labels[size_t(y) * size_t(w) + size_t(x)]; };
  // The outermost pixels stay unlabelled, so the four neighbour reads need no bounds checks.
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      if (binary[size_t(y) * size_t(w) + size_t(x)] != value) continue;
      const std::array<uint16_t, 4> n = {at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)};
      const uint16_t m = *std::min_element(n.begin(), n.end());
      // Labels in use are below next, so this holds only when all four neighbours are unlabelled.
      if (m > next) {
        if (next >= kUnlabelled - 1) return 0;
        at(x, y) = uint16_t(next);
        table[size_t(next)] = uint16_t(next);
        ++next;
        continue;
      }
      at(x, y) = m;
      // Labels that meet at this pixel are pointed at the smallest of them, so an entry never
      // exceeds its own index.
      for (const uint16_t l : n)
        if (l != kUnlabelled && table[l] > m) table[l] = m;
    }
  table[kUnlabelled] = 0;
  // Ascending order matters: the smaller label an entry points to is already settled. With 2
  // pointing to 1 and 3 to 2, label 3 ends at 1.
  for (int i = 1; i < next; ++i) table[size_t(i)] = table[table[size_t(i)]];
  // Consecutive numbers in label order: an entry beyond the last root seen starts a new number, a smaller one takes
  // the number its entry already has.
  std::vector<uint16_t> number(size_t(next) + 1, 0);
  int last = 0, lastRoot = 0;
  // Entries 1, 1, 3 become the numbers 1, 1, 2, and the function returns 3.
  for (int i = 1; i < next; ++i) {
    const uint16_t entry = table[size_t(i)];
    if (entry > lastRoot) {
      number[entry] = uint16_t(++last);
      lastRoot = entry;
    }
    table[size_t(i)] = number[entry];
  }
  for (uint16_t& l : labels) l = l == kUnlabelled ? 0 : table[l];
  // The background counts as one, which keeps an empty window (1) apart from running out of labels
  // (0).
  return last + 1;
}

int QvoDmDotStatistics(std::span<const uint16_t> labels, int w, int h, int n, float& gap) {
  gap = 0;
  const size_t labelCount = size_t(n);
  std::vector<int64_t> sumX(labelCount), sumY(labelCount);
  std::vector<int32_t> area(labelCount), distance(labelCount, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t l = labels[size_t(y) * size_t(w) + size_t(x)];
      if (l >= n) continue;
      sumX[l] += x;
      sumY[l] += y;
      ++area[l];
    }
  std::vector<QvoPoint> centre(labelCount);
  int valid = 0;
  for (int l = 1; l < n; ++l) {
    // A zero area marks a speck as invalid for all later steps.
    if (area[size_t(l)] < kLeastDotArea) {
      area[size_t(l)] = 0;
      continue;
    }
    const int a = area[size_t(l)];
    centre[size_t(l)] = {int32_t((sumX[size_t(l)] + a / 2) / a), int32_t((sumY[size_t(l)] + a / 2) / a)};
    ++valid;
  }
  // The background gathered pixels as label 0 and must not count as a dot.
  area[0] = 0;
  distance[0] = kFarAway;
  // A frame without a valid dot has no median to read.
  if (valid == 0) return 0;
  for (int l = 1; l < n; ++l) {
    if (area[size_t(l)] == 0) continue;
    int32_t best = kFarAway;
    for (int k = 1; k < n; ++k)
      if (k != l && area[size_t(k)] != 0)
        best = int32_t(std::min<int64_t>(best, QvoDistanceSquared(centre[size_t(l)].x, centre[size_t(l)].y,
                                                                  centre[size_t(k)].x, centre[size_t(k)].y)));
    distance[size_t(l)] = best;
  }
  const auto zerosFirst = [](std::vector<int32_t>& list) {
    std::stable_partition(list.begin(), list.end(), [](int32_t v) { return v == 0; });
  };
  // Both lists must have their valid entries begin at z. The background is a zero among the areas
  // but kFarAway among the distances; the stable partition leaves it at z - 1, just before the
  // valid distances, so the sort does not touch it.
  zerosFirst(area);
  zerosFirst(distance);
  const int z = int(std::count(area.begin(), area.end(), 0));
  std::sort(area.begin() + z, area.begin() + z + valid);
  std::sort(distance.begin() + z, distance.begin() + std::min<int>(n, z + valid));
  // The lower median: with four valid dots it is the second smallest.
  const int32_t d = distance[size_t(z + (valid - 1) / 2)], a = area[size_t(z + (valid - 1) / 2)];
  const double spacing = std::sqrt(double(d)), radius = std::sqrt(a / 3.1416);
  int nearD = 0, nearA = 0;
  // The last, largest entry is not counted, so at least six valid dots are needed to reach the
  // minimum of five.
  for (int k = z; k <= n - 2; ++k) {
    if (std::abs(distance[size_t(k)] - d) <= d / 4) ++nearD;
    if (std::abs(area[size_t(k)] - a) <= a / 4) ++nearA;
  }
  const int need = valid < 15 ? 5 : valid / 3;
  // Areas must agree with their median at least need times, distances half as often: 30 dots
  // require 10 and 5.
  if (nearA < need || need > 2 * nearD) return 0;
  // With a median squared distance of 100 and a median area of 50, the radius is about 3.99, the
  // gap about 2.01 and the returned spacing 10.
  gap = float(spacing * 0.5) - float(radius) + 1.0f;
  return int(float(spacing * 0.5) * 2 + 0.5f);
}

// Only the centre of the rectangle matters for the measurement, not its size.
uint8_t QvoDataMatrixScanRect(QvoEngine&, const QvoLumaView& image, const QvoRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0 || image.width < kWindowSide || image.height < kWindowSide) return 0;
  const int cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
  // The half width shrinks near a border to keep the window inside the image: a centre at column
  // 20 gives columns 0 to 39.
  const int hx = std::min({cx, kWindowSide / 2, image.width - 1 - cx});
  const int hy = std::min({cy, kWindowSide / 2, image.height - 1 - cy});
  if (hx <= 1 || hy <= 1) return 0;
  Window window = TakeWindow(image, cx - hx, cy - hy, 2 * hx, 2 * hy);
  return uint8_t(MeasureWindow(window).spacing);
}

void QvoDmMergeDots(std::span<uint8_t> pixels, int width, int height, int g, uint8_t polarity) {
  const int k = g / 2;
  // Only g from 2 to 11 has an effect; other values leave the pixels unchanged.
  if (k < 1 || k > kLargestHalfWindow) return;
  if (polarity == 255)
    Close(pixels, width, height, 2 * k + 1, g % 2 == 1, Max, Min);
  else
    Close(pixels, width, height, 2 * k + 1, g % 2 == 1, Min, Max);
}

bool QvoDataMatrixScanImage(QvoEngine& engine, uint8_t& polarity, uint8_t& dotSpacing) {
  const QvoLumaView image = engine.image.Working();
  const int w = std::min(image.width, kWindowSide), h = std::min(image.height, kWindowSide);
  // Labelling skips the border, so a smaller image would have no pixel to label.
  if (w < 3 || h < 3) return false;
  Window window = TakeWindow(image, image.width / 2 - w / 2, image.height / 2 - h / 2, w, h);
  const DotPattern pattern = MeasureWindow(window);
  // The outputs keep their old values when no pattern is found.
  if (pattern.spacing <= 0) return false;
  // Rounded to the nearest integer: a gap of 2.3 gives 5, hence a half-window of 2 and the extra
  // pixel of growth.
  const int g = int(2 * pattern.gap + 0.5f);
  // Only the decode loop's own copy of the working image may be merged in place.
  QvoDecodeLoopBuffers* buffers = engine.loopBuffers.get();
  if (buffers && image.pixels == buffers->region.data())
    QvoDmMergeDots({buffers->region.data(), size_t(image.width) * size_t(image.height)}, image.width, image.height, g,
                   pattern.polarity);
  // Reported whether or not the dots were merged.
  polarity = pattern.polarity;
  // Fits a byte, since no two centres in the window are more than about 180 pixels apart.
  dotSpacing = uint8_t(pattern.spacing);
  return true;
}

}  // namespace kestro::qvo
