// Integer, angle, vector and matrix helpers of the image library. Angles are whole degrees from generated tables.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/geometry.h"

namespace kestro {

using ImgPoint = Point;

// Rounded to the nearest integer; 0 for a negative argument. Inline, as the gradient searches ask at every pixel.
inline uint32_t ImgIntSqrt(int64_t v) {
  if (v <= 0) return 0;
  // The floor root from the floating-point one, corrected by at most a step either way (a double holds 53 bits),
  // then up when v is nearer the next square: v > r^2 + r.
  const uint64_t value = static_cast<uint64_t>(v);
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  const uint64_t remainder = value - root * root;
  return static_cast<uint32_t>(remainder > root ? root + 1 : root);
}
// Truncating towards zero; 0 for a zero divisor.
constexpr int64_t ImgDiv64(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }
// Rounded up when the remainder exceeds half the divisor; 0 when b is 0.
constexpr uint32_t ImgDivRound(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b + (a % b > b / 2 ? 1 : 0); }
// The same truncated to 16 bits; 0 when a or b is 0.
constexpr uint16_t ImgDivRound16(uint32_t a, uint32_t b) {
  return a == 0 || b == 0 ? 0 : static_cast<uint16_t>(ImgDivRound(a, b));
}

// -180..180; (0, 0) gives 0.
int ImgAtan2Deg(int y, int x);
// Whole degrees of atan(i / 64), i = 0 .. 64.
extern const std::array<int, 65> kImgArctan64;
// The undirected angle 0..179 of the vector (b, a), that is atan2(a, b) folded into a half turn; 0 for (0, 0).
// Inline, as the gradient searches ask at every pixel.
inline int ImgLineAngleDeg(int a, int b) {
  if (a == 0 && b == 0) return 0;
  const int64_t across = b < 0 ? -int64_t{b} : b;
  const int64_t up = a < 0 ? -int64_t{a} : a;
  // round(64 n / d); pixel differences keep the dividend within 32 bits, where the division is much cheaper.
  const auto ratio = [](int64_t n, int64_t d) {
    const int64_t dividend = n * 64 + d / 2;
    if (dividend <= int64_t{UINT32_MAX})
      return static_cast<size_t>(static_cast<uint32_t>(dividend) / static_cast<uint32_t>(d));
    return static_cast<size_t>(dividend / d);
  };
  int angle = up <= across ? kImgArctan64[ratio(up, across)] : 90 - kImgArctan64[ratio(across, up)];
  if ((a < 0) != (b < 0) && a != 0 && b != 0) angle = 180 - angle;
  // 0..180 here: only a half turn folds back to 0.
  return angle == 180 ? 0 : angle;
}
// atan(y / x), -90..90; 90 for x = 0 and y non-zero.
inline int ImgSlopeAngleDeg(int y, int x) {
  if (x == 0) return y == 0 ? 0 : (y > 0 ? 90 : -90);
  const int angle = ImgLineAngleDeg(y, x);
  return angle > 90 ? angle - 180 : angle;
}
// Any angle, negative ones included; 90 degrees gives 100.0.
double ImgTanDeg(int degrees);
// Cosine x 1000 of any angle.
int ImgCosDeg(int degrees);

// The projective map of a rectangle onto a quadrilateral: x = (a u + b v + c) / (g u + h v + i), y likewise with
// d, e, f. The coefficients are scaled so that the denominator is about 2^30 inside the rectangle, which keeps
// 16 x a numerator inside 64 bits for coordinates up to +-2^12 beyond it.
struct ImgProjective {
  int64_t a = 0, b = 0, c = 0;
  int64_t d = 0, e = 0, f = 0;
  int64_t g = 0, h = 0, i = 0;

