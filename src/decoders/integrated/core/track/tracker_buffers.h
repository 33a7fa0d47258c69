// The storage a scan tracker samples and finds edges into, for profiles of up to kSamples samples.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

template <int kSamples, int kWidths = 16>
struct IntgTrackerBuffers {
  static constexpr int kEdges = kSamples + 16;  // every run gives two edges, and the profile's sentinel run two more

  std::array<int32_t, kSamples + 2> samples{};  // two spare for the run finder's sentinels
  std::array<int32_t, kSamples + 2> profile{};
  std::array<int32_t, kEdges> edges{};
  std::array<int32_t, kEdges> edgeValues{};
  std::array<int32_t, kEdges> amplitudes{};
  std::array<int32_t, kEdges> runs{};  // light runs, for readers that judge a quiet zone from them
  std::array<int32_t, kWidths> widthsOut{};
  std::array<int32_t, kWidths> valuesOut{};

  void Attach(IntgScanTracker& t) {
    t.samples = samples;
    t.profile = profile;
    t.edges = edges;
    t.edgeValues = edgeValues;
    t.amplitudes = amplitudes;
    t.widthsOut = widthsOut;
    t.valuesOut = valuesOut;
  }
};

}  // namespace kestro
