// Measuring an Aztec bullseye's square from its rings: the corners of rings 1 to 3 found by their L shape, and for a
// small bullseye the four sides of its dark second ring fitted to edge points.
#include <algorithm>
#include <array>
#include <cstdint>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

// The square's corners in the order (-1, -1), (1, -1), (1, 1), (-1, 1) of the symbol's axes.
constexpr std::array<std::array<int, 2>, 4> kCornerSigns = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

// Centre and module vectors from the four corners of the square at distance modules from the centre.
void TakeSquare(IntgAztecContext& az, const std::array<IntgPointF, 4>& corners, float distance) {
  az.centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
  const IntgPointF first = (0.5f / distance) * (corners[2] - corners[0]);   // one module along (1, 1)
  const IntgPointF second = (0.5f / distance) * (corners[1] - corners[3]);  // one module along (1, -1)
  az.axisX = 0.5f * (first + second);
  az.axisY = 0.5f * (first - second);
}

IntgPointF At(const IntgAztecContext& az, float x, float y) { return az.centre + x * az.axisX + y * az.axisY; }

// Corner search: eight positions a quarter module apart each way round the predicted corner module's centre, and
// boxes of one module (4 x 4 samples) round each, so 19 samples a quarter module apart each way.
constexpr int kPerModule = 4;
constexpr int kPositions = 8;
constexpr int kPatch = kPositions + 3 * kPerModule - 1;
constexpr int kPatchMiddle = kPatch / 2;

struct Patch {
  // sums[j][i]: the sum of the samples above and left of (i, j), exclusive.
  std::array<std::array<int32_t, kPatch + 1>, kPatch + 1> sums{};

  int32_t Box(int i, int j) const {
    const auto s = [&](int a, int b) { return sums[static_cast<size_t>(b)][static_cast<size_t>(a)]; };
    return s(i + kPerModule, j + kPerModule) - s(i, j + kPerModule) - s(i + kPerModule, j) + s(i, j);
  }
};

}  // namespace

void IntgAztecRefineRing(IntgAztecContext& az, int k) {
  const ImageDescriptor& image = az.decodeContext->image;
  // Ring k is light at odd k; the L of its corner module and the two next to it along the ring stands against the
  // six modules round them, which are of the rings either side.
  const int32_t sign = (k % 2 == 1 ? 1 : -1) * (az.inverted ? -1 : 1);
  std::array<IntgPointF, 4> corners{};
  for (size_t c = 0; c < corners.size(); ++c) {
    const int sx = kCornerSigns[c][0];
    const int sy = kCornerSigns[c][1];
    const IntgPointF predicted = At(az, static_cast<float>(sx * k), static_cast<float>(sy * k));
    const IntgPointF du = (1.0f / kPerModule) * az.axisX;
    const IntgPointF dv = (1.0f / kPerModule) * az.axisY;
    Patch patch;
    for (int j = 0; j < kPatch; ++j) {
      int32_t row = 0;
      for (int i = 0; i < kPatch; ++i) {
        const IntgPointF p =
            predicted + static_cast<float>(i - kPatchMiddle) * du + static_cast<float>(j - kPatchMiddle) * dv;
        row += IntgSampleBicubicF(image, p);
        patch.sums[static_cast<size_t>(j + 1)][static_cast<size_t>(i + 1)] =
            patch.sums[static_cast<size_t>(j)][static_cast<size_t>(i + 1)] + row;
      }
    }
    int32_t best = INT32_MIN;
    IntgPointF corner = predicted;
    for (int j = 0; j < kPositions; ++j) {
      for (int i = 0; i < kPositions; ++i) {
        // The module box (u, v) of the corner module's neighbourhood, u outward along x as sx, v along y as sy.
        const auto cell = [&](int u, int v) {
          return patch.Box(i + kPerModule * (1 + u * sx), j + kPerModule * (1 + v * sy));
        };
        const int32_t ring = cell(0, 0) + cell(-1, 0) + cell(0, -1);
        const int32_t others = cell(1, -1) + cell(1, 0) + cell(1, 1) + cell(0, 1) + cell(-1, 1) + cell(-1, -1);
        const int32_t response = sign * (2 * ring - others);
        if (response > best) {
          best = response;
          // The box of cell (0, 0) starts at (i + 4, j + 4); its centre lies 1.5 samples further on.
          corner = predicted + (static_cast<float>(i) - 3.5f) * du + (static_cast<float>(j) - 3.5f) * dv;
        }
      }
    }
    corners[c] = corner;
  }
  TakeSquare(az, corners, static_cast<float>(k));
}

