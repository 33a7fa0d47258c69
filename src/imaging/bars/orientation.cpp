#include "imaging/bars/orientation.h"

#include <algorithm>
#include <numeric>

namespace kestro::bars {
namespace {

constexpr int kQuietActivity = 1000;
constexpr int kProbeMargin = 16;  // pixels

struct WeightedOffset {
  Point offset;
  int weight;  // in 1/16
};

constexpr std::array<WeightedOffset, OrientationProbe::kPoints> ProbePoints(Point longAxis) {
  return {{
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
      {longAxis * -192, 12},
      {longAxis * 192, 12},
  }};
}

// In 1/16 of a direction. A window of a quarter turn slides round until it holds as much activity as lies outside it;
// its leading end then points at the middle of the peak.
int PeakDirection(const Activities& activity) {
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

Measure MeasurePlain(const ImageView& image, Point centre, int direction) {
  return MeasureAlong(direction, centre, [&](Point p) { return image.AtClamped(p.x, p.y); });
}

std::optional<Point> DirectionOfActivity(const Activities& activity) {
  const auto [least, most] = std::ranges::minmax(activity);
  if (most <= kQuietActivity || least >= most / 2) return std::nullopt;

  const int peak = PeakDirection(activity);
  const int before = peak >> 4;
  const int fraction = peak & 15;
  return VectorOf(before) * (16 - fraction) + VectorOf(before + 1) * fraction;
}

std::optional<Point> DirectionAt(const ImageView& image, Point point) {
  Activities activity;
  for (int direction = 0; direction < kDirections; ++direction) {
    activity[direction] = MeasurePlain(image, point, direction).activity;
  }
  return DirectionOfActivity(activity);
}

Survey OrientationProbe::SurveyAround(const ImageView& image, Point centre) {
  const Rect usable{kProbeMargin, kProbeMargin, image.width - 1 - kProbeMargin, image.height - 1 - kProbeMargin};
  Survey survey;
  int totalScore = 0;
  int totalBrightness = 0;
  int64_t totalChange = 0;
  auto lastBrightness = lastBrightness_.begin();
  for (const auto& [offset, weight] : ProbePoints(longAxis_)) {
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

}  // namespace kestro::bars
