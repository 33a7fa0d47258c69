#include "decoders/corvexa/lines/profile_edges.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/static_vector.h"
#include "decoders/corvexa/lines/turns.h"

namespace kestro {
namespace {

constexpr int kFullHeight = 256;
constexpr int kLeastGap = 8;         // grey
constexpr int kLeastHysteresis = 4;  // grey

int White(const CvxProfile& profile, int index) { return profile.upper[index] >> 1; }
int Black(const CvxProfile& profile, int index) { return profile.lower[index] >> 1; }
int Gap(const CvxProfile& profile, int index) {
  return std::max(White(profile, index) - Black(profile, index), kLeastGap);
}

struct Patience {
  int relaxation;  // by which the tracked extreme gives way to the signal, so that slow shading makes no edge
  int hysteresis;
};

// Calls onTurn with every swing whose end is confirmed, and answers the one left open. The first swing has no
// extreme at its start.
template <typename PatienceRule, typename OnTurn>
CvxSwing FollowExtremes(std::span<const int> values, int firstSign, PatienceRule patienceAt, OnTurn onTurn) {
  CvxSwing swing{firstSign};
  int tracked = values[0];
  for (int index = 1; index < std::ssize(values); ++index) {
    const Patience patience = patienceAt(index, tracked, swing);
    tracked -= swing.sign * patience.relaxation;
    const int value = values[index];
    const int gain = swing.sign * (value - tracked);
    if (gain >= 0) {
      tracked = value;
      if (swing.sign * (value - values[swing.to]) >= 0) swing.to = index;
    } else if (gain <= -patience.hysteresis) {
      onTurn(swing);
      swing.Turn(index);
      tracked = value;
    }
  }
  return swing;
}

// Halfway up the swing, pulled towards the level between the envelopes as far as the swing fills their gap.
// In 1/16 grey.
int EdgeLevel(const CvxProfile& profile, const CvxSwing& swing, int level) {
  const int low = profile.values[swing.Valley()];
  const int high = profile.values[swing.Peak()];
  const int black = Black(profile, swing.Valley());
  const int gap = White(profile, swing.Peak()) - black;
  const int halfway = kCvxSubsamples / 2 * (low + high);
  if (gap <= 0) return halfway;
  return halfway - (high - low) * (halfway - kCvxSubsamples * (black + level * gap / kFullHeight)) / gap;
}

// An edge inside the line is kept apart from its neighbours; the one that is open at the end may lie anywhere on its
// swing.
int PlaceEdge(const CvxProfile& profile, const CvxSwing& swing, int level, bool open) {
  const std::span<const int> values = profile.values;
  const int low = kCvxSubsamples * values[swing.Valley()];
  const int high = kCvxSubsamples * values[swing.Peak()];
  int crossing = EdgeLevel(profile, swing, level);
  if (crossing <= low) {
    crossing = low + open;
  } else if (crossing >= high) {
    crossing = high - open;
  }

  int index = swing.from + 1;
  while (index < swing.to && swing.sign * (kCvxSubsamples * values[index] - crossing) < 0) ++index;
  const int step = values[index] - values[index - 1];
  const int overshoot = step == 0 ? kCvxSubsamples / 2 : (kCvxSubsamples * values[index] - crossing) / step;
  return kCvxSubsamples * index - (open ? overshoot : std::min(overshoot, kCvxSubsamples - 1));
}

// The maxima or the minima that one pass of the tuning found.
struct Census {
  int inside = 0;   // extremes whose surroundings are mixed light and dark, as within a symbol
  int outside = 0;  // those on plain white or black: noise
  int heightSum = 0;

  void Add(const CvxProfile& profile, int index) {
    constexpr int kDarkestMix = 16;
    constexpr int kLightestMix = 224;
    const auto height = [&](int grey) { return (grey - Black(profile, index)) * kFullHeight / Gap(profile, index); };
    const int surroundings = height(CvxMovingAverage16(profile.values, index));
    if (surroundings < kDarkestMix || surroundings > kLightestMix) {
      ++outside;
      return;
    }
    ++inside;
    heightSum += height(profile.values[index]);
  }

