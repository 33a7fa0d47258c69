// Turns the grey values of a scan line into edge positions, with thresholds that follow the local white level.
#pragma once

#include <span>
#include <vector>

#include "base/bytes.h"

namespace kestro::bars {

inline constexpr int kEdgeUnitsPerSample = 16;

class EdgeFinder {
 public:
  // After this, lines of up to so many samples need no allocation.
  void Reserve(size_t samples) {
    envelope_.reserve(samples);
    white_.reserve(samples);
    edges_.reserve(samples + 2);
  }

  // The positions begin with 0 and end with the line's length. Element 0 has the colour of the background.
  // They stay valid until the next call. There must be at least one sample.
  std::span<const int> Find(ByteView samples, bool darkOnLight);

 private:
  struct Extreme {
    int index;
    int grey;
  };

  void TraceWhiteEnvelope(ByteView samples);
  void InterpolateWhiteLevel();
  int EdgeBetween(ByteView samples, Extreme from, Extreme to, int white, int black) const;

  // They keep their room from line to line.
  std::vector<Extreme> envelope_;
  Bytes white_;
  std::vector<int> edges_;
};

}  // namespace kestro::bars
