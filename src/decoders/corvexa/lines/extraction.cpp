/*
 * Turns a line of the image into edge positions, or uses its grey values to move a point. The edge
 * lists begin with 0, and an odd number of entries means that a space is open, an even number that
 * a bar is; the line's end closes the list. Sampled lines go through FindPeakEdges, which differs
 * between its callers only in reference and hysteresis, while the row, column and class extractors
 * read pixels directly. The two point movers sample a line of +-reach around the point and search
 * from its middle sample.
 */
#include "decoders/corvexa/lines/extraction.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/lines/turns.h"

namespace kestro {
namespace {

constexpr int kLeastHysteresis = 4;  // grey

// Where a swing between two grey values passes the mean of these and the reference.
int PlaceEdge(std::span<const uint8_t> grey, const CvxSwing& swing, int fromGrey, int toGrey, int reference) {
  int level = (fromGrey + toGrey + reference) / 3;
  // The level has to lie within the swing for the scan below to cross it. Rising from 40 to 60
  // with reference 150, the mean is 83, so 59 is taken, which the extreme itself still passes.
  if (swing.sign * (toGrey - level) <= 0) {
    level = toGrey - swing.sign;
  } else if (swing.sign * (level - fromGrey) < 0) {
    level = fromGrey;
  }
  int index = swing.from;
  while (index < swing.to && swing.sign * (grey[index] - level) <= 0) ++index;
  if (index == 0) return 0;
  const int step = grey[index] - grey[index - 1];
  // Interpolates back from the first sample beyond the level: with level 120, grey 100 at index 9
  // and 140 at index 10, the edge lies at 9.5 samples. Two equal samples would divide by zero and
  // give the middle between them.
  return kCvxSubsamples * index - (step == 0 ? kCvxSubsamples / 2 : kCvxSubsamples * (grey[index] - level) / step);
}

// hysteresisAt is given the sample's index and that of the extreme being tracked, and answers a positive amount of
// grey; a sample that sets no grey back is not judged by it.
template <typename Hysteresis>
void FindPeakEdges(CvxLineState& line, CvxGreyRange range, int reference, Hysteresis hysteresisAt) {
  const std::span<const uint8_t> grey = line.samples.Grey();
  const int last = line.samples.count - 1;
  CvxSwing swing{line.samples.darkOnLight ? CvxSwing::kRising : CvxSwing::kFalling};
  // Starting from mid-grey rather than from the first sample, the first turn only establishes an
  // extreme; no edge is placed until a second one is known.
  int extreme = (range.min + range.max) / 2;
  std::optional<int> extremeBefore;
  for (int index = 1; index <= last; ++index) {
    const int setback = swing.sign * (extreme - grey[index]);
    if (setback < 0) {
      extreme = grey[index];
      swing.to = index;
    }
    // An extreme is confirmed only once the grey has set back from it by more than the hysteresis,
    // so each edge is added one turn late. The last sample always passes, to close the swing still
    // open.
    if (index < last && (setback <= 0 || setback <= hysteresisAt(index, swing.to))) continue;
    if (extremeBefore) line.edges.Add(PlaceEdge(grey, swing, *extremeBefore, extreme, reference));
    extremeBefore = extreme;
    extreme = grey[index];
    swing.Turn(index);
  }
  line.edges.Add(kCvxSubsamples * last);
}

// The threshold grid interpolated to a whole pixel, in grey.
int GridThreshold(const CorvexaContext& ctx, CvxPoint p) {
  const CvxGrid& grid = CvxCurrentThresholds(ctx);
  const auto mix = [](int a, int b, int fraction) {
    return (fraction * (b - a) + kCvxCell * a + kCvxCell / 2) >> kCvxCellBits;
  };
  // Interpolates along the grid row above the pixel and the one below it, then between the two.
  // The added half cell in mix rounds to nearest.
  const auto alongRow = [&](int row) {
    return mix(grid.At(p.x / kCvxCell, row), grid.At(p.x / kCvxCell + 1, row), p.x % kCvxCell);
  };
  return mix(alongRow(p.y / kCvxCell), alongRow(p.y / kCvxCell + 1), p.y % kCvxCell);
}

void FindThresholdEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint step, int length) {
  CvxLineState& line = ctx.line;
  const ImageView image = ctx.View();
  const CvxPoint to = from + step * length;
  line.edges.Clear();
  // The line is parallel to an axis, so with both ends inside the image the pixels between them
  // are inside too.
  if (length <= 0 || !image.Contains(from.x, from.y) || !image.Contains(to.x, to.y)) return;
  line.start = from;
  line.end = to;
  line.xMajor = step.x != 0;

  const auto aboveThreshold = [&](CvxPoint p) { return image.At(p.x, p.y) - GridThreshold(ctx, p); };
  int before = aboveThreshold(from);
  // A line that starts in the dark gets a second 0, an empty space, so that the bar still falls on
  // an even count.
  line.edges.positions.assign(before < 0 ? 2 : 1, 0);
  for (int index = 0; index < length; ++index) {
    const int after = aboveThreshold(from + step * (index + 1));
    const bool inSpace = line.edges.Count() % 2 == 1;
    // A pixel exactly at the threshold continues the current element. Hence before is never
    // negative in a space nor positive in a bar, and the divisor below cannot be 0. From 30 above
    // to 10 below, the edge lies three quarters of a step on.
    if (inSpace ? after < 0 : after > 0) {
      line.edges.Add(kCvxSubsamples * index + CvxDivRound(kCvxSubsamples * CvxAbs(before), CvxAbs(after - before)));
    }
    before = after;
  }
  line.edges.Add(kCvxSubsamples * length);
}

// How many samples the middle of the run around the centre lies off it. A run that leaves the line on one side is
// taken to be half the line long.
int OffsetOfRun(std::span<const uint8_t> grey, int level, bool light) {
  const auto inRun = [&](int index) { return light ? grey[index] > level : grey[index] < level; };
  const int count = static_cast<int>(grey.size());
  int begin = count / 2;
  int end = begin + 1;
  while (begin > 0 && inRun(begin - 1)) --begin;
  while (end < count && inRun(end)) ++end;
  // In a line of 21 samples, a run from 8 up to but not including 17 gives (8 + 17 - 21) >> 1 = 2.
  // In a line of 20, a run from 8 that leaves at the far end gives 8 - 5 = 3.
  if (begin > 0 && end < count) return (begin + end - count) >> 1;
  if (begin > 0) return begin - count / 4;
  return end < count ? end - 3 * count / 4 : 0;
}

}  // namespace

void CvxScanLineEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int precision) {
  ctx.line.edges.positions.assign(1, 0);
  const auto range = CvxSampleLine(ctx, from, to, precision);
  if (!range || range->Contrast() <= 0) return;
  const std::span<const uint8_t> grey = ctx.line.samples.Grey();
  // Near mid-grey a small turn counts; near white or black it is noise.
  FindPeakEdges(ctx.line, *range, (range->min + range->max) / 2, [grey, range = *range](int index, int) {
    const int offMiddle = CvxAbs(grey[index] + grey[index - 1] - range.min - range.max);
    // With greys from 40 to 220 the demand is 4 around 130, and 30 * 160 / 180 + 4 = 30 where both
    // samples are 210.
    return range.Contrast() / 6 * offMiddle / range.Contrast() + kLeastHysteresis;
  });
}

void CvxLineEdgesPeaks(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  ctx.line.edges.positions.assign(1, 0);
  const auto range = CvxSampleLineCoarse(ctx, from, to);
  if (!range || range->Contrast() <= 0) return;
  const int threshold = CvxThresholdAt(ctx, (from + to) / 2) >> kCvxGreyBits;
  const std::span<const uint8_t> grey = ctx.line.samples.Grey();
  FindPeakEdges(ctx.line, *range, threshold, [grey, range = *range](int, int extreme) {
    // With greys from 40 to 200, an extreme of 100 is at least 40 from both ends and needs a
    // setback of just 2, which keeps faded narrow elements; one of 190 needs more than 20.
    const bool midGrey = std::min(grey[extreme] - range.min, range.max - grey[extreme]) >= range.Contrast() / 4;
    return midGrey ? 1 : std::max(range.Contrast() / 8, kLeastHysteresis);
  });
}

void CvxRowThresholdEdges(CorvexaContext& ctx, CvxPoint from, int length) {
  FindThresholdEdges(ctx, from, {1, 0}, length);
}

void CvxColumnThresholdEdges(CorvexaContext& ctx, CvxPoint from, int length) {
  FindThresholdEdges(ctx, from, {0, 1}, length);
}

void CvxLineClassEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxLineState& line = ctx.line;
  CvxLineWalker walker = CvxWalkInit(from, to);
  line.start = from;
  line.end = to;
  line.xMajor = walker.XMajor();
  line.edges.positions.assign(1, 0);
  for (int step = 0; step + 1 < walker.steps; ++step) {
    CvxWalkStep(walker);
    // In a space the count is odd and class 1 opens a bar; in a bar it is even and class 0 opens a
    // space. Other classes change nothing.
    if (CvxPixelClass(ctx, walker.at) == line.edges.Count() % 2) line.edges.Add(step);
  }
  line.edges.Add(walker.steps);
}

int CvxCentreOnRun(CorvexaContext& ctx, int pixelClass, CvxPoint reach, int level) {
  CvxPoint& point = ctx.probe.point;
  const auto range = CvxSampleLine(ctx, point - reach, point + reach, ctx.line.centringPrecision);
  if (!range) return level;
  const int midGrey = (range->min + range->max) / 2;
  if (level == 0) level = midGrey;

  const std::span<const uint8_t> grey = ctx.line.samples.Grey();
  const int count = ctx.line.samples.count;
  const int centre = grey[count / 2];
  const bool missed =
      (pixelClass == ctx.frame.light && centre <= level) || (pixelClass == ctx.frame.dark && centre >= level);
  ctx.line.centringMisses += missed;
  const int offset = missed ? -(count % 2) : OffsetOfRun(grey, level, centre > level);
  // The line spans 2 * reach in count samples, so offset samples are 2 * offset / count of reach,
  // and two thirds of that is 4 * offset / (3 * count).
  point += CvxPointScale(reach, 4 * offset, 3 * count);  // two thirds of the way
  return midGrey;
}

int CvxSnapToEdge(CorvexaContext& ctx, CvxPoint& p, CvxPoint reach, int precision, int minContrast) {
  const auto range = CvxSampleLine(ctx, p - reach, p + reach, precision);
  if (!range || range->Contrast() < minContrast) return 0;
  const std::span<const uint8_t> grey = ctx.line.samples.Grey();
  const int count = ctx.line.samples.count;
  const int level = (range->min + range->max + 1) / 2;

  // The dark side is expected behind p and the light side ahead.
  const int direction = grey[count / 2] >= level ? -1 : 1;
  int index = count / 2 + direction;
  while (index > 0 && index < count && direction * (grey[index] - level) < 0) index += direction;
  if (index < 0 || index == count) return 0;
  // Of the two samples around the crossing the nearer in grey wins: with level 100, 90 is
  // preferred to 130. Up to here every failure returns with p unchanged.
  if (CvxAbs(grey[index - direction] - level) < CvxAbs(grey[index] - level)) index -= direction;
  if (index == 0) return 0;
  p = CvxPointLerp(p - reach, p + reach, index, count);
  return level;
}

}  // namespace kestro
