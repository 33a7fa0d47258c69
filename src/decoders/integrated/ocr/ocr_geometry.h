// The small geometry of the OCR engine's boxes: 1/256-pixel corners to whole and float pixels, centres and the
// inside test.
#pragma once

#include <cmath>
#include <cstdint>

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

constexpr Point IntgOcrToWholePixels(Point p) { return {(p.x + 128) >> 8, (p.y + 128) >> 8}; }
constexpr IntgOcrVec IntgOcrToFloat(Point p) {
  return {static_cast<float>(p.x) / 256.0f, static_cast<float>(p.y) / 256.0f};
}
inline Point IntgOcrToSubPixels(IntgOcrVec v) {
  return {static_cast<int>(std::lround(v.x * 256.0f)), static_cast<int>(std::lround(v.y * 256.0f))};
}
inline Point IntgOcrNearest(IntgOcrVec v) {
  return {static_cast<int>(std::floor(v.x + 0.5f)), static_cast<int>(std::floor(v.y + 0.5f))};
}
inline float IntgOcrLength(IntgOcrVec v) { return std::sqrt(IntgOcrDot(v, v)); }
constexpr IntgPointF IntgOcrToPointF(IntgOcrVec v) { return {v.x, v.y}; }

// The squared distance of two 1/256-pixel points in whole pixels, each coordinate cut first.
constexpr int64_t IntgOcrSquaredPixels(Point a, Point b) {
  const int64_t dx = (b.x - a.x) >> 8;
  const int64_t dy = (b.y - a.y) >> 8;
  return dx * dx + dy * dy;
}
constexpr IntgOcrVec IntgOcrMidpoint(Point a, Point b) { return (IntgOcrToFloat(a) + IntgOcrToFloat(b)) * 0.5f; }

// The mean of the four corners.
constexpr Point IntgOcrBoxCentre(const IntgOcrBox& box) {
  return {(box[0].x + box[1].x + box[2].x + box[3].x) / 4, (box[0].y + box[1].y + box[2].y + box[3].y) / 4};
}

// Strictly inside a box whose corners go round its outline (either way round), in the box's own units.
inline bool IntgOcrPointInBox(const IntgOcrBox& box, Point p) {
  int positive = 0;
  int negative = 0;
  for (size_t k = 0; k < 4; ++k) {
    const Point a = box[k];
    const Point b = box[(k + 1) % 4];
    const int64_t cross = Cross(b - a, p - a);
    positive += cross > 0;
    negative += cross < 0;
  }
  return positive == 4 || negative == 4;
}

// A box of the row reader (first and second corners one upright side, first and third along the row) in the order
// round its outline.
constexpr IntgOcrBox IntgOcrRoundOutline(const IntgOcrBox& box) { return {box[0], box[1], box[3], box[2]}; }

}  // namespace kestro
