// A scan tracker set up to read Code 128 characters (11 modules, three bars and three spaces) with a small reader of
// its own: the six element widths between the character's first and last edge, rounded to modules, looked up among
// the standard's patterns.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_hooks.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {

inline int ReadCode128Character(IntgScanTracker& t) {
  const int first = t.firstEdge;
  if (first < 0 || first + code128::kCharacterElements >= t.edgeCount) return -1;
  const double span = t.edges[first + code128::kCharacterElements] - t.edges[first];
  if (span <= 0) return -1;
  Pattern<code128::kCharacterElements> pattern{};
  for (int i = 0; i < code128::kCharacterElements; ++i) {
    const double modules = (t.edges[first + i + 1] - t.edges[first + i]) * code128::kCharacterModules / span;
    pattern[i] = static_cast<uint8_t>(std::max(1L, std::lround(modules)));
  }
  for (int value = 0; value < static_cast<int>(code128::kPatterns.size()); ++value) {
    if (code128::kPatterns[value] == pattern) return value;
  }
  return -1;
}

// The values of a Code 128 symbol's characters from its bar widths: start, data, check, and the stop by its first
// six elements.
inline std::vector<int> Code128Values(const std::vector<double>& widths) {
  std::vector<int> values;
  for (size_t i = 0; i + code128::kCharacterElements < widths.size(); i += code128::kCharacterElements) {
    Pattern<code128::kCharacterElements> pattern{};
    for (int e = 0; e < code128::kCharacterElements; ++e) pattern[e] = static_cast<uint8_t>(widths[i + e]);
    for (int value = 0; value < static_cast<int>(code128::kPatterns.size()); ++value) {
      if (code128::kPatterns[value] == pattern) values.push_back(value);
    }
  }
  return values;
}

// The tracker and the buffers it reads and writes, for one character line of 55 samples with 30 on either side.
struct Code128Tracker {
  static constexpr int kSamples = 115;
  static constexpr int kProfile = 105;

  explicit Code128Tracker(IntgDecodeContext& ctx) {
    t.ctx = &ctx;
    t.stepFraction = 1.0f / 55;
    t.leadSamples = 30;
    t.samples = samples;
    t.sampleCount = kSamples;
    t.profile = profile;
    t.profileLength = kProfile;
    t.samplesPerModule = 5;
    t.rangeStart = 25;
    t.rangeStride = 2;
    t.rangeCount = 27;
    t.thresholdControl = kIntgKeepBandAboveLowReference;
    t.curvatureExtra = 1;
    t.edges = edges;
    t.edgeValues = edgeValues;
    t.amplitudes = amplitudes;
    t.edgesPerChar = 7;
    t.modulesPerChar = 11;
    t.moduleFraction = 1.0f / 11;
    t.tolerance = 0.2f;
    t.minContrast = 32;
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    t.defaultFirstEdge = 1;
    t.decode = ReadCode128Character;
  }

  std::array<int32_t, kSamples> samples{};
  std::array<int32_t, kProfile> profile{};
  std::array<int32_t, kProfile + 8> edges{};
  std::array<int32_t, kProfile + 8> edgeValues{};
  std::array<int32_t, kProfile + 8> amplitudes{};
  IntgScanTracker t;
};

}  // namespace kestro
