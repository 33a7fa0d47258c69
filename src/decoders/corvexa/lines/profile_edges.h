// The edge finder of the 2D engine, whose thresholds are tuned to each line.
#pragma once

#include <span>

#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/profile.h"

namespace kestro {

// Heights are in 256ths of the gap between the envelopes.
struct CvxEdgeParams {
  int maximumShift = 3;  // a maximum is confirmed by a fall of gap >> shift
  int minimumShift = 3;
  int level = 128;      // the height at which edges are placed
  int upperBand = 192;  // an extreme between the bands is confirmed by the slightest turn
  int lowerBand = 64;

  friend bool operator==(const CvxEdgeParams&, const CvxEdgeParams&) = default;
};

// Both take values in grey and envelopes in half grey levels.
CvxEdgeParams CvxTuneEdgeParams(const CvxProfile& profile);
void CvxProfileToEdges(const CvxProfile& profile, const CvxEdgeParams& params, bool darkOnLight, EdgeList& edges);

// The mean of the 16 values centred on one index; near the ends, that of the nearest whole window.
int CvxMovingAverage16(std::span<const int> values, int index);

}  // namespace kestro
