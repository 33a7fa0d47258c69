// Sampling a scan segment of the working image into a grey profile, interpolating the profile and cutting it into
// bar and space widths.
#include "decoders/qvo/linear/line/sampling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

namespace {

// Sums of five pixels become their mean: x 819 / 4096.
constexpr int kFiveMeanFactor = 819;
constexpr int kFiveMeanShift = 12;
constexpr int kAcrossRadius = 2;  // pixels each side of the line averaged across it

uint8_t Pixel(const QvoImageContext& image, int x, int y) {
  return image.workPixels[size_t(y) * image.workWidth + size_t(x)];
}

}  // namespace

bool QvoClipSegment(const QvoImageContext& image, std::array<int32_t, 4>& s) {
  const int64_t xMax = image.workWidth - 1, yMax = image.workHeight - 1;
  if (xMax < 0 || yMax < 0) return false;
  double t0 = 0, t1 = 1;
  const double dx = s[2] - s[0], dy = s[3] - s[1];
  const auto clip = [&](double p, double q) {  // p t <= q
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!clip(-dx, s[0]) || !clip(dx, double(xMax - s[0])) || !clip(-dy, s[1]) || !clip(dy, double(yMax - s[1])))
    return false;
  if (t0 == 0 && t1 == 1) return true;
  const std::array<int32_t, 4> original = s;
  const auto at = [&](int32_t a, double d, double t, int64_t hi) {
    return int32_t(std::clamp<int64_t>(int64_t(std::lround(a + d * t)), 0, hi));
  };
  s = std::array<int32_t, 4>{at(original[0], dx, t0, xMax), at(original[1], dy, t0, yMax),
                             at(original[0], dx, t1, xMax), at(original[1], dy, t1, yMax)};
  return true;
}

namespace {

// Axis-parallel lines: a row (or column) copy, or with `flag` the mean of five pixels across the line.
uint32_t SampleStraight(const QvoImageContext& image, const std::array<int32_t, 4>& s, bool vertical, bool flag,
                        std::span<uint8_t> out) {
  const int along0 = vertical ? s[1] : s[0], along1 = vertical ? s[3] : s[2];
  const int across = vertical ? s[0] : s[1];
  const int acrossSize = vertical ? image.workWidth : image.workHeight;
  const int step = along1 >= along0 ? 1 : -1;
  const uint32_t count = std::min<uint32_t>(uint32_t(std::abs(along1 - along0) + 1), uint32_t(out.size()));
  const bool mean = flag && across >= kAcrossRadius && across <= acrossSize - 1 - kAcrossRadius;
  for (uint32_t i = 0; i < count; ++i) {
    const int a = along0 + step * int(i);
    if (!mean) {
      out[i] = vertical ? Pixel(image, across, a) : Pixel(image, a, across);
      continue;
    }
    int sum = 0;
    for (int k = -kAcrossRadius; k <= kAcrossRadius; ++k)
      sum += vertical ? Pixel(image, across + k, a) : Pixel(image, a, across + k);
    out[i] = uint8_t((sum * kFiveMeanFactor + (1 << (kFiveMeanShift - 1))) >> kFiveMeanShift);
  }
  return count;
}

// Two samples per diagonal step: the pixel, then the mean of the two pixels beside the way to the next one.
uint32_t SampleDiagonal(const QvoImageContext& image, const std::array<int32_t, 4>& s, std::span<uint8_t> out) {
  const int sx = s[2] >= s[0] ? 1 : -1, sy = s[3] >= s[1] ? 1 : -1;
  const int steps = std::abs(s[2] - s[0]);
  uint32_t n = 0;
  for (int i = 0; i < steps && n + 2 <= out.size(); ++i) {
    const int x = s[0] + sx * i, y = s[1] + sy * i;
    out[n++] = Pixel(image, x, y);
    out[n++] = uint8_t((Pixel(image, x + sx, y) + Pixel(image, x, y + sy) + 1) >> 1);
  }
  return n;
}

// One sample per step along the major axis, interpolated in eighths between the two pixels across it.
uint32_t SampleOblique(const QvoImageContext& image, const std::array<int32_t, 4>& s, bool yMajor,
                       std::span<uint8_t> out) {
  const int major0 = yMajor ? s[1] : s[0], major1 = yMajor ? s[3] : s[2];
  const int minor0 = yMajor ? s[0] : s[1], minor1 = yMajor ? s[2] : s[3];
  const int minorSize = yMajor ? image.workWidth : image.workHeight;
  const int steps = std::abs(major1 - major0);
  const int direction = major1 >= major0 ? 1 : -1;
  const int64_t step = (int64_t(minor1 - minor0) * 65536 + steps / 2) / steps;
  int64_t minor = int64_t(minor0) << 16;
  uint32_t count = std::min<uint32_t>(uint32_t(steps), uint32_t(out.size()));
  for (uint32_t i = 0; i < count; ++i, minor += step) {
    const int row = int(minor >> 16);
    // The pixel across must exist: a line toward the last row or column ends before it would need one beyond the
    // image. A line away from it starts there on a whole row, which takes nothing of the next.
    if (row < 0 || row > minorSize - 1 || (step > 0 && row > minorSize - 2)) {
      count = i;
      break;
    }
    const int next = std::min(row + 1, minorSize - 1);
    const int w = ((int((minor & 0xFFFF) >> 12) & 15) + 1) >> 1;
    const int major = major0 + direction * int(i);
    const int a = yMajor ? Pixel(image, row, major) : Pixel(image, major, row);
    const int b = yMajor ? Pixel(image, next, major) : Pixel(image, major, next);
    out[i] = uint8_t((a * (8 - w) + b * w + 4) >> 3);
  }
  return count;
}

}  // namespace

