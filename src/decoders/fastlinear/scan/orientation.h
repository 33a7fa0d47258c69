// Which way the bars are crossed at the busiest place of the picture.
#pragma once

#include <optional>

#include "decoders/fastlinear/fast_linear.h"
#include "imaging/bars/orientation.h"

namespace kestro::fld {

// A vector about 4080 long across the bars; none when the point is too quiet or has no clear direction.
std::optional<Point> DirectionAcrossBars(const FldImage& image, const bars::ProbePoint& point);

}  // namespace kestro::fld
