#include "decoders/integrated/core/locate/quad_fit.h"

#include <algorithm>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"

namespace kestro {
namespace {

constexpr int kScoredSteps = 7;           // steps of a side that count towards its score
constexpr int kMostSamplesPerSide = 256;  // more than the modules of the largest symbol side
constexpr int kNoScore = -1000000000;

int Ring(int index, int size) { return ((index % size) + size) % size; }

// Corner i of rotation k: where the side through points j and j + c - 2 meets the next one, j = k + i c.
std::optional<IntgRingQuad> RotationCorners(std::span<const IntgPointF> ring, int pointsPerSide, int rotation) {
  const int m = static_cast<int>(ring.size());
  const int c = pointsPerSide;
  IntgRingQuad corners;
  for (int i = 0; i < 4; ++i) {
    const int j = rotation + i * c;
    const auto corner = IntgIntersectPointsF(ring[Ring(j, m)], ring[Ring(j + c - 2, m)], ring[Ring(j + c, m)],
                                             ring[Ring(j + 2 * c - 2, m)]);
    if (!corner) return std::nullopt;
    const auto fixed = IntgPointFromFloatChecked(*corner);
    if (!fixed) return std::nullopt;
    corners[i] = *fixed;
  }
  return corners;
}

}  // namespace

int IntgScoreQuadSides(const ImageDescriptor& image, const IntgRingQuad& corners, const IntgRingShape& shape) {
  const int s = std::clamp(shape.samplesPerSide, 1, kMostSamplesPerSide);
  const int scored = std::min(s, kScoredSteps);
  std::array<int32_t, kMostSamplesPerSide> outside{};
  std::array<int32_t, kMostSamplesPerSide> inside{};
  int score = 0;
  for (int j = 0; j < 4; ++j) {
    const IntgPoint from = corners[j];
    const IntgPoint side = IntgPointSub(corners[(j + 1) % 4], from);
    const IntgPoint step{side.x / s, side.y / s};
    // Half a step along the side, and half a step to either side of it; on a counter-clockwise quadrilateral the
    // first lies outside.
    const IntgPoint outsideStart =
        IntgPointAdd(from, {WrapSub(side.x, side.y) / (2 * s), WrapAdd(side.y, side.x) / (2 * s)});
    const IntgPoint insideStart =
        IntgPointAdd(from, {WrapAdd(side.x, side.y) / (2 * s), WrapSub(side.y, side.x) / (2 * s)});
    IntgSampleLine(image, outsideStart, step, std::span(outside).first(s));
    IntgSampleLine(image, insideStart, step, std::span(inside).first(s));
    for (int i = 0; i < scored; ++i) score += outside[i] - inside[i];
  }
  return shape.inverted ? -score : score;
}

std::optional<IntgRingQuadFit> IntgFitRingQuad(const ImageDescriptor& image, std::span<const IntgPointF> ring,
                                               const IntgRingShape& shape) {
  if (ring.empty() || shape.pointsPerSide < 1) return std::nullopt;
  IntgRingQuadFit best{.corners = {}, .score = kNoScore};
  for (int rotation = 0; rotation < shape.pointsPerSide; ++rotation) {
    const auto corners = RotationCorners(ring, shape.pointsPerSide, rotation);
    if (!corners) return std::nullopt;
    const int score = IntgScoreQuadSides(image, *corners, shape);
    if (rotation == 0 || score > best.score) best = {*corners, score};
  }
  return best;
}

}  // namespace kestro