QvoSampledLine QvoSampleSegment(QvoEngine& engine, const std::array<int32_t, 4>& segment, std::span<uint8_t> out,
                                bool flag) {
  const QvoImageContext& image = engine.image;
  std::array<int32_t, 4> s = segment;
  if (!image.workPixels || !QvoClipSegment(image, s)) return {};
  const int dx = s[2] - s[0], dy = s[3] - s[1];
  if (dy == 0) return {QvoSampling::Horizontal, SampleStraight(image, s, false, flag, out)};
  if (dx == 0) return {QvoSampling::Vertical, SampleStraight(image, s, true, flag, out)};
  if (std::abs(dx) == std::abs(dy)) {
    engine.lineScan.diagonal = 1;
    return {QvoSampling::Diagonal, SampleDiagonal(image, s, out)};
  }
  if (std::abs(dx) > std::abs(dy)) return {QvoSampling::XMajor, SampleOblique(image, s, false, out)};
  return {QvoSampling::YMajor, SampleOblique(image, s, true, out)};
}

// ---------------------------------------------------------------------------------------------------------------
// Interpolation and block statistics

namespace {

constexpr int kBlock = 128;  // source samples per statistics block

// Gathers the statistics block by block and keeps those of the most active one.
class BlockStatistics {
 public:
  // One whole block of `samples` source samples (fewer for the last), blocks in order.
  void AddBlock(int block, int sum, int least, int most, uint32_t activity, int samples) {
    block_ = block;
    sum_ = sum;
    min_ = least;
    max_ = most;
    activity_ = activity;
    samples_ = samples;
    Close();
  }
  // Writes the best block's statistics into the element record and answers its activity.
  uint32_t Finish(QvoElementWidths& elements, int factor, int length) {
    Close();
    elements.centre = centre_ * factor;
    if (elements.centre < 1 || elements.centre >= length) elements.centre = length / 2;
    elements.blockMean = mean_;
    elements.blockMin = bestMin_;
    elements.blockMax = bestMax_;
    elements.profileLength = length;
    return best_;
  }