namespace {

constexpr float kSideDistance = 2.5f;  // modules: the outer edge of the dark second ring
constexpr int kSidePoints = 7;
constexpr float kSidePointSpacing = 0.5f;  // modules along the side
constexpr int kSideSamples = 15;
constexpr float kSideStep = 0.2f;  // modules between samples across the side

// Edge points where the dark second ring gives way to the light third, across the side of outward normal (nx, ny),
// and the line fitted through them.
std::optional<IntgLineF> FitBullseyeSide(const IntgAztecContext& az, int nx, int ny) {
  const ImageDescriptor& image = az.decodeContext->image;
  const float tx = static_cast<float>(-ny), ty = static_cast<float>(nx);
  const float from = kSideDistance - kSideStep * static_cast<float>(kSideSamples - 1) / 2;
  const int32_t sign = az.inverted ? -1 : 1;  // rising into light
  std::array<int32_t, kSidePoints> xs{};
  std::array<int32_t, kSidePoints> ys{};
  for (int p = 0; p < kSidePoints; ++p) {
    const float along = kSidePointSpacing * static_cast<float>(p - kSidePoints / 2);
    const IntgPointF start =
        At(az, along * tx + from * static_cast<float>(nx), along * ty + from * static_cast<float>(ny));
    const IntgPointF step = kSideStep * At(az, static_cast<float>(nx), static_cast<float>(ny)) - kSideStep * az.centre;
    std::array<int32_t, kSideSamples> s{};
    IntgSampleLineBicubicF(image, start, step, s);
    int best = 0;
    int32_t strongest = 0;
    for (int i = 0; i + 1 < kSideSamples; ++i) {
      const int32_t rise = sign * (s[static_cast<size_t>(i + 1)] - s[static_cast<size_t>(i)]);
      if (rise > strongest) {
        strongest = rise;
        best = i;
      }
    }
    if (strongest <= 0) return std::nullopt;
    const IntgPointF edge = start + (static_cast<float>(best) + 0.5f) * step;
    xs[static_cast<size_t>(p)] = static_cast<int32_t>(edge.x * 4096.0f);
    ys[static_cast<size_t>(p)] = static_cast<int32_t>(edge.y * 4096.0f);
  }
  return IntgFitSegment(xs.data(), ys.data(), kSidePoints);
}

}  // namespace

bool IntgAztecFitSmallBullseye(IntgAztecContext& az) {
  // Outward normals of the sides that meet at each corner of kCornerSigns: the corner (sx, sy) lies on the sides
  // (sx, 0) and (0, sy).
  std::array<IntgPointF, 4> corners{};
  std::array<std::optional<IntgLineF>, 4> sides{FitBullseyeSide(az, 0, -1), FitBullseyeSide(az, 1, 0),
                                                FitBullseyeSide(az, 0, 1), FitBullseyeSide(az, -1, 0)};
  for (const auto& side : sides) {
    if (!side) return false;
  }
  const auto sideOf = [&](int nx, int ny) -> const IntgLineF& {
    return *sides[nx == 0 ? (ny < 0 ? 0 : 2) : (nx > 0 ? 1 : 3)];
  };
  for (size_t c = 0; c < corners.size(); ++c) {
    const auto corner = IntgIntersectLinesF(sideOf(kCornerSigns[c][0], 0), sideOf(0, kCornerSigns[c][1]));
    if (!corner) return false;
    corners[c] = *corner;
  }
  TakeSquare(az, corners, kSideDistance);
  return true;
}

}  // namespace kestro
