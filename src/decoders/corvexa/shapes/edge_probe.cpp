/*
 * Follows a light-dark edge at finer than pixel resolution by interpolating greys. The threshold
 * comes from the greys around the probe, the crossing search shifts the probe sideways onto the
 * edge, and tracking repeats that search step by step while it refreshes both threshold and step.
 * The probe carries all the state, so its start, step, kind and threshold must be set before
 * tracking.
 */
#include "decoders/corvexa/shapes/edge_probe.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/angles.h"
#include "decoders/corvexa/geometry/grey256.h"

namespace kestro {
namespace {

using enum CvxProbeCrossing;

constexpr int kUnitsPerPixel = 256;

int DegreesOf(CvxPoint from, CvxPoint to) { return CvxPseudoAngle(from, to, 90); }

// Between two lines, whichever way they run: 0 to 90.
int DegreesBetween(int a, int b) {
  // Directions of 350 and 10 differ by 340, which leaves 160 and so answers 20.
  const int difference = CvxAbs(a - b) % 180;
  return std::min(difference, 180 - difference);
}

}  // namespace

void CvxProbeThreshold(const CorvexaContext& ctx, CvxProbe& probe) {
  constexpr int kReachInSteps = 4;
  int darkest = 255;
  int lightest = 0;
  const CvxPoint across = CvxPointPerp(probe.step);
  // Two diagonals of nine points each reach both sides of the edge.
  for (const CvxPoint diagonal : {probe.step + across, probe.step - across}) {
    for (int k = -kReachInSteps; k <= kReachInSteps; ++k) {
      const int grey = CvxGreyNearest256(ctx.View(), probe.at + diagonal * k);
      darkest = std::min(darkest, grey);
      lightest = std::max(lightest, grey);
    }
  }
  // Two fifths of the way up from the darkest: greys of 40 and 200 give 104.
  probe.threshold = (3 * darkest + 2 * lightest) / 5;
}

CvxProbeCrossing CvxProbeFindCrossing(const CorvexaContext& ctx, CvxProbe& probe,
                                      std::optional<CvxProbeCrossing> only) {
  constexpr int kReachInEighths = 19;  // of a step
  const ImageView& image = ctx.View();
  const CvxPoint pixel = probe.at / kUnitsPerPixel;
  if (!Rect{0, 0, image.width - 2, image.height - 2}.Contains(pixel)) return Outside;

  const int threshold = probe.threshold;
  const int centre = CvxGreyBilinear256(image, probe.at);
  // Positive when a crossing of the wanted kind would lie to the right.
  const int side = only == Falling ? centre - threshold : only == Rising ? threshold - centre : 0;
  int left = centre;
  int right = centre;
  for (int eighths = 1; eighths <= kReachInEighths; ++eighths) {
    const CvxPoint offset = CvxPointPerp(probe.step, eighths) / 8;
    if (side <= 0) left = CvxGreyBilinear256(image, probe.at - offset);
    if (side >= 0) right = CvxGreyBilinear256(image, probe.at + offset);
    // A negative product means that the greys lie strictly on either side of the threshold, so the
    // division below cannot be by zero. With samples of 80 and 160 on the two sides and a
    // threshold of 100, the probe moves half an offset to the left.
    if ((left - threshold) * (right - threshold) < 0) {
      probe.at += offset * (2 * (threshold - left)) / (right - left) - offset;
      return left < right ? Rising : Falling;
    }
  }
  return left > threshold ? AllLight : AllDark;
}

int CvxProbeTrack(const CorvexaContext& ctx, CvxProbe& probe, int misses) {
  constexpr int kMaxSteps = 600;
  constexpr int kMaxBendDegrees = 30;
  constexpr int kPointsPerThreshold = 3;

  const CvxProbeCrossing wanted = probe.kind;
  const int heading = DegreesOf({}, probe.step);
  const bool tracks = !ctx.Stopped() && (wanted == Falling || wanted == Rising);
  CvxPoint lastFound = probe.at;
  CvxPoint previous = probe.start;
  // A miss also updates the previous point, so the bend is measured over the latest step, but
  // against the heading at entry.
  for (int missed = 0, found = 0; tracks && missed < misses && probe.steps < kMaxSteps; previous = probe.at) {
    ++probe.steps;
    probe.at += probe.step;
    probe.kind = CvxProbeFindCrossing(ctx, probe);
    if (probe.kind == Outside || DegreesBetween(DegreesOf(previous, probe.at), heading) > kMaxBendDegrees) break;
    if (probe.kind == AllLight || probe.kind == AllDark) {
      ++missed;
      continue;
    }
    if (probe.kind != wanted) break;
    // The mean step since the start, so that errors of single crossings do not add up. Missed
    // steps count too, as the probe has moved over them.
    probe.step = (probe.at - probe.start) / probe.steps;
    if (++found % kPointsPerThreshold == 0) CvxProbeThreshold(ctx, probe);
    lastFound = probe.at;
    missed = 0;
  }
  // Drops the steps walked past the last crossing, though they stay in the step count.
  probe.at = lastFound;
  probe.middle = CvxPointDivRound(probe.start + lastFound, 2 * kUnitsPerPixel);
  return probe.steps;
}

}  // namespace kestro
