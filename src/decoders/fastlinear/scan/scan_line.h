// Places scan lines in the image and takes the grey values along them.
#pragma once

#include <cstdint>
#include <optional>

#include "base/static_vector.h"
#include "decoders/fastlinear/fast_linear.h"

namespace kestro::fld {

struct ScanLine {
  Point start;
  Point end;

  friend constexpr bool operator==(const ScanLine&, const ScanLine&) = default;
};

// A line takes one sample per step along its longer axis.
inline constexpr int kMaxSamples = kFldMaxImageSide;
using Samples = StaticVector<uint8_t, kMaxSamples>;

// Samples from left to right through the centre, each way as far as bars keep coming. Returns the stretch it covered.
ScanLine SampleThroughCentre(const FldImage& image, Point centre, Point direction, Samples& samples);

// Samples what lies of the line inside the image and returns that stretch; none when the line misses the image.
std::optional<ScanLine> SampleLine(const FldImage& image, const ScanLine& line, Samples& samples);

}  // namespace kestro::fld