  bool Clean() const { return inside > 0 && outside * 8 <= inside; }
  int MeanHeight() const { return inside > 0 ? heightSum / inside : kFullHeight / 2; }
};

struct TuningPass {
  Census maxima;
  Census minima;
  StaticVector<int, 512> positions;
};

constexpr int kCoarseShift = 2;
constexpr int kFineShift = 3;

// Counts the extremes that a hysteresis of gap >> shift confirms, except those already known.
void CountExtremes(const CvxProfile& profile, int shift, std::span<const int> known, TuningPass& pass) {
  const bool startsLight = profile.values[0] > (profile.upper[0] + profile.lower[0]) / 4;
  const auto patience = [&](int index, int, const CvxSwing&) { return Patience{1, Gap(profile, index) >> shift}; };
  bool first = true;
  FollowExtremes(profile.values, startsLight ? CvxSwing::kRising : CvxSwing::kFalling, patience,
                 [&](const CvxSwing& swing) {
                   if (std::exchange(first, false)) return;
                   while (!known.empty() && known.front() < swing.to) known = known.subspan(1);
                   if (!known.empty() && known.front() == swing.to) return;
                   (swing.Rising() ? pass.maxima : pass.minima).Add(profile, swing.to);
                   pass.positions.Push(swing.to);
                 });
}

struct Sensitivity {
  int shift;
  int meanHeight;
};

// The finer hysteresis is used only if the extremes that it adds are no noise.
Sensitivity ChooseSensitivity(const Census& coarse, const Census& fine) {
  if (coarse.Clean() && fine.Clean()) return {kFineShift, fine.MeanHeight()};
  return {kCoarseShift, coarse.MeanHeight()};
}

}  // namespace

int CvxMovingAverage16(std::span<const int> values, int index) {
  constexpr int kWindow = 16;
  const int count = static_cast<int>(values.size());
  if (count <= kWindow) return std::accumulate(values.begin(), values.end(), 0) / count;
  const auto window = values.begin() + std::clamp(index - kWindow / 2, 0, count - kWindow - 1);
  return std::accumulate(window, window + kWindow, 0) / kWindow;
}

CvxEdgeParams CvxTuneEdgeParams(const CvxProfile& profile) {
  constexpr int kBandHalfWidth = 64;
  constexpr int kHighestUpperBand = 238;
  constexpr int kLowestLowerBand = 33;

  TuningPass coarse;
  TuningPass fine;
  CountExtremes(profile, kCoarseShift, {}, coarse);
  CountExtremes(profile, kFineShift, coarse.positions, fine);
  const Sensitivity maxima = ChooseSensitivity(coarse.maxima, fine.maxima);
  const Sensitivity minima = ChooseSensitivity(coarse.minima, fine.minima);

  const int level = std::clamp((maxima.meanHeight + minima.meanHeight) / 2, kFullHeight / 4, kFullHeight * 3 / 4);
  CvxEdgeParams params{maxima.shift, minima.shift, level, level, level};
  const bool hasFaintElements = fine.maxima.inside + fine.minima.inside > 0;
  if (hasFaintElements) {
    params.upperBand = std::min(std::max(maxima.meanHeight, level + kBandHalfWidth), kHighestUpperBand);
    params.lowerBand = std::max(std::min(minima.meanHeight, level - kBandHalfWidth), kLowestLowerBand);
  }
  return params;
}

void CvxProfileToEdges(const CvxProfile& profile, const CvxEdgeParams& params, bool darkOnLight, EdgeList& edges) {
  // The line is taken to begin in a space, so that the edge out of an even quiet zone is found in both polarities.
  edges.positions.assign(1, 0);
  const int intoSpace = darkOnLight ? CvxSwing::kRising : CvxSwing::kFalling;

  const auto patience = [&profile, params](int index, int tracked, const CvxSwing& swing) {
    const int gap = Gap(profile, index);
    const int scaledHeight = (tracked - Black(profile, index)) * kFullHeight;
    if (scaledHeight >= params.lowerBand * gap && scaledHeight < (params.upperBand + 1) * gap) return Patience{0, 1};
    return Patience{1, std::max(gap >> (swing.Rising() ? params.maximumShift : params.minimumShift), kLeastHysteresis)};
  };
  bool turned = false;
  const CvxSwing open = FollowExtremes(profile.values, intoSpace, patience, [&](const CvxSwing& swing) {
    if (std::exchange(turned, true)) edges.Add(PlaceEdge(profile, swing, params.level, false));
  });
  if (turned) edges.Add(PlaceEdge(profile, open, params.level, true));

  const int lineEnd = kCvxSubsamples * (profile.Count() - 1);
  if (edges.Length() < lineEnd) edges.Add(lineEnd);
}

}  // namespace kestro
