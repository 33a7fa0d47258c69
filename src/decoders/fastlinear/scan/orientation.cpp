#include "decoders/fastlinear/scan/orientation.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "decoders/fastlinear/scan/grid_repair.h"
#include "decoders/fastlinear/scan/line_stepper.h"

namespace kestro::fld {
namespace {

// Directions divide a half turn, clockwise from straight up.
constexpr int kDirections = 16;
constexpr int kQuarterTurn = kDirections / 2;
constexpr int kRisingDiagonal = 4;
constexpr int kFallingDiagonal = 12;

constexpr int kQuietScore = 8000;
constexpr int kQuietActivity = 1000;
constexpr int kProbeMargin = 16;  // pixels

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

constexpr auto kWalks = [] {
  constexpr std::array kSteps = {21, 21, 20, 19, 15, 19, 20, 21};
  std::array<Walk, kDirections> walks{};
  for (int direction = 0; direction < kDirections; ++direction) {
    LineStepper stepper({}, VectorOf(direction));
    for (Point& offset : walks[direction].offsets) offset = stepper.Step();
    walks[direction].steps = kSteps[direction % kQuarterTurn];
  }
  return walks;
}();

struct WeightedOffset {
  Point offset;
  int weight;  // in 1/16
};

constexpr std::array<WeightedOffset, OrientationProbe::kPoints> kProbePoints = {{
    {{0, 0}, 16},
    {{-64, 0}, 15},
    {{64, 0}, 15},
    {{0, -64}, 15},
    {{0, 64}, 15},
    {{-64, -64}, 14},
    {{-64, 64}, 14},
    {{64, -64}, 14},
    {{64, 64}, 14},
    {{0, -128}, 13},
    {{0, 128}, 13},
    {{-128, 0}, 13},
    {{128, 0}, 13},
    {{0, -192}, 12},
    {{0, 192}, 12},
}};

struct Measure {
  int activity = 0;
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

Measure MeasurePlain(const ImageView& image, Point centre, int direction) {
  return MeasureAlong(direction, centre, [&](Point p) { return GreyAt(image, p); });
}

int ActivityAt(const FldImage& image, const ProbePoint& point, int direction) {
  if (direction == kRisingDiagonal) return point.risingActivity;
  if (direction == kFallingDiagonal) return point.fallingActivity;
  const bool neverRepaired = direction == 0 || direction == kRisingDiagonal - 1 || direction == kFallingDiagonal + 1;
  if (!image.gridPixelRepair || neverRepaired) return MeasurePlain(image.view, point.position, direction).activity;
  const auto repaired = [&](Point p) {
    return IsGridPixel(p) ? InterpolateGridPixel(image.view, p) : GreyAt(image.view, p);
  };
  return MeasureAlong(direction, point.position, repaired).activity;
}

// In 1/16 of a direction. A window of a quarter turn slides round until it holds as much activity as lies outside it;
// its leading end then points at the middle of the peak.
int PeakDirection(const std::array<int, kDirections>& activity) {
  const auto middle = activity.begin() + kQuarterTurn;
  int surplus = (std::accumulate(activity.begin(), middle, 0) - std::accumulate(middle, activity.end(), 0)) >> 1;
  for (int first = 0; first <= kDirections; ++first) {
    const int entering = (first + kQuarterTurn) % kDirections;
    const int gain = activity[entering] - activity[first % kDirections];
    if (surplus <= 0 && surplus + gain > 0) return 16 * entering - 8 + (16 * surplus + 8) / -gain;
    surplus += gain;
  }
  return 8;
}

}  // namespace

Survey OrientationProbe::SurveyAround(const ImageView& image, Point centre) {
  const Rect usable{kProbeMargin, kProbeMargin, image.width - 1 - kProbeMargin, image.height - 1 - kProbeMargin};
  Survey survey;
  int totalScore = 0;
  int totalBrightness = 0;
  int64_t totalChange = 0;
  auto lastBrightness = lastBrightness_.begin();
  for (const auto& [offset, weight] : kProbePoints) {
    const Point position = centre + offset;
    if (!usable.Contains(position)) continue;
    const Measure rising = MeasurePlain(image, position, kRisingDiagonal);
    const Measure falling = MeasurePlain(image, position, kFallingDiagonal);
    const int score = weight * (rising.activity + falling.activity);
    if (score > survey.busiest.score) survey.busiest = {position, score, rising.activity, falling.activity};

    const int brightness = rising.brightness + falling.brightness;
    totalScore += score;
    totalBrightness += brightness;
    totalChange += std::abs(brightness - *lastBrightness);
    *lastBrightness++ = brightness;
  }
  survey.activity = totalScore / 16;
  if (totalBrightness != 0) survey.change = static_cast<int>(totalChange * 4096 / totalBrightness);
  return survey;
}

std::optional<Point> DirectionAcrossBars(const FldImage& image, const ProbePoint& point) {
  if (point.score <= kQuietScore) return std::nullopt;
  std::array<int, kDirections> activity;
  for (int direction = 0; direction < kDirections; ++direction)
    activity[direction] = ActivityAt(image, point, direction);
  const auto [least, most] = std::ranges::minmax(activity);
  if (most <= kQuietActivity || least >= most / 2) return std::nullopt;

  const int peak = PeakDirection(activity);
  const int before = peak >> 4;
  const int fraction = peak & 15;
  return VectorOf(before) * (16 - fraction) + VectorOf(before + 1) * fraction;
}

}  // namespace kestro::fld
