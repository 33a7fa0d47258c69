// Brightness envelopes: for every sample, the white and the black that are to be expected there.
#pragma once

#include <algorithm>
#include <vector>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/lines/profile.h"

namespace kestro {

// The two envelopes at one sample.
struct CvxEnvelope {
  int upper = 0;
  int lower = 0;

  int Gap() const { return upper - lower; }
};

// From one sample to the next each envelope closes in by gap >> shift.
struct CvxEnvelopeDecay {
  int upperShift = 7;
  int lowerShift = 8;

  // The envelope at the next sample, which must hold at least `floor`.
  CvxEnvelope Next(CvxEnvelope before, CvxEnvelope floor) const {
    return {std::max(before.upper - (before.Gap() >> upperShift), floor.upper),
            std::min(before.lower + (before.Gap() >> lowerShift), floor.lower)};
  }
};

// These two take values in grey and give envelopes in half grey levels. The profile must not be empty.
// Decaying from every extreme in both directions; quicker after a glare, that is above whiteMax.
void CvxRunningEnvelopes(const CvxProfile& profile, int whiteMax = 255);
// The convex hulls of the prominent peaks and valleys.
void CvxProfileEnvelopes(const CvxProfile& profile, std::vector<CvxPoint>& scratch);

// Running envelopes of a fine profile, in its own unit.
void CvxFineEnvelopes(const CvxProfile& profile, CvxEnvelopeDecay decay);

}  // namespace kestro
