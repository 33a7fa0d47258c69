// Finds where near a point the picture is busiest, and which way its bars are crossed there.
#pragma once

#include <array>
#include <cstdlib>
#include <optional>

#include "imaging/bars/line_stepper.h"
#include "imaging/image.h"

namespace kestro::bars {

// Directions divide a half turn, clockwise from straight up.
inline constexpr int kDirections = 16;
inline constexpr int kQuarterTurn = kDirections / 2;
inline constexpr int kRisingDiagonal = 4;
inline constexpr int kFallingDiagonal = 12;

constexpr int Sine(int direction) {
  constexpr std::array kQuarterWave = {0, 49, 97, 142, 181, 212, 236, 251, 255};
  if (direction < 0) return -Sine(-direction);
  if (direction > kQuarterTurn) return Sine(kDirections - direction);
  return kQuarterWave[direction];
}

constexpr Point VectorOf(int direction) { return {Sine(direction), -Sine(direction + kQuarterTurn)}; }

// The pixels that a probe visits on one side of its centre. All walks are about 21 pixels long.
struct Walk {
  std::array<Point, 21> offsets;
  int steps;
};

inline constexpr auto kWalks = [] {
  constexpr std::array kSteps = {21, 21, 20, 19, 15, 19, 20, 21};
  std::array<Walk, kDirections> walks{};
  for (int direction = 0; direction < kDirections; ++direction) {
    LineStepper stepper({}, VectorOf(direction));
    for (Point& offset : walks[direction].offsets) offset = stepper.Step();
    walks[direction].steps = kSteps[direction % kQuarterTurn];
  }
  return walks;
}();

struct Measure {
  int activity = 0;  // how much the grey changes on the way
  int brightness = 0;
};

Measure MeasureAlong(int direction, Point centre, auto greyAt) {
  constexpr int kActivityScale = 8;
  const Walk& walk = kWalks[direction];
  const int centreGrey = greyAt(centre);
  Measure measure{.brightness = centreGrey};
  for (const int side : {1, -1}) {
    int previous = centreGrey;
    for (int step = 0; step < walk.steps; ++step) {
      const int grey = greyAt(centre + walk.offsets[step] * side);
      measure.activity += kActivityScale * std::abs(grey - previous);
      measure.brightness += grey;
      previous = grey;
    }
  }
  return measure;
}

Measure MeasurePlain(const ImageView& image, Point centre, int direction);

using Activities = std::array<int, kDirections>;

// A vector about 4080 long across the bars; none when there is little activity or no clear direction.
std::optional<Point> DirectionOfActivity(const Activities& activity);
std::optional<Point> DirectionAt(const ImageView& image, Point point);

struct ProbePoint {
  Point position;
  int score = 0;
  int risingActivity = 0;  // along the two diagonals
  int fallingActivity = 0;

  bool IsQuiet() const { return score <= 8000; }
};

struct Survey {
  ProbePoint busiest;
  int activity = 0;
  std::optional<int> change;  // of brightness since the survey before, in 1/4096; none in a black picture
};

class OrientationProbe {
 public:
  static constexpr int kPoints = 15;

  // The two outermost points lie on this axis.
  explicit OrientationProbe(Point longAxis) : longAxis_(longAxis) {}

  Survey SurveyAround(const ImageView& image, Point centre);

 private:
  Point longAxis_;
  std::array<int, kPoints> lastBrightness_{};
};

}  // namespace kestro::bars
