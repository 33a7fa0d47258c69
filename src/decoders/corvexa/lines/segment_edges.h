// The table-driven edge finder of line-only engines. Profiles are fine ones.
#pragma once

#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/envelopes.h"
#include "decoders/corvexa/lines/turns.h"

namespace kestro {

// How far the signal must turn back to confirm an extreme.
struct CvxHysteresis {
  int upperBandShift = 2;  // the band along the upper envelope is gap >> shift wide
  int lowerBandShift = 2;
  int betweenBands = 2048;

  int At(const CvxProfile& profile, int index) const;
};

struct CvxFineEdgeRule {
  CvxHysteresis hysteresis;
  CvxEnvelopeDecay decay;
  bool darkOnLight = true;

  // The rule for light bars, given the one for dark bars.
  constexpr CvxFineEdgeRule Inverted() const {
    return {{hysteresis.lowerBandShift, hysteresis.upperBandShift, hysteresis.betweenBands},
            {decay.lowerShift, decay.upperShift},
            !darkOnLight};
  }
  constexpr CvxFineEdgeRule For(bool darkBars) const { return darkBars == darkOnLight ? *this : Inverted(); }
  constexpr int IntoBar() const { return darkOnLight ? CvxSwing::kFalling : CvxSwing::kRising; }

  // The position of the edge on a swing, 3/8 of the way from the bar to the space.
  int PlaceEdge(const CvxProfile& profile, const CvxSwing& swing) const;
};

// Computes the envelopes and finds the edges; the end of the line is not added.
void CvxSegmentEdges(const CvxFineEdgeRule& rule, const CvxProfile& profile, EdgeList& edges);

}  // namespace kestro