 private:
  void Close() {
    if (samples_ > 0 && activity_ > best_) {
      best_ = activity_;
      mean_ = samples_ == kBlock ? (sum_ + kBlock / 2) >> 7 : (sum_ + samples_ / 2) / samples_;
      bestMin_ = min_;
      bestMax_ = max_;
      centre_ = block_ * kBlock + samples_ / 2;
    }
    sum_ = 0;
    min_ = 0x7FFFFFFF;
    max_ = -0x7FFFFFFF;
    activity_ = 0;
    samples_ = 0;
  }

  int block_ = 0;
  int sum_ = 0, min_ = 0x7FFFFFFF, max_ = -0x7FFFFFFF, samples_ = 0;
  uint32_t activity_ = 0;
  uint32_t best_ = 1;  // a block must be more active than this to count
  int mean_ = 0, bestMin_ = 0, bestMax_ = 0, centre_ = 0;
};

// The smoothed source samples shared by the half-sample interpolator and the smoother.
int SmoothedStart(std::span<const uint8_t> p, int i) {
  const int n = int(p.size());
  const auto at = [&](int k) { return int(p[size_t(std::clamp(k, 0, n - 1))]); };
  if (i == 0) return at(0);
  return (at(i - 1) + 2 * at(i) + at(i + 1)) >> 2;
}

// The sum of |a[i] - b[i]| over n samples, four at a time in 32-bit lanes.
using StepLanes = int32_t __attribute__((vector_size(16)));
constexpr int kStepLanes = 4;
uint32_t SumOfSteps(const int* a, const int* b, int n) {
  int i = 0;
  uint32_t sum = 0;
  if (n >= kStepLanes) {
    StepLanes lanes{};
    for (; i + kStepLanes <= n; i += kStepLanes) {
      StepLanes x, y;
      std::memcpy(&x, a + i, sizeof x);
      std::memcpy(&y, b + i, sizeof y);
      const StepLanes step = x - y, sign = step >> 31;
      lanes += (step ^ sign) - sign;
    }
    for (int k = 0; k < kStepLanes; ++k) sum += uint32_t(lanes[k]);
  }
  for (; i < n; ++i) sum += uint32_t(std::abs(a[i] - b[i]));
  return sum;
}

// Block by block, so that the sums run without a test per sample; the activity of a sample is the step between its
// neighbours, the end samples standing in for the missing ones.
void Statistics(BlockStatistics& stats, std::span<const int> s) {
  const int n = int(s.size());
  const auto activityAt = [&](int i) {
    return uint32_t(std::abs(s[size_t(std::min(i + 1, n - 1))] - s[size_t(std::max(i - 1, 0))]));
  };
  for (int start = 0; start < n; start += kBlock) {
    const int end = std::min(start + kBlock, n);
    int sum = 0, least = 0x7FFFFFFF, most = -0x7FFFFFFF;
    for (int i = start; i < end; ++i) {
      sum += s[size_t(i)];
      least = std::min(least, s[size_t(i)]);
      most = std::max(most, s[size_t(i)]);
    }
    // The end samples of the profile clamp their neighbours; every other sample has both.
    const int innerFrom = std::max(start, 1), innerTo = std::min(end, n - 1);
    uint32_t activity = 0;
    for (int i = start; i < innerFrom; ++i) activity += activityAt(i);
    if (innerTo > innerFrom)
      activity += SumOfSteps(s.data() + innerFrom + 1, s.data() + innerFrom - 1, innerTo - innerFrom);
    for (int i = std::max(innerTo, innerFrom); i < end; ++i) activity += activityAt(i);
    stats.AddBlock(start / kBlock, sum, least, most, activity, end - start);
  }
}

uint16_t Clamped(int v) { return uint16_t(std::max(v, 0)); }

}  // namespace

