// Turns the grey values of a scan line into edge positions, with thresholds that follow the local white level.
#pragma once

#include <span>

#include "decoders/fastlinear/scan/scan_line.h"

namespace kestro::fld {

inline constexpr int kEdgeUnitsPerSample = 16;

class EdgeFinder {
 public:
  // The positions begin with 0 and end with the line's length. Element 0 has the colour of the background.
  // They stay valid until the next call. There must be at least one sample.
  std::span<const int> Find(const Samples& samples, EdgePolarity polarity);

 private:
  struct Extreme {
    int index;
    int grey;
  };

  void TraceWhiteEnvelope(const Samples& samples);
  void InterpolateWhiteLevel();
  int EdgeBetween(const Samples& samples, Extreme from, Extreme to, int white, int black) const;

  StaticVector<Extreme, kMaxSamples> envelope_;
  std::array<uint8_t, kMaxSamples> white_{};
  StaticVector<int, kMaxSamples + 2> edges_;
};

}  // namespace kestro::fld
