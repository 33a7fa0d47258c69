/*
 * Fills profile.upper and profile.lower from profile.values, either by letting envelopes decay
 * away from extremes or by drawing hulls over peaks. The decaying kind takes two passes in
 * opposite directions, the second using the stored result of the first as its floor. The hull kind
 * runs one algorithm twice, with negated values for the dark side.
 */
#include "decoders/corvexa/lines/envelopes.h"

namespace kestro {
namespace {

CvxEnvelope EnvelopeAt(const CvxProfile& profile, int index) { return {profile.upper[index], profile.lower[index]}; }

void Store(const CvxProfile& profile, int index, CvxEnvelope envelope, int shift = 0) {
  profile.upper[index] = envelope.upper >> shift;
  profile.lower[index] = envelope.lower >> shift;
}

// Builds the upper hull of sign x values; its points are (index, height).
class Hull {
 public:
  // The level that a peak must reach sinks by one every sinkPeriod samples.
  Hull(std::span<const int> values, int sign, int sinkPeriod, std::vector<CvxPoint>& points)
      : values_(values), sign_(sign), sinkPeriod_(sinkPeriod), points_(points) {}

  void DrawInto(std::span<int> envelope) {
    const auto highest = std::ranges::max_element(values_, {}, [this](int value) { return sign_ * value; });
    const CvxPoint summit{static_cast<int>(highest - values_.begin()), sign_ * *highest};
    // Peaks are collected outwards from the summit, so the left half comes out right to left and
    // is reversed. That puts the summit at the back again, where the right half continues from it.
    points_.assign(1, summit);
    CollectPeaks(summit, 0);
    std::ranges::reverse(points_);
    CollectPeaks(summit, static_cast<int>(values_.size()) - 1);
    KeepConvexPoints();
    Draw(envelope);
  }

 private:
  void CollectPeaks(CvxPoint summit, int lastIndex) {
    const int direction = lastIndex < summit.x ? -1 : 1;
    int level = summit.y;
    CvxPoint peak;
    bool climbing = false;
    int untilSinking = sinkPeriod_ - 1;
    for (int index = summit.x; index != lastIndex;) {
      index += direction;
      const int height = sign_ * values_[index];
      if (height >= level) {
        level = height;
        peak = {index, height};
      } else if (climbing) {
        while (points_.back().y < peak.y) points_.pop_back();  // stops at the summit
        points_.push_back(peak);
      }
      climbing = height >= level;
      // With no new peak, 40 samples lower the level by 20 at a period of 2 and by 10 at a period
      // of 4, so a distant peak may be lower and still count.
      if (--untilSinking == 0) {
        untilSinking = sinkPeriod_;
        --level;
      }
    }
    // The far end needs a point, at the level reached, or Draw would leave the rest of the
    // envelope unwritten.
    if (points_.back().x != lastIndex) points_.push_back({lastIndex, level});
  }

  void KeepConvexPoints() {
    size_t kept = 0;
    // A middle point on or below the chord of its neighbours goes: (5, 8) between (0, 10) and (10,
    // 10) is dropped. Compacting in place works because kept never passes the point being read.
    for (const CvxPoint point : points_) {
      while (kept >= 2 && CvxCross3(points_[kept - 2], points_[kept - 1], point) >= 0) --kept;
      points_[kept++] = point;
    }
    points_.resize(kept);
  }

  // The envelope changes by at most one grey level a sample, and catches up at the next hull point.
  void Draw(std::span<int> envelope) const {
    envelope[0] = 2 * sign_ * points_[0].y;
    for (size_t next = 1; next < points_.size(); ++next) {
      const CvxPoint from = points_[next - 1];
      const CvxPoint run = points_[next] - from;
      int height = from.y;
      int remainder = 0;
      for (int index = from.x + 1; index <= points_[next].x; ++index) {
        // Falling from 10 to 7 over 6 samples gives the heights 10, 10, 9, 9, 8, 8; the next run
        // then starts from 7.
        remainder += CvxAbs(run.y);
        if (remainder > run.x) {
          remainder -= run.x;
          height += run.y < 0 ? -1 : 1;
        }
        envelope[index] = 2 * sign_ * height;
      }
    }
  }

  std::span<const int> values_;
  int sign_;
  int sinkPeriod_;
  std::vector<CvxPoint>& points_;
};

}  // namespace

void CvxRunningEnvelopes(const CvxProfile& profile, int whiteMax) {
  constexpr CvxEnvelopeDecay kUsual;
  constexpr CvxEnvelopeDecay kAfterGlare{.upperShift = 5, .lowerShift = 9};
  constexpr int kFineToHalfGrey = kCvxFineGreyBits - 1;
  const auto next = [&](CvxEnvelope before, CvxEnvelope floor) {
    if (before.upper >> kCvxFineGreyBits > whiteMax) [[unlikely]]
      return kAfterGlare.Next(before, floor);
    return kUsual.Next(before, floor);
  };
  const auto sample = [&](int index) {
    const int fine = profile.values[index] << kCvxFineGreyBits;
    return CvxEnvelope{fine, fine};
  };

  CvxEnvelope envelope = sample(0);
  for (int index = 0; index < profile.Count(); ++index) {
    envelope = next(envelope, sample(index));
    Store(profile, index, envelope);
  }
  for (int index = profile.Count() - 1; index >= 0; --index) {
    envelope = next(envelope, EnvelopeAt(profile, index));
    // Only the stored copy changes unit, a fine 51200 (grey 200) becoming 400. The running
    // envelope and the entries still to be read stay fine.
    Store(profile, index, envelope, kFineToHalfGrey);
  }
}

void CvxProfileEnvelopes(const CvxProfile& profile, std::vector<CvxPoint>& scratch) {
  constexpr int kAbove = 1;
  constexpr int kBelow = -1;
  // Samples: the light envelope lets go of a peak twice as fast as the dark one.
  constexpr int kUpperSinkPeriod = 2;
  constexpr int kLowerSinkPeriod = 4;
  Hull(profile.values, kAbove, kUpperSinkPeriod, scratch).DrawInto(profile.upper);
  Hull(profile.values, kBelow, kLowerSinkPeriod, scratch).DrawInto(profile.lower);
}

void CvxFineEnvelopes(const CvxProfile& profile, CvxEnvelopeDecay decay) {
  // Seeded from the last sample, so the profile must hold at least one. The first pass spreads
  // extremes to the left, the second to the right.
  CvxEnvelope envelope{profile.values.back(), profile.values.back()};
  for (int index = profile.Count() - 1; index >= 0; --index) {
    envelope = decay.Next(envelope, {profile.values[index], profile.values[index]});
    Store(profile, index, envelope);
  }
  for (int index = 1; index < profile.Count(); ++index) {
    envelope = decay.Next(envelope, EnvelopeAt(profile, index));
    Store(profile, index, envelope);
  }
}

}  // namespace kestro
