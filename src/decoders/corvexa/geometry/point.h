// Points and vectors in fixed point, and the engine's one rounding rule.
#pragma once

#include <cstdint>

#include "imaging/geometry.h"

namespace kestro {

// The unit is the user's: mostly the context's fraction bits, 1/256 pixel in the module probes, whole pixels in the
// integer samplers. Sums, differences and scaling are Point's operators.
using CvxPoint = Point;

constexpr int CvxAbs(int value) { return value < 0 ? -value : value; }

// To the nearest integer, halves away from zero; 0 for a zero divisor.
constexpr int CvxDivRound(int64_t dividend, int64_t divisor) {
  if (divisor == 0) return 0;
  const uint64_t size = divisor < 0 ? -divisor : divisor;
  const uint64_t biased = (dividend < 0 ? -dividend : dividend) + size / 2;
  // Nearly all operands fit 32 bits, and the target has no 64-bit divider.
  const bool small = (biased | size) >> 32 == 0;
  const int64_t quotient = small ? static_cast<uint32_t>(biased) / static_cast<uint32_t>(size) : biased / size;
  return static_cast<int>((dividend < 0) != (divisor < 0) ? -quotient : quotient);
}

// value x numerator / denominator, truncated; 0 for a zero denominator.
constexpr int CvxMulDiv(int value, int numerator, int denominator) {
  return denominator == 0 ? 0 : static_cast<int>(int64_t{value} * numerator / denominator);
}

// Changes of unit; the right shift rounds down.
constexpr CvxPoint operator<<(CvxPoint p, int bits) { return {p.x << bits, p.y << bits}; }
constexpr CvxPoint operator>>(CvxPoint p, int bits) { return {p.x >> bits, p.y >> bits}; }

constexpr CvxPoint CvxPointDivRound(CvxPoint p, int divisor) {
  return {CvxDivRound(p.x, divisor), CvxDivRound(p.y, divisor)};
}

// p x numerator / denominator, rounded.
constexpr CvxPoint CvxPointScale(CvxPoint p, int numerator, int denominator = 1) {
  return {CvxDivRound(int64_t{p.x} * numerator, denominator), CvxDivRound(int64_t{p.y} * numerator, denominator)};
}

// A quarter turn clockwise as seen on the image, then scaled.
constexpr CvxPoint CvxPointPerp(CvxPoint p, int factor = 1) { return {-p.y * factor, p.x * factor}; }

constexpr int CvxLengthL1(CvxPoint v) { return CvxAbs(v.x) + CvxAbs(v.y); }
constexpr int CvxDistL1(CvxPoint a, CvxPoint b) { return CvxLengthL1(a - b); }
constexpr int64_t CvxDot(CvxPoint a, CvxPoint b) { return int64_t{a.x} * b.x + int64_t{a.y} * b.y; }
constexpr int64_t CvxCross(CvxPoint a, CvxPoint b) { return int64_t{a.x} * b.y - int64_t{a.y} * b.x; }
constexpr int64_t CvxDistSq(CvxPoint a, CvxPoint b) { return CvxDot(a - b, a - b); }

// Positive when the path a, b, c turns clockwise as seen on the image.
constexpr int64_t CvxCross3(CvxPoint a, CvxPoint b, CvxPoint c) { return CvxCross(b - a, c - b); }

// The direction of p with the L1 length of model.
constexpr CvxPoint CvxPointRescaleL1(CvxPoint p, CvxPoint model) {
  return CvxPointScale(p, CvxLengthL1(model), CvxLengthL1(p));
}

// The point t/n of the way from a to b; a when n is 0.
constexpr CvxPoint CvxPointLerp(CvxPoint a, CvxPoint b, int t, int n) {
  if (n == 0) return a;
  const auto mix = [=](int64_t from, int64_t to) { return CvxDivRound(to * t + from * (n - t), n); };
  return {mix(a.x, b.x), mix(a.y, b.y)};
}

// Moves both ends outwards by 1/2^shift of the length.
constexpr void CvxSegmentGrow(CvxPoint& a, CvxPoint& b, int shift) {
  const int half = (1 << shift) >> 1;
  const CvxPoint growth = (b - a + CvxPoint{half, half}) >> shift;
  a -= growth;
  b += growth;
}

// Moves a outwards by beforeA/parts of the length and b by beyondB/parts.
constexpr void CvxSegmentExtend(CvxPoint& a, CvxPoint& b, int beforeA, int parts, int beyondB) {
  const CvxPoint length = b - a;
  a -= CvxPointScale(length, beforeA, parts);
  b += CvxPointScale(length, beyondB, parts);
}

struct CvxIntersection {
  CvxPoint point;  // for parallel lines, the mean of the four points given
  bool found = false;
};

// Where the line through a0 and a1 meets the line through b0 and b1. A crossing too far away to compute with is
// brought in to 2^28 units.
CvxIntersection CvxIntersectLines(CvxPoint a0, CvxPoint a1, CvxPoint b0, CvxPoint b1);

}  // namespace kestro
