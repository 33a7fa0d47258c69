// The module counts of a Data Matrix candidate: lines sampled just inside its two timing sides are turned into run
// lengths, the most common length of a light-dark pair gives the module pitch, and the count is fitted to the
// symbol sizes.
#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/matrix/datamatrix/dm_context.h"

namespace kestro::qvo {

namespace {

// Marks a line without a usable profile, and also serves as the starting value that a first good
// line must beat.
constexpr int kNoDeviation = 100000;
constexpr int kMaxPairs = 500;
constexpr int kPairHistogramBins = 128;
constexpr int kTrialLines = 8;         // each a pixel further inside the symbol
constexpr int kLeastRunsSideP2P3 = 6;  // more than 5 runs
constexpr int kLeastRunsSideP1P3 = 7;  // more than 6 runs
constexpr int kLeastModules = 6;

// The longer of the two axis distances, used as the length of a line in pixels.
int Chebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

QvoPoint PerPixel(QvoPoint along, int length) {
  return {QvoSafeDivide(along.x * kQvoOnePixel, length), QvoSafeDivide(along.y * kQvoOnePixel, length)};
}

// One timing side: the best of the trial lines moved inward, and where the final line lies.
struct SideMeasure {
  int modules = 0;
  // This and the start below are overwritten by every trial line, so they describe the last one,
  // not the line that gave the module count.
  int samplesOfLastLine = 0;
  int startOfLastLine = 0;
};

// A later line replaces the best one only if it has at least as many runs, no larger deviation and
// at least as many modules. The result is empty if no line reaches the least runs and modules.
// Both buffers are scratch and end up holding the last line's data.
std::optional<SideMeasure> MeasureSide(QvoEngine& engine, QvoPoint from, QvoPoint to, QvoPoint inward,
                                       std::span<uint8_t> samples, std::span<uint8_t> runs, int leastRuns) {
  const QvoImageFrames& frames = engine.image;
  int bestDeviation = kNoDeviation, bestRuns = 0, bestModules = 0;
  SideMeasure side;
  for (int k = 0; k < kTrialLines; ++k) {
    const QvoPoint shift = QvoStep(inward, k);
    // The run profile also looks at the sample just after the line, so leftovers of a longer
    // previous line must be cleared.
    std::fill(samples.begin(), samples.end(), uint8_t{0});
    const int n = QvoSampleLine(frames, from - shift, to - shift, samples);
    QvoDespeckleLine(frames, samples.first(size_t(n)));
    // A failed profile has zero runs, so the test below skips it.
    const QvoDmProfile profile = QvoDmRunProfile(frames, samples, n, runs).value_or(QvoDmProfile{0, 0, kNoDeviation});
    side.samplesOfLastLine = n;
    side.startOfLastLine = profile.start;
    if (profile.deviation > bestDeviation || profile.runCount < bestRuns || profile.runCount < leastRuns) continue;
    bestRuns = profile.runCount;
    const QvoDmCount count = QvoDmModuleCount(frames, samples, n, runs);
    if (count.modules >= bestModules && count.modules >= kLeastModules) {
      bestModules = count.modules;
      bestDeviation = count.deviation;
    }
  }
  if (bestDeviation == kNoDeviation || bestModules == 0) return std::nullopt;
  side.modules = bestModules;
  return side;
}

}  // namespace

// Run lengths start at the first dark-to-light change, so the first run is light and colours
// alternate from there. Empty when fewer than two runs are closed by a further change.
std::optional<QvoDmProfile> QvoDmRunProfile(const QvoImageFrames& frames, std::span<const uint8_t> samples, int n,
                                            std::span<uint8_t> runs) {
  const int limit = frames.maxRunLength;
  if (limit < 2) return std::nullopt;
  // Keeps index usable itself readable, since both loops compare a sample with its successor.
  const int usable = std::min<int>({n < limit ? n : limit - 1, int(samples.size()) - 1});
  if (usable <= 0) return std::nullopt;
  // Without such an edge the start stays at the end, the second loop does not run and the profile
  // is empty.
  int start = usable;
  for (int i = 0; i < usable; ++i) {
    if (samples[size_t(i)] == kQvoDark && samples[size_t(i) + 1] == kQvoLight) {
      start = i;
      break;
    }
  }
  const int maxRuns = std::min<int>(limit - 1, int(runs.size()));
  int count = 0, sum = 0, last = start;
  for (int j = start + 1; j < usable && count < maxRuns; ++j) {
    if (samples[size_t(j)] == samples[size_t(j) + 1]) continue;
    runs[size_t(count++)] = uint8_t(j - last);  // kept modulo 256
    sum += j - last;
    last = j;
  }
  if (count < 2) return std::nullopt;
  const int mean = sum / count;
  // The unfinished run at the end of the line is added if there is room, but it counts neither in
  // the mean nor in the deviation. Closed runs of 4, 4, 5 and 3 with a rest of 2 have mean 4,
  // spread 2 and deviation 2 / 4 = 0.
  if (count < limit && count < int(runs.size())) runs[size_t(count++)] = uint8_t(usable - last);
  int spread = 0;
  for (int k = 0; k + 1 < count; ++k) spread += std::abs(runs[size_t(k)] - mean);
  return QvoDmProfile{start, count, spread / (count - 1)};
}

// The pitch comes from sums of neighbouring runs, as a light-dark pair keeps its width when dark
// spreads into light: 3 + 5 equals 4 + 4. With 20 runs of 4 the total is 80 and the 19 pairs sum
// to 152, so the count is (2 * 80 * 19 - 50) / 152 = 19.
QvoDmCount QvoDmModuleCount(const QvoImageFrames& frames, std::span<const uint8_t> samples, int n,
                            std::span<uint8_t> runs) {
  const auto profile = QvoDmRunProfile(frames, samples, n, runs);
  if (!profile) return {0, 0, kNoDeviation};
  const int count = profile->runCount;
  int total = 0;
  if (count < frames.maxRunLength)
    for (int k = 0; k < count; ++k) total += runs[size_t(k)];

  std::array<int, kMaxPairs> pairs{};
  // A profile has at least two runs, so there is at least one pair and the divisions by pairCount
  // hold.
  const int pairCount = std::min(kMaxPairs, count - 1);
  std::array<int, kPairHistogramBins> histogram{};
  int pairSum = 0;
  for (int k = 0; k < pairCount; ++k) {
    pairs[size_t(k)] = runs[size_t(k)] + runs[size_t(k) + 1];
    pairSum += pairs[size_t(k)];
    if (pairs[size_t(k)] < kPairHistogramBins) ++histogram[size_t(pairs[size_t(k)])];
  }
  // The smallest width that at least half of the pairs do not exceed. Pairs of 128 or more are not
  // in the histogram; if they are the majority, the mean takes over.
  int median = -1;
  for (int v = 0, cumulative = 0; v < kPairHistogramBins; ++v) {
    cumulative += histogram[size_t(v)];
    if (2 * cumulative >= pairCount) {
      median = v;
      break;
    }
  }
  if (median < 0) median = pairSum / pairCount;
  // Pairs far from the median are glitches or the finder's long runs.
  const int tolerance = pairSum / (3 * pairCount) + 1;
  int kept = pairCount;
  for (int k = 0; k < pairCount; ++k) {
    if (pairs[size_t(k)] > median + tolerance || pairs[size_t(k)] < median - tolerance) {
      pairSum -= pairs[size_t(k)];
      --kept;
    }
  }
  // Modules between the first rising edge and the end of the line, less a third of a module.
  const int modules = pairSum > 1 ? int((2LL * total * kept - pairSum / 3) / pairSum) : 0;
  return {modules, profile->start, profile->deviation};
}

// On entry q1 and q2 are the outer ends of the timing sides; on success they become the starts of
// the final lines and t3 their crossing. On failure all three keep their values, but the buffers
// have been used.
std::optional<QvoDmTiming> QvoDmMeasureTiming(QvoEngine& engine, QvoPoint t1, QvoPoint t2, QvoPoint q3, QvoPoint& q1,
                                              QvoPoint& q2, QvoPoint& t3, const QvoDmLineBuffers& buffers) {
  const QvoDataMatrixState& s = QvoDmContext(engine).state;
  const QvoPoint p0 = s.corners[0];
  // One step of either moves a timing line about one pixel toward the inside.
  const QvoPoint stepA = PerPixel(q2 - p0, Chebyshev(t1, q3));
  const QvoPoint stepB = PerPixel(q1 - p0, Chebyshev(t2, q3));

  const auto sideP2P3 = MeasureSide(engine, q2, q3, stepA, buffers.b0, buffers.b3, kLeastRunsSideP2P3);
  if (!sideP2P3) return std::nullopt;
  const auto sideP1P3 = MeasureSide(engine, q1, q3, stepB, buffers.b1, buffers.b2, kLeastRunsSideP1P3);
  if (!sideP1P3) return std::nullopt;

  // Half a module inside each timing side.
  const int half1 = sideP2P3->samplesOfLastLine / sideP2P3->modules / 2;
  // A step is about a pixel, so this is both a distance and a number of steps: 120 samples over 20
  // modules give 3. The least module count rules out a zero divisor.
  const int half2 = sideP1P3->samplesOfLastLine / sideP1P3->modules / 2;
  const QvoImageFrames& frames = engine.image;
  // q3 lies on both sides, so it is shifted once with each line; the inner corner is then found as
  // the crossing of the two.
  const QvoPoint finalQ1 = q1 - QvoStep(stepB, half2), finalQ3a = q3 - QvoStep(stepB, half2);
  const QvoPoint finalQ2 = q2 - QvoStep(stepA, half1), finalQ3b = q3 - QvoStep(stepA, half1);
  // The buffers change sides here: b0 held the trial lines from q2 and now takes the final line
  // from q1, while b1 takes the one from q2. s0 and s1 follow this new order.
  std::fill(buffers.b0.begin(), buffers.b0.end(), uint8_t{0});
  std::fill(buffers.b1.begin(), buffers.b1.end(), uint8_t{0});
  QvoDmTiming timing;
  timing.len0 = QvoSampleLine(frames, finalQ1, finalQ3a, buffers.b0);
  timing.len1 = QvoSampleLine(frames, finalQ2, finalQ3b, buffers.b1);
  t3 = QvoLineIntersect(finalQ1, finalQ3a, finalQ2, finalQ3b);
  q1 = finalQ1;
  q2 = finalQ2;
  timing.s0 = sideP1P3->startOfLastLine;
  timing.s1 = sideP2P3->startOfLastLine;
  return timing;
}

// The second member depends on the case: the data area for an exact size, the next best size for a
// count between two sizes, and 0 for a count beyond either end of the table.
std::optional<QvoDmSizeFit> QvoDmFitSize(int count, bool rectangleMode) {
  const int least = rectangleMode ? 5 : 7;
  if (count <= least) return std::nullopt;
  if (count < kDmSymbolSizes.front()) return QvoDmSizeFit{kDmSymbolSizes.front(), 0};
  if (count > kDmSymbolSizes.back()) return QvoDmSizeFit{kDmSymbolSizes.back(), 0};
  // Relies on the table ascending. Between neighbours 26 and 32, a count of 28 gives 26 with 32 as
  // the alternative; 29 is halfway and goes to the larger, 32.
  for (size_t i = 0; i < kDmSymbolSizes.size(); ++i) {
    const int size = kDmSymbolSizes[i];
    if (size == count) return QvoDmSizeFit{size, QvoDmDataAreaOf(size)};
    if (i + 1 < kDmSymbolSizes.size() && count > size && count < kDmSymbolSizes[i + 1]) {
      const int above = kDmSymbolSizes[i + 1];
      if (count - size < above - count) return QvoDmSizeFit{size, above};
      return QvoDmSizeFit{above, size};
    }
  }
  return std::nullopt;
}

// The allowed difference grows with the larger side: for 24 the limit is 96 / 18 = 5, so 24 by 20
// still passes as equal sides and 24 by 19 does not.
bool QvoDmSidesDiffer(int rows, int cols) {
  const int larger = std::max(rows, cols), smaller = std::min(rows, cols);
  const int limit = larger <= 26    ? larger * 4 / 18
                    : larger <= 52  ? larger * 8 / 42
                    : larger <= 104 ? larger / 6
                                    : larger * 20 / 132;
  return larger - smaller >= limit;
}

// The first size in table order with this data area wins; without a match the result is 20.
int QvoDmSymbolSizeOf(int dataArea) {
  constexpr int kNone = 20;
  for (const int size : kDmSymbolSizes)
    if (QvoDmDataAreaOf(size) == dataArea) return size;
  return kNone;
}

}  // namespace kestro::qvo