uint32_t QvoInterpolateHalf(QvoEngine& engine, std::span<const uint8_t> p) {
  const int n = int(p.size());
  auto& out = engine.work.profile;
  if (n < 4 || 2 * n - 1 > int(out.size())) return 0;
  std::array<int, kQvoMaxGreySamples> smoothed;  // only the first n are written and read
  const std::span<int> s(smoothed.data(), size_t(n));
  const auto at = [&](int k) { return int(p[size_t(std::clamp(k, 0, n - 1))]); };
  for (int i = 0; i < std::min(3, n); ++i) s[size_t(i)] = SmoothedStart(p, i);
  const uint8_t* q = p.data();
  for (int i = 3; i + 1 < n; ++i) s[size_t(i)] = (q[i - 1] + 2 * q[i] + q[i + 1] + 2) >> 2;
  for (int i = std::max(3, n - 1); i < n; ++i) s[size_t(i)] = (at(i - 1) + 2 * at(i) + at(i + 1) + 2) >> 2;
  size_t o = 0;
  for (int i = 0; i <= n - 4; ++i) {
    const int before = s[size_t(std::max(i - 1, 0))];
    out[o++] = Clamped(s[size_t(i)]);
    out[o++] = Clamped((9 * (s[size_t(i)] + s[size_t(i) + 1]) - (before + s[size_t(i) + 2]) + 8) >> 4);
  }
  for (int i = n - 3; i < n; ++i) {
    out[o++] = Clamped(s[size_t(i)]);
    if (i + 1 < n) out[o++] = Clamped((s[size_t(i)] + s[size_t(i) + 1]) >> 1);
  }
  BlockStatistics stats;
  Statistics(stats, s);
  return stats.Finish(engine.elements, 2, int(o));
}

uint32_t QvoInterpolateQuarter(QvoEngine& engine, std::span<const uint8_t> p) {
  const int n = int(p.size());
  auto& out = engine.work.profile;
  if (n < 2 || 4 * n - 3 > int(out.size())) return 0;
  const auto at = [&](int k) { return int(p[size_t(std::clamp(k, 0, n - 1))]); };
  size_t o = 0;
  const auto emit = [&](int a, int b, int c, int d) {
    out[o++] = uint16_t(b);
    out[o++] = Clamped((108 * b + 34 * c - 4 * d - 10 * a + 64) >> 7);
    out[o++] = Clamped((9 * (b + c) - (a + d) + 8) >> 4);
    out[o++] = Clamped((34 * b + 108 * c - 4 * a - 10 * d + 64) >> 7);
  };
  // Only the first sample and the last two reach past an end.
  const int innerTo = std::max(n - 2, 1);
  for (int i = 0; i < std::min(1, n - 1); ++i) emit(at(i - 1), at(i), at(i + 1), at(i + 2));
  const uint8_t* q = p.data();
  for (int i = 1; i < innerTo; ++i) emit(q[i - 1], q[i], q[i + 1], q[i + 2]);
  for (int i = std::max(innerTo, 1); i + 1 < n; ++i) emit(at(i - 1), at(i), at(i + 1), at(i + 2));
  out[o++] = uint16_t(at(n - 1));
  std::array<int, kQvoMaxGreySamples> raw;  // only the first n are written and read
  for (int i = 0; i < n; ++i) raw[size_t(i)] = p[size_t(i)];
  BlockStatistics stats;
  Statistics(stats, std::span<const int>(raw.data(), size_t(n)));
  return stats.Finish(engine.elements, 4, int(o));
}

