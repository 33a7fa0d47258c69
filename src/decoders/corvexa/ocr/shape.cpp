#include "decoders/corvexa/ocr/shape.h"

#include <algorithm>
#include <cmath>

#include "decoders/corvexa/geometry/angles.h"

namespace kestro {
namespace {

constexpr int kSmoothingSteps = 4;  // their quarter turns sum to the tangent in sixteenths of a turn
constexpr int kTangentTurn = 4 * kSmoothingSteps;

// An outline that can be followed beyond its ends; each further round has turned once more.
class Loop {
 public:
  explicit Loop(std::span<const CvxContour> steps) : steps_(steps), count_(static_cast<int>(steps.size())) {}

  int Count() const { return count_; }

  // Centred on a step, from 0 to twice the count.
  int Tangent(int step) const {
    int sum = 0;
    for (int at = step + count_ - 1; at < step + count_ - 1 + kSmoothingSteps; ++at) {
      sum += steps_[at % count_].direction + CvxContour::kAroundInk * (at / count_);
    }
    return sum;
  }

 private:
  std::span<const CvxContour> steps_;
  int count_;
};

// In tenths of a step: a staircase is longer than the slope that it follows.
int ArcLength(int tangent) { return std::array{10, 8, 7, 8}[tangent & 3]; }

CvxOcrProfile ProfileFrom(const Loop& loop, int first, int zeroAngle) {
  int total = 0;
  for (int step = 0; step < loop.Count(); ++step) total += ArcLength(loop.Tangent(step));

  CvxOcrProfile profile;
  int step = first;
  int walked = 0;
  for (int bin = 0; bin < kCvxOcrBins; ++bin) {
    const int end = ((bin + 1) * total + kCvxOcrBins / 2) / kCvxOcrBins;
    int sum = 0;
    int count = 0;
    do {
      const int tangent = loop.Tangent(step++);
      walked += ArcLength(tangent);
      sum += tangent;
      ++count;
    } while (walked < end);
    profile[bin] = CvxDivRound(sum * (kCvxOcrTurn / kTangentTurn), count) - zeroAngle;
  }
  const int wholeTurns = (profile.front() - kCvxOcrTurn / 2) & ~(kCvxOcrTurn - 1);
  for (int& angle : profile) angle -= wholeTurns;
  return profile;
}

// Far enough away that nearest and farthest are corners of the character, and never a whole straight side.
CvxPoint ReferenceOffset(CvxPoint along, int fractionBits) {
  constexpr int kPixels = 128;
  const auto length = static_cast<int>(std::lround(std::sqrt(CvxDot(along, along))));
  const CvxPoint up = CvxPointScale(-CvxPointPerp(along), kPixels << fractionBits, length);
  return up - CvxPointPerp(up) / 3;
}

// For matching a profile that is so many bins out of step; dearest at the ends, where the two are pinned together.
int DriftCost(int bin, int offset) {
  constexpr std::array kByBin = {512, 384, 320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32};
  constexpr int kFarthest = 3;
  constexpr int kForbidden = 1 << 15;
  if (offset == 0) return 0;
  if (CvxAbs(offset) > kFarthest) return kForbidden;
  return kByBin[std::min(bin, kCvxOcrBins - 1 - bin)] >> (kFarthest - CvxAbs(offset));
}

}  // namespace

CvxOcrShape CvxOcrMeasureShape(std::span<const CvxContour> outline, CvxPoint along, int fractionBits) {
  const CvxPoint reference = outline.front().at + ReferenceOffset(along, fractionBits);
  const auto [near, far] =
      std::ranges::minmax_element(outline, {}, [&](const CvxContour& step) { return CvxDistSq(step.at, reference); });
  const int lineAngle = CvxPseudoAngle({}, along, kCvxOcrTurn / 4) - kCvxOcrTurn / 4;
  const Loop loop(outline);
  return {.fromFar = ProfileFrom(loop, static_cast<int>(far - outline.begin()), lineAngle),
          .fromNear = ProfileFrom(loop, static_cast<int>(near - outline.begin()), lineAngle + kCvxOcrTurn / 2),
          .far = far->at,
          .near = near->at};
}

int CvxOcrMatchProfile(const CvxOcrProfile& profile, const CvxOcrTemplate& model) {
  constexpr int kCostPerSlip = 32;
  const auto angleAt = [&](int bin) {
    const int rounds = (bin + kCvxOcrBins) / kCvxOcrBins - 1;
    return profile[bin - rounds * kCvxOcrBins] - rounds * kCvxOcrTurn;
  };
  int total = 0;
  int offset = 0;
  for (int bin = 0; bin < kCvxOcrBins; ++bin) {
    const auto costOf = [&](int slip) {
      const int error = angleAt(bin + offset + slip) - (model[bin] - kCvxOcrTemplateBias);
      return DriftCost(bin, offset + slip) + kCostPerSlip * CvxAbs(slip) + error * error;
    };
    const int slip = std::ranges::min({-1, 0, 1, 2}, {}, costOf);
    total += costOf(slip);
    offset += slip;
  }
  return total;
}

}  // namespace kestro
