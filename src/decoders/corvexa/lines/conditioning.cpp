/*
 * Makes the edge list of one grey row in one of four ways. Two variants take every second or
 * fourth sample, smooth them and run the segment edge finder; the other two pick a list from a
 * single run of the two-list finder. The row is loaded into state.profile anew for each run,
 * because smoothing and other spacings overwrite it.
 */
#include "decoders/corvexa/lines/conditioning.h"

#include <array>
#include <numeric>
#include <utility>

#include "decoders/corvexa/lines/segment_edges.h"

namespace kestro {
namespace {

CvxFineEdgeRule RuleFor(int pitch, int lineMode) {
  constexpr CvxHysteresis kKeen{2, 3, 1024};
  constexpr CvxHysteresis kCautious{2, 2, 2048};
  const bool halved = pitch == 2;
  if (lineMode == CvxModeLineSamples::kFastEnvelopes) {
    return halved ? CvxFineEdgeRule{kKeen, {8, 8}} : CvxFineEdgeRule{kKeen, {7, 7}};
  }
  return halved ? CvxFineEdgeRule{kCautious, {8, 9}} : CvxFineEdgeRule{kKeen, {8, 10}};
}

// Each value becomes the mean of the two before it, itself and the one after it.
void Smooth(std::span<int> values) {
  // The ring keeps the unsmoothed values while the span is overwritten. The first three results
  // are all the mean of values 0 to 3, the last two that of the final four, and fewer than four
  // values stay as they are.
  std::array<int, 4> window{};
  if (values.size() < window.size()) return;
  std::copy_n(values.begin(), window.size(), window.begin());
  for (size_t index = 0; index < values.size(); ++index) {
    if (index > 2 && index + 1 < values.size()) window[(index + 1) % window.size()] = values[index + 1];
    values[index] = std::accumulate(window.begin(), window.end(), 0) / 4;
  }
}

}  // namespace

CvxProfile CvxLoadFineProfile(CvxLineState& state, int pitch) {
  const std::span<const uint8_t> grey = state.samples.Grey();
  // Leftover samples are dropped: 1001 samples at a pitch of 4 give 250 values.
  const CvxProfile profile = state.profile.First(state.samples.count / pitch);
  for (int index = 0; index < profile.Count(); ++index) profile.values[index] = grey[index * pitch] << kCvxFineGreyBits;
  return profile;
}

void CvxConditionedEdges(CvxLineState& state, int pitch, int lineMode) {
  const CvxProfile profile = CvxLoadFineProfile(state, pitch);
  Smooth(profile.values);
  CvxSegmentEdges(RuleFor(pitch, lineMode).For(state.samples.darkOnLight), profile, state.edges);
  // Positions count in sixteenths of a kept sample, so 250 values end at 4000.
  state.edges.Add(kCvxSubsamples * profile.Count());
}

void CvxLineConditioner::FindEdges(CvxLineVariant variant) {
  if (variant == CvxLineVariant::Halved) return CvxConditionedEdges(state_, 2, lineMode_);
  if (variant == CvxLineVariant::Quartered) return CvxConditionedEdges(state_, 4, lineMode_);

  CvxDualEdges& dual = state_.dualEdges;
  // The flag is never reset, so one conditioner serves one row of samples.
  if (!std::exchange(dualEdgesFound_, true)) {
    CvxTwoListEdges(CvxLoadFineProfile(state_), state_.samples.darkOnLight, dual);
  }
  state_.edges = variant == CvxLineVariant::Keen ? dual.keen : dual.cautious;
  // Only the copy in state_.edges is collapsed; dual.keen stays as found and can be copied again.
  if (variant == CvxLineVariant::Keen) CvxCollapseRuns(state_.edges, dual.keenExtremes);
}

}  // namespace kestro