uint32_t QvoSmoothProfile(QvoEngine& engine, std::span<const uint8_t> p) {
  const int n = int(p.size());
  auto& out = engine.work.profile;
  if (n < 4 || n > int(out.size())) return 0;
  std::array<int, kQvoMaxGreySamples> smoothed;  // only the first n are written and read
  for (int i = 0; i < n; ++i) {
    if (i < 3)
      smoothed[size_t(i)] = SmoothedStart(p, i);
    else if (i < n - 3)  // every neighbour inside: i - 2 >= 1 and i + 1 <= n - 3
      smoothed[size_t(i)] = (p[size_t(i) - 2] + p[size_t(i) - 1] + p[size_t(i)] + p[size_t(i) + 1] + 2) >> 2;
    else
      smoothed[size_t(i)] = smoothed[size_t(i) - 1];  // the last three repeat the last mean
    out[size_t(i)] = Clamped(smoothed[size_t(i)]);
  }
  BlockStatistics stats;
  Statistics(stats, std::span<const int>(smoothed.data(), size_t(n)));
  return stats.Finish(engine.elements, 1, n);
}

// ---------------------------------------------------------------------------------------------------------------
// Binarising

namespace {

constexpr int kBoostBelow = 100;     // a block maximum this low doubles the samples
constexpr int kLowContrast = 100;    // block contrast below which the threshold adapts to it
constexpr int kQuietRunFactor = 16;  // a run this many times the one before it is a quiet zone
constexpr int kQuietRunLeast = 32;
constexpr int kChangesBeforeQuiet = 3;
constexpr uint16_t kLight = 1, kDark = 0;

struct Walker {
  std::span<const uint16_t> profile;
  int step = 2;
  int shift = 0;
  int meanShift = 4;
  int scale = 1;                   // 2 when boosted: the samples are doubled; the mean's shift of one less doubles
                                   // their local means
  const int32_t* means = nullptr;  // the local mean of every walked sample
};

// The local means (1 4 6 4 1) / 16 of the samples, step apart, for the samples from .. to: four at a time in 32-bit
// lanes, then the rest one by one. A boosted walk takes the sum of the raw taps over 8: the mean on the scale of its
// doubled samples, which it is compared with, rounded to the nearest as the mean of a shift of 4 is.
using MeanLanes = int32_t __attribute__((vector_size(16)));
using SampleLanes = uint16_t __attribute__((vector_size(8)));
constexpr int kMeanLanes = 4;
MeanLanes LoadSamples(const uint16_t* p) {
  SampleLanes v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, MeanLanes);
}
// Eight samples from one load, widened to two sets of lanes: interleaving the words with zeros makes the 32-bit
// lanes of a little-endian machine.
static_assert(std::endian::native == std::endian::little);
using WideSamples = uint16_t __attribute__((vector_size(16)));
struct WideMeans {
  MeanLanes low, high;
};
WideMeans LoadWide(const uint16_t* p) {
  WideSamples v;
  std::memcpy(&v, p, sizeof v);
  const WideSamples zero{};
  return {MeanLanes(__builtin_shufflevector(v, zero, 0, 8, 1, 9, 2, 10, 3, 11)),
          MeanLanes(__builtin_shufflevector(v, zero, 4, 12, 5, 13, 6, 14, 7, 15))};
}
void FillLocalMeans(const Walker& walker, int32_t* means, int from, int to) {
  const uint16_t* p = walker.profile.data();
  const int s = walker.step, shift = walker.meanShift;
  const int round = 1 << (shift - 1);
  int i = from;
  for (; i + 2 * kMeanLanes - 1 <= to; i += 2 * kMeanLanes) {
    const WideMeans m2 = LoadWide(p + i - 2 * s), m1 = LoadWide(p + i - s), c = LoadWide(p + i),
                    p1 = LoadWide(p + i + s), p2 = LoadWide(p + i + 2 * s);
    const MeanLanes low = (m2.low + 4 * m1.low + 6 * c.low + 4 * p1.low + p2.low + round) >> shift;
    const MeanLanes high = (m2.high + 4 * m1.high + 6 * c.high + 4 * p1.high + p2.high + round) >> shift;
    std::memcpy(means + i, &low, sizeof low);
    std::memcpy(means + i + kMeanLanes, &high, sizeof high);
  }
  for (; i + kMeanLanes - 1 <= to; i += kMeanLanes) {
    const MeanLanes taps = LoadSamples(p + i - 2 * s) + 4 * LoadSamples(p + i - s) + 6 * LoadSamples(p + i) +
                           4 * LoadSamples(p + i + s) + LoadSamples(p + i + 2 * s);
    const MeanLanes mean = (taps + round) >> shift;
    std::memcpy(means + i, &mean, sizeof mean);
  }
  for (; i <= to; ++i) {
    const int taps = p[i - 2 * s] + 4 * p[i - s] + 6 * p[i] + 4 * p[i + s] + p[i + 2 * s];
    means[i] = (taps + round) >> shift;
  }
}