  int64_t X(int64_t u, int64_t v) const { return a * u + b * v + c; }
  int64_t Y(int64_t u, int64_t v) const { return d * u + e * v + f; }
  int64_t W(int64_t u, int64_t v) const { return g * u + h * v + i; }
  // The image of (u, v) rounded to the nearest pixel; (0, 0) where the denominator vanishes.
  ImgPoint Map(int64_t u, int64_t v) const;
};
// Corner 0 is the image of (u0, v0), 1 of (u1, v0), 2 of (u1, v1), 3 of (u0, v1). Affine when both corner sums of
// the quad miss a parallelogram by at most the tolerance. 1, or -1 for an empty rectangle or a degenerate quad.
int ImgRectToQuad(int u0, int v0, int u1, int v1, std::span<const int32_t, 8> corners, ImgProjective& map,
                  int tolerance);

// The intersection of line p0-p1 with line p2-p3, rounded, in 64-bit arithmetic; false when parallel or, when asked,
// outside either segment.
bool ImgLineIntersect(ImgPoint p0, ImgPoint p1, ImgPoint p2, ImgPoint p3, ImgPoint& out, bool inSegments);

struct ImgVec2f {
  float x = 0;
  float y = 0;
};
struct ImgVec3f {
  float x = 0;
  float y = 0;
  float z = 0;
};
bool ImgLineIntersectF(ImgVec2f p0, ImgVec2f p1, ImgVec2f p2, ImgVec2f p3, ImgVec2f& out, bool inSegments);

constexpr ImgPoint ImgVec2Add(ImgPoint a, ImgPoint b) { return a + b; }
constexpr ImgPoint ImgVec2Sub(ImgPoint a, ImgPoint b) { return a - b; }
constexpr ImgPoint ImgVec2Scale(ImgPoint a, int s) { return a * s; }
constexpr ImgPoint ImgVec2Div(ImgPoint a, int d) { return d == 0 ? ImgPoint{} : a / d; }
constexpr int64_t ImgVec2Cross(ImgPoint a, ImgPoint b) { return Cross(a, b); }
constexpr int64_t ImgPointDistSq(ImgPoint a, ImgPoint b) {
  return int64_t{a.x - b.x} * (a.x - b.x) + int64_t{a.y - b.y} * (a.y - b.y);
}
uint32_t ImgVec2Length(ImgPoint a);  // rounded
inline uint32_t ImgPointDistance(ImgPoint a, ImgPoint b) { return ImgVec2Length(a - b); }

constexpr ImgVec2f ImgVec2fAdd(ImgVec2f a, ImgVec2f b) { return {a.x + b.x, a.y + b.y}; }
constexpr ImgVec2f ImgVec2fSub(ImgVec2f a, ImgVec2f b) { return {a.x - b.x, a.y - b.y}; }
constexpr ImgVec3f ImgVec3fAdd(ImgVec3f a, ImgVec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr ImgVec3f ImgVec3fSub(ImgVec3f a, ImgVec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr ImgVec3f ImgVec3fScale(ImgVec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// (0, 0, 0) for a zero divisor.
constexpr ImgVec3f ImgVec3fDiv(ImgVec3f a, float s) {
  return s == 0 ? ImgVec3f{} : ImgVec3f{a.x / s, a.y / s, a.z / s};
}
constexpr float ImgVec3fDot(ImgVec3f a, ImgVec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr ImgVec3f ImgVec3fCross(ImgVec3f a, ImgVec3f b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float ImgVec3fNorm(ImgVec3f a);
inline ImgVec3f ImgVec3fNormalize(ImgVec3f a) { return ImgVec3fDiv(a, ImgVec3fNorm(a)); }
inline float ImgVec3fDistance(ImgVec3f a, ImgVec3f b) { return ImgVec3fNorm(ImgVec3fSub(a, b)); }

// Inverts the row-major n x n matrix in place by LU decomposition with partial pivoting; false when singular.
bool ImgMatInvert(std::span<double> m, int n);
// c (n x p) = a (n x m) x b (m x p); c may be a or b.
void ImgMatMul(std::span<const double> a, std::span<const double> b, std::span<double> c, int n, int m, int p);

}  // namespace kestro
