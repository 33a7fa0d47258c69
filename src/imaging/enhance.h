// Operations that give a decoder a second, different look at a frame.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/image.h"

namespace kestro {

enum class StretchShape {
  ThreeSegments,  // flat, steep between the two levels, flat again
  Hard,           // black below the low level, white above the high one
  Unchanged,
};

struct ContrastStretch {
  int low = 0;
  int high = 255;
  StretchShape shape = StretchShape::ThreeSegments;
  bool compressHighlights = false;  // before the stretch
};

using ToneCurve = std::array<uint8_t, 256>;

ToneCurve MakeToneCurve(const ContrastStretch& stretch);
void ApplyToneCurve(const ToneCurve& curve, MutableImageView image);

// The mean of a square of 2 * radius + 1 pixels, at a cost that does not grow with the radius. The left and top edges
// are mirrored, the right and bottom ones wrap around. Both images have one size, larger than the radius; a radius
// of 0 writes nothing.
void BoxFilter(ImageView source, MutableImageView destination, int radius);

}  // namespace kestro