// Walks from `from` toward `to` (inclusive), classifying samples against their local means; answers where it
// stopped. Both rules are compiled apart, as the walk runs over every sample of every line.
template <bool kDarkBelow, bool kStopAtQuietZone>
int WalkWith(const Walker& walker, std::span<uint8_t> classes, int from, int to, int level) {
  const int direction = to >= from ? 1 : -1;
  const uint16_t* p = walker.profile.data();
  const int32_t* means = walker.means;
  const int scale = walker.scale, shift = walker.shift;
  int changes = 0, lastChange = from, previousRun = 0;
  int previousClass = -1;
  int t = level;
  for (int i = from; i != to + direction; i += direction) {
    const int v = p[i] * scale;
    const int mu = means[i];
    const int threshold = mu - ((mu - t) >> shift);
    const int c = kDarkBelow ? (v < threshold ? kDark : kLight) : (v >= threshold ? kLight : kDark);
    classes[size_t(i)] = uint8_t(c);
    if (c == previousClass) continue;
    if (previousClass >= 0) t = (t + v + 1) >> 1;
    ++changes;
    const int run = std::abs(i - lastChange);
    if (kStopAtQuietZone && changes > kChangesBeforeQuiet &&
        run >= std::max(kQuietRunFactor * previousRun, kQuietRunLeast))
      return i;
    if (previousClass >= 0) previousRun = run;
    lastChange = i;
    previousClass = c;
  }
  return to;
}

int Walk(const Walker& walker, std::span<uint8_t> classes, int from, int to, int level, bool stopAtQuietZone,
         bool darkBelow) {
  if (darkBelow)
    return stopAtQuietZone ? WalkWith<true, true>(walker, classes, from, to, level)
                           : WalkWith<true, false>(walker, classes, from, to, level);
  return stopAtQuietZone ? WalkWith<false, true>(walker, classes, from, to, level)
                         : WalkWith<false, false>(walker, classes, from, to, level);
}

// Element widths from the classes between a and b into the element record; the first element reaches back to the
// profile's start and the last to its end.
void CollectWidths(QvoElementWidths& elements, std::span<const uint8_t> classes, int a, int b, int firstFrom,
                   bool merge, int limit) {
  uint32_t count = 0;
  int previous = firstFrom;
  uint32_t carry = 0;
  const auto append = [&](uint32_t width) {
    // A sliver takes the element before it into the next one; the next one holds them whatever its own width.
    if (merge && width < 2 && count > 0 && carry == 0) {
      carry = elements.widths[--count] + width;
      return;
    }
    if (count >= uint32_t(limit)) return;
    elements.widths[count++] = uint16_t(std::min<uint32_t>(width + carry, 0xFFFF));
    carry = 0;
  };
  for (int i = a + 1; i <= b; ++i) {
    if (classes[size_t(i)] == classes[size_t(i) - 1]) continue;
    append(uint32_t(i - previous));
    previous = i;
  }
  append(uint32_t(elements.profileLength - previous));
  if (carry && count < uint32_t(limit)) elements.widths[count++] = uint16_t(std::min<uint32_t>(carry, 0xFFFF));
  elements.widths[count] = 0;
  elements.count = count;
}

}  // namespace

