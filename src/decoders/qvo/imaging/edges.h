// Straight edges of a grey image: a gradient field over cells of 2 x 2 or 4 x 4 pixels, thinned to its ridges and
// chained into straight segments. Data Matrix location and the Hough search see only these segments.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoders/qvo/geometry/frames.h"

namespace kestro {

// Cell means and their Sobel gradients, kept between frames so that a frame of the same size allocates nothing.
struct ImgGradientField {
  int cellSize = 4;  // pixels per cell side
  int width = 0;     // in cells
  int height = 0;
  std::vector<uint8_t> grey;
  std::vector<int8_t> gx;  // Sobel sums / 8, so that any edge fits
  std::vector<int8_t> gy;
};

// The mean grey of the strong-gradient cells is the level halfway across the edges, a binarisation level; the count
// says how much edge the image holds.
struct ImgStrongGradient {
  int meanGrey = 0;  // 0 when no cell is strong
  int cells = 0;
};
// Fills the field at quarter resolution (cells of 4 x 4 pixels). A cell is strong when |gx| + |gy| exceeds the
// threshold.
ImgStrongGradient ImgQuarterGradient(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                                     int threshold);
// The same at half resolution (cells of 2 x 2 pixels), for symbols with small modules.
ImgStrongGradient ImgHalfGradient(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                                  int threshold);

// The sixteenth of a turn nearest the direction of the gradient (gx, gy), 0 .. 15 from +x towards +y; (0, 0) gives
// 0. The same as atan2(gy, gx) rounded to sixteenths, without the floating point. Inline: the tracer asks for every
// strong cell.
inline int ImgGradientSector(int gx, int gy) {
  // tan 11.25, 33.75, 56.25 and 78.75 degrees x 4096. No vector of components within +-128 comes within 1/2000 of
  // a boundary's tangent, far more than the rounding of these, so the counts are exact.
  constexpr std::array<int, 4> kBoundaries{815, 2737, 6130, 20592};
  constexpr int kScale = 4096;
  constexpr int kQuarter = 4, kTurn = 4 * kQuarter;
  const int across = gx < 0 ? -gx : gx, up = gy < 0 ? -gy : gy;
  int passed = 0;  // the boundaries below the angle within its quarter turn
  for (const int t : kBoundaries) passed += up * kScale > across * t ? 1 : 0;
  const int sector =
      gy >= 0 ? (gx >= 0 ? passed : 2 * kQuarter - passed) : (gx >= 0 ? kTurn - passed : 2 * kQuarter + passed);
  return sector % kTurn;
}

// Traces the field's strong ridges into straight segments of at least minLength cells, in the image's pixels, longest
// first, ended by an all-zero record. Returns the number of segments.
int ImgEdgeDirectionMap(const ImgGradientField& field, int threshold, int minLength, QvoSegmentList& segments);
// Gradient and tracing at half resolution in one call; the mean grey of the strong cells goes to meanGrey.
int ImgEdgeDirectionMapHalf(std::span<const uint8_t> image, int width, int height, ImgGradientField& field,
                            int threshold, int minLength, QvoSegmentList& segments, int& meanGrey);

}  // namespace kestro
