/*
 * Finds bar edges in one pass over a fine profile by following it to a maximum and a minimum in
 * turn. CvxSegmentEdges first has the envelopes computed, from which At derives how far the signal
 * must turn back to confirm an extreme; each confirmed swing then gets one edge from PlaceEdge.
 */
#include "decoders/corvexa/lines/segment_edges.h"

namespace kestro {

int CvxHysteresis::At(const CvxProfile& profile, int index) const {
  constexpr int kLeastInBand = 8 << kCvxFineGreyBits;
  const int value = profile.values[index];
  const int gap = profile.upper[index] - profile.lower[index];
  const bool inBand =
      value > profile.upper[index] - (gap >> upperBandShift) || value < profile.lower[index] + (gap >> lowerBandShift);
  return inBand ? std::max(gap / 8, kLeastInBand) : betweenBands;
}

int CvxFineEdgeRule::PlaceEdge(const CvxProfile& profile, const CvxSwing& swing) const {
  const std::span<const int> values = profile.values;
  const int eighths = darkOnLight ? 3 : 5;
  const int low = values[swing.Valley()];
  const int high = values[swing.Peak()];
  const int black = profile.lower[swing.Valley()];
  const int gap = profile.upper[swing.Peak()] - black;

  // The level within the swing is pulled towards that between the envelopes as far as the swing fills their gap.
  int level = low + (eighths * (high - low) >> 3);
  // With low 200, high 600, black 0, gap 800 and 3 eighths, the level starts at 350, the envelopes
  // ask for 300, and the pull of 400 * 50 / 800 = 25 leaves 325.
  if (gap > 0) level -= CvxMulDiv(high - low, level - (black + (eighths * gap >> 3)), gap);
  if (level >= high) {
    level = high - 1;
  } else if (level <= low) {
    level = low + 1;
  }

  if (swing.to == swing.from) return kCvxSubsamples * swing.to;
  int index = swing.from + 1;
  while (index < swing.to && swing.sign * (values[index] - level) < 0) ++index;
  const int step = values[index] - values[index - 1];
  // The crossing lies at or before index: between 100 and 300, a level of 250 is a quarter of a
  // sample back.
  return kCvxSubsamples * index + (step == 0 ? -kCvxSubsamples : kCvxSubsamples * (level - values[index]) / step);
}

void CvxSegmentEdges(const CvxFineEdgeRule& rule, const CvxProfile& profile, EdgeList& edges) {
  edges.Clear();
  if (profile.values.empty()) return;
  CvxFineEnvelopes(profile, rule.decay);
  edges.Add(0);

  CvxSwing swing{rule.IntoBar()};
  for (int index = 1; index < profile.Count(); ++index) {
    const int value = profile.values[index];
    const bool onSoughtEnvelope = value == (swing.Rising() ? profile.upper : profile.lower)[index];
    const bool onOtherEnvelope = value == (swing.Rising() ? profile.lower : profile.upper)[index];
    const int setback = swing.sign * (profile.values[swing.to] - value);
    if (onSoughtEnvelope || setback < 0) swing.to = index;
    // Touching the sought envelope confirms at once, without hysteresis. The edge is placed before
    // Turn overwrites the swing.
    if (onSoughtEnvelope || setback >= rule.hysteresis.At(profile, index)) {
      edges.Add(rule.PlaceEdge(profile, swing));
      swing.Turn(index);
    } else if (onOtherEnvelope && setback >= 0) {
      swing.from = swing.to = index;  // the swing has not begun yet
    }
  }

  const int middle = (profile.upper.back() + profile.lower.back()) / 2;
  // The swing left open counts only if the last sample has passed the middle.
  if (swing.sign * (profile.values.back() - middle) > 0) edges.Add(rule.PlaceEdge(profile, swing));
}

}  // namespace kestro
