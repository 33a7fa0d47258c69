// Finds where near the scan centre the picture is busiest, and which way its bars are crossed there.
#pragma once

#include <array>
#include <optional>

#include "decoders/fastlinear/fast_linear.h"

namespace kestro::fld {

struct ProbePoint {
  Point position;
  int score = 0;
  int risingActivity = 0;  // along the two diagonals
  int fallingActivity = 0;
};

struct Survey {
  ProbePoint busiest;
  int activity = 0;
  std::optional<int> change;  // of brightness since the survey before, in 1/4096; none in a black picture
};

class OrientationProbe {
 public:
  static constexpr int kPoints = 15;

  Survey SurveyAround(const ImageView& image, Point centre);

 private:
  std::array<int, kPoints> lastBrightness_{};
};

// A vector about 4080 long across the bars; none when the point is too quiet or has no clear direction.
std::optional<Point> DirectionAcrossBars(const FldImage& image, const ProbePoint& point);

}  // namespace kestro::fld