uint16_t QvoBinarizeProfile(QvoEngine& engine, uint32_t step) {
  QvoElementWidths& elements = engine.elements;
  const int length = elements.profileLength;
  auto& classes = QvoLinear(engine).lineBuffers.classes;
  Walker walker{std::span<const uint16_t>(engine.work.profile.data(), size_t(length)), int(step)};
  int mean = elements.blockMean, least = elements.blockMin, most = elements.blockMax;
  if (most < kBoostBelow) {
    mean *= 2, least *= 2, most *= 2;
    walker.scale = 2;
    walker.meanShift = 3;
  }
  const int contrast = most - least;
  int h = 30;
  if (contrast < kLowContrast) {
    h = contrast / 4 + 5;
    if (h < 11) walker.step = 4;
  }
  walker.shift = h / 8;
  const int s = walker.step;
  const int centre = std::clamp(elements.centre, 2 * s, std::max(length - 2 * s - 1, 2 * s));
  if (length < 4 * s + 2) {
    elements.count = 0;
    elements.widths[0] = 0;
    return 0;
  }
  walker.means = QvoLinear(engine).lineBuffers.localMeans.data();
  FillLocalMeans(walker, QvoLinear(engine).lineBuffers.localMeans.data(), 2 * s, length - 2 * s - 1);
  const int a = Walk(walker, classes, centre, 2 * s, mean, true, true);
  const int b = Walk(walker, classes, centre + 1, length - 2 * s - 1, mean, true, true);
  CollectWidths(elements, classes, a, b, 0, true, kQvoMaxElements);
  return classes[size_t(a)] == kDark ? 1 : 0;
}

QvoProfileCut QvoBinarizeWholeProfile(QvoEngine& engine, uint32_t step, int32_t level, std::span<uint16_t> widths) {
  const QvoElementWidths& elements = engine.elements;
  const int length = elements.profileLength;
  auto& classes = QvoLinear(engine).lineBuffers.classes;
  Walker walker{std::span<const uint16_t>(engine.work.profile.data(), size_t(length)), int(step)};
  const int contrast = elements.blockMax - elements.blockMin;
  constexpr int kLow = 41, kMedium = 81;
  walker.shift = contrast < kLow ? 1 : contrast < kMedium ? 2 : 3;
  if (contrast < kLow) walker.step = 4;
  const int s = walker.step;
  constexpr size_t kMostWidths = 510;
  constexpr uint16_t kClosingWidth = 512;
  const size_t most = std::min(kMostWidths, widths.size() < 2 ? 0 : widths.size() - 2);
  if (length < 4 * s + 2 || widths.size() < 2) {
    if (!widths.empty()) widths[0] = 0;
    return {};
  }
  const int centre = std::clamp(elements.centre, 2 * s, length - 2 * s - 1);
  walker.means = QvoLinear(engine).lineBuffers.localMeans.data();
  FillLocalMeans(walker, QvoLinear(engine).lineBuffers.localMeans.data(), 2 * s, length - 2 * s - 1);
  Walk(walker, classes, centre, 2 * s, level, false, false);
  Walk(walker, classes, centre + 1, length - 2 * s - 1, level, false, false);
  // Every width from the first walked sample on, without merging, and then a wide closing element.
  const int lastWalked = length - 2 * s - 1;
  size_t count = 0;
  int previous = 2 * s;
  for (int i = 2 * s + 1; i <= lastWalked && count < most; ++i) {
    if (classes[size_t(i)] == classes[size_t(i) - 1]) continue;
    widths[count++] = uint16_t(i - previous);
    previous = i;
  }
  if (count < most) widths[count++] = uint16_t(lastWalked + 1 - previous);
  widths[count++] = kClosingWidth;
  widths[count] = 0;
  return {.firstColour = uint16_t(classes[size_t(2 * s)] == kDark ? 1 : 0), .count = uint32_t(count)};
}

}  // namespace kestro::qvo
