// Pixel access, the module grid and the conversions between the working and the full image.
//
// Nothing here allocates or fails loudly: a position outside a frame reads kQvoOutside, or 0 where a test is asked.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "decoders/qvo/geometry/frames.h"

namespace kestro {

// Binary frame: kQvoOutside beyond it; else a set bit (at or above the threshold) reads as the complement of the
// polarity, a clear one as the polarity. Inline: the samplers and edge walkers call it for every point they test.
inline int QvoBinaryPixel(const QvoImageFrames& frames, int row, int col) {
  if (row < 0 || row >= frames.binaryHeight || col < 0 || col >= frames.binaryWidth) return kQvoOutside;
  const int byte = frames.binaryPixels[(frames.binaryWidth / 2) * (row / 2) + col / 2];
  const int bit = (row & 1) * 2 + (col & 1);
  return (byte >> bit) & 1 ? (~frames.polarity & 0xFF) : frames.polarity;
}
// Working image: kQvoOutside beyond it; a grey strictly above the threshold reads as the complement of the polarity.
int QvoThresholdPixel(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold);
// Binary frame, with row 0 and column 0 counted as outside.
bool QvoPointInImage(const QvoImageFrames& frames, QvoPoint p);
constexpr bool QvoInBounds(int x, int y, int width, int height) { return x >= 0 && x < width && y >= 0 && y < height; }
bool QvoOutsideWorkingImage(const QvoImageFrames& frames, int x, int y);

// Rows and columns come from measured symbols: a module outside the grid reads 0 and is not written.
void QvoGridSet(QvoModuleGrid& grid, int row, int col, int value);
int QvoGridGet(const QvoModuleGrid& grid, int row, int col);
void QvoGridCopy(QvoModuleGrid& grid, int fromRow, int fromCol, int toRow, int toCol);
// Samples the binary pixel at (x, y) into module (row, col); an outside sample counts as set. Returns the sample.
int QvoGridSampleModule(QvoModuleGrid& grid, const QvoImageFrames& frames, int row, int col, int x, int y);

// A lattice of modules spanned by a quadrilateral (binary frame): corner 0 the origin, corner 1 along the columns,
// corner 2 along the rows, corner 3 opposite. Modules rowBase + 1 .. lastRow by columnBase + 1 .. lastColumn are
// sampled; a skip flag starts one row or column earlier. A divisor of 0 samples nothing.
struct QvoQuadLattice {
  std::array<QvoPoint, 4> corners{};
  bool skipRow = false;
  bool skipColumn = false;
  int rowBase = 0;
  int columnBase = 0;
  int rowDivisor = 0;  // the number of rows the quad spans
  int columnDivisor = 0;
  int lastRow = 0;
  int lastColumn = 0;
};
void QvoSampleQuadGrid(QvoModuleGrid& grid, const QvoImageFrames& frames, const QvoQuadLattice& lattice);

// Working and full image. Truncating: a round trip through a reduced image may lose a pixel.
QvoPoint QvoToWorkingCoords(const QvoImageFrames& frames, QvoPoint full);
QvoPoint QvoToFullCoords(const QvoImageFrames& frames, QvoPoint working);
inline void QvoToWorkingCoordsInPlace(const QvoImageFrames& frames, QvoPoint& p) { p = QvoToWorkingCoords(frames, p); }
inline void QvoToFullCoordsInPlace(const QvoImageFrames& frames, QvoPoint& p) { p = QvoToFullCoords(frames, p); }
// A box traced in the working image, into the full image by the given offset and scale mode; only when enabled and
// the working image is not the full image.
void QvoBoxToFullCoords(const QvoImageFrames& frames, QvoPoint& a, QvoPoint& b, QvoPoint offset, QvoScaleMode mode,
                        bool enable);

// The 11-bit direction from one point to another: the dominant component is +-2048; (0, 0) for equal points.
QvoPoint QvoStepVector(int x0, int y0, int x1, int y1);
inline QvoPoint QvoStepVector(QvoPoint from, QvoPoint to) { return QvoStepVector(from.x, from.y, to.x, to.y); }
// The steps of a walk from one point to the other: the larger of the two distances along the axes.
inline int QvoChebyshev(QvoPoint a, QvoPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
// Halfway between; a half pixel is rounded up, as coordinates inside an image are not negative.
constexpr QvoPoint QvoMidpoint(QvoPoint a, QvoPoint b) { return {(a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2}; }
// In 64 bits: a corner met where two nearly parallel lines cross may lie far outside the image.
constexpr int64_t QvoDistanceSquared(int x0, int y0, int x1, int y1) {
  const int64_t dx = int64_t{x0} - x1, dy = int64_t{y0} - y1;
  return dx * dx + dy * dy;
}
// The Chebyshev length, also stored in the segment.
int QvoSegmentLength(QvoSegment& segment);
// False when A is (0, 0), which stands for no point.
bool QvoPointsNear(QvoPoint a, QvoPoint b, int tolerance);
constexpr int32_t QvoCrossDirections(QvoPoint a, QvoPoint b, QvoPoint c, QvoPoint d) {
  return (b.y - a.y) * (d.x - c.x) - (b.x - a.x) * (d.y - c.y);
}
constexpr int32_t QvoSafeDivide(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }
constexpr int64_t QvoAbs64(int64_t v) { return v < 0 ? -v : v; }
int QvoPopCount(uint32_t v);

}  // namespace kestro
