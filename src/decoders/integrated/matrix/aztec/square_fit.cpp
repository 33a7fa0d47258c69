// Fitting a square of module edges round an Aztec symbol's centre: profiles across each side find the edge, a line is
// fitted through each side's edge points, and the corners where the lines meet give the centre and the module
// vectors. The bullseye's rings give the square from which the anchor lattice grows.
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

constexpr int kSamples = 15;
constexpr float kStep = 1.0f / 7.0f;  // modules between samples across an edge
constexpr int kMostPoints = 160;
constexpr float kFarFromLine = 0.3f;  // modules; such points are left out of the second fit
constexpr int kLeastPoints = 4;

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

IntgPointF At(const IntgAztecContext& az, float x, float y) {
  return {az.centre.x + x * az.axisX.x + y * az.axisY.x, az.centre.y + x * az.axisX.y + y * az.axisY.y};
}

// The line through the points along direction u: least squares of the offsets across it, then again without the
// points far from the first line.
std::optional<IntgLineF> FitLine(std::span<const IntgPointF> points, IntgPointF u, float moduleLength) {
  const IntgPointF normal{-u.y, u.x};
  std::array<bool, kMostPoints> kept{};
  std::fill(kept.begin(), kept.end(), true);
  IntgLineF line{};
  for (int round = 0; round < 2; ++round) {
    IntgPointF mean{};
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (!kept[i]) continue;
      mean = mean + points[i];
      ++n;
    }
    if (n < kLeastPoints) return std::nullopt;
    mean = (1.0f / static_cast<float>(n)) * mean;
    float stn = 0, stt = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (!kept[i]) continue;
      const IntgPointF d = points[i] - mean;
      const float t = d.x * u.x + d.y * u.y;
      stn += t * (d.x * normal.x + d.y * normal.y);
      stt += t * t;
    }
    const float slope = stt > 0 ? stn / stt : 0;
    line = {mean, mean + (u + slope * normal)};
    const IntgPointF along = u + slope * normal;
    const float length = std::hypot(along.x, along.y);
    for (size_t i = 0; i < points.size(); ++i) {
      const IntgPointF d = points[i] - mean;
      const float off = std::abs(d.x * along.y - d.y * along.x) / length;
      kept[i] = off <= kFarFromLine * moduleLength;
    }
  }
  return line;
}

}  // namespace

bool IntgAztecFitSquare(IntgAztecContext& az, const IntgAztecSquareEdge& square) {
  const ImageDescriptor& image = az.decodeContext->image;
  const float from = square.edge - 1.0f;
  // Outward normals of the top, right, bottom and left sides, in module units.
  constexpr std::array<std::array<float, 2>, 4> kNormals = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  std::array<IntgLineF, 4> sides{};
  const float moduleLength = 0.5f * (std::hypot(az.axisX.x, az.axisX.y) + std::hypot(az.axisY.x, az.axisY.y));
  for (size_t side = 0; side < 4; ++side) {
    const float nx = kNormals[side][0], ny = kNormals[side][1];
    const float tx = -ny, ty = nx;
    std::array<IntgPointF, kMostPoints> points{};
    int n = 0;
    for (int j = 0; j < square.points && n < kMostPoints; ++j) {
      const float along = square.spacing * (static_cast<float>(j) - 0.5f * static_cast<float>(square.points - 1));
      std::array<int32_t, kSamples> s{};
      const IntgPointF start = At(az, along * tx + from * nx, along * ty + from * ny);
      const IntgPointF next = At(az, along * tx + (from + kStep) * nx, along * ty + (from + kStep) * ny);
      IntgSampleLineBicubicF(image, start, next - start, s);
      const int sign = (square.intoLight ? -1 : 1) * (az.inverted ? -1 : 1);
      int best = 0, strongest = 0;
      for (int i = 0; i + 1 < kSamples; ++i) {
        const int change = (s[static_cast<size_t>(i)] - s[static_cast<size_t>(i + 1)]) * sign;
        if (change > strongest) {
          strongest = change;
          best = i;
        }
      }
      if (strongest <= 0) return false;
      const float d = from + (static_cast<float>(best) + 0.5f) * kStep;
      points[static_cast<size_t>(n)] = At(az, along * tx + d * nx, along * ty + d * ny);
      ++n;
    }
    const IntgPointF direction = At(az, tx, ty) - At(az, 0, 0);
    const float length = std::hypot(direction.x, direction.y);
    if (length == 0) return false;
    const auto line = FitLine(std::span(points).first(static_cast<size_t>(n)),
                              {direction.x / length, direction.y / length}, moduleLength);
    if (!line) return false;
    sides[side] = *line;
  }
  std::array<IntgPointF, 4> corners{};  // top left, top right, bottom right, bottom left
  for (size_t c = 0; c < 4; ++c) {
    const auto corner = IntgIntersectLinesF(sides[(c + 3) % 4], sides[c]);
    if (!corner) return false;
    corners[c] = *corner;
  }
  az.centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
  az.axisX = (0.25f / square.edge) * ((corners[1] + corners[2]) - (corners[0] + corners[3]));
  az.axisY = (0.25f / square.edge) * ((corners[2] + corners[3]) - (corners[0] + corners[1]));
  return true;
}

}  // namespace kestro
