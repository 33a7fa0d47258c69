/*
 * Reads pixels and modules with bounds checks, samples a quadrilateral lattice into the bit-packed
 * module grid, and converts points between the working and the full image. QvoSampleQuadGrid steps
 * over the lattice in fixed point and stores through QvoGridSampleModule and QvoGridSet, so a
 * module outside the grid is dropped at the last step. The functions keep no state of their own;
 * the frames and the grid come from the caller.
 */
#include "decoders/qvo/geometry/pixels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace kestro {

int QvoThresholdPixel(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold) {
  if (QvoOutsideWorkingImage(frames, x, y)) return kQvoOutside;
  // Rows are workWidth bytes apart, so the buffer has to match the working image. With polarity 0
  // a pixel above the threshold reads 255, and one equal to it reads 0.
  return pixels[y * frames.workWidth + x] > threshold ? 255 - frames.polarity : frames.polarity;
}

bool QvoPointInImage(const QvoImageFrames& frames, QvoPoint p) {
  return p.x > 0 && p.x < frames.binaryWidth && p.y > 0 && p.y < frames.binaryHeight;
}

bool QvoOutsideWorkingImage(const QvoImageFrames& frames, int x, int y) {
  return !QvoInBounds(x, y, frames.workWidth, frames.workHeight);
}

namespace {

// Columns are the x of the bounds test, hence the swapped arguments.
bool InGrid(int row, int col) { return QvoInBounds(col, row, kQvoGridSide, kQvoGridSide); }

}  // namespace

void QvoGridSet(QvoModuleGrid& grid, int row, int col, int value) {
  if (!InGrid(row, col)) return;
  // Modules are packed row by row, lowest bit first: index 13 is bit 5 of byte 1.
  const int index = row * kQvoGridSide + col;
  const auto mask = static_cast<uint8_t>(1u << (index % 8));
  if (value != 0) {
    grid.bits[index / 8] |= mask;
  } else {
    grid.bits[index / 8] &= static_cast<uint8_t>(~mask);
  }
}

int QvoGridGet(const QvoModuleGrid& grid, int row, int col) {
  // A module outside cannot be told from a clear one, so QvoGridCopy from outside clears its
  // target.
  if (!InGrid(row, col)) return 0;
  const int index = row * kQvoGridSide + col;
  return (grid.bits[index / 8] >> (index % 8)) & 1;
}

void QvoGridCopy(QvoModuleGrid& grid, int fromRow, int fromCol, int toRow, int toCol) {
  QvoGridSet(grid, toRow, toCol, QvoGridGet(grid, fromRow, fromCol));
}

int QvoGridSampleModule(QvoModuleGrid& grid, const QvoImageFrames& frames, int row, int col, int x, int y) {
  // The binary reader takes row before column, so y goes first.
  const int sample = QvoBinaryPixel(frames, y, x);
  QvoGridSet(grid, row, col, sample);
  return sample;
}

// The lattice is walked in 11-bit accumulators. Each step's x and y are divided by the module count along its own
// edge, so that a rotated rectangular lattice is stepped correctly; for square lattices this is the same as dividing
// x by the columns and y by the rows.
void QvoSampleQuadGrid(QvoModuleGrid& grid, const QvoImageFrames& frames, const QvoQuadLattice& lattice) {
  const int columns = lattice.columnDivisor;
  const int rows = lattice.rowDivisor;
  if (columns == 0 || rows == 0) return;
  const auto& q = lattice.corners;
  // Widened to 64 bits because a far-off corner shifted by 11 could overflow an int. An edge of
  // 210 pixels over 21 modules gives 20480, which is 10 pixels a module.
  const auto along = [](int extent, int divisor) { return static_cast<int>((int64_t{extent} << 11) / divisor); };
  const QvoPoint columnStep{along(q[1].x - q[0].x, columns), along(q[1].y - q[0].y, columns)};
  QvoPoint rowStep{along(q[2].x - q[0].x, rows), along(q[2].y - q[0].y, rows)};
  // The row step of the far column, spread over the columns in between.
  const QvoPoint rowStepGrowth{(along(q[3].x - q[1].x, rows) - rowStep.x) / columns,
                               (along(q[3].y - q[1].y, rows) - rowStep.y) / columns};
  QvoPoint base{q[0].x * kQvoOnePixel, q[0].y * kQvoOnePixel};
  int firstRow = lattice.rowBase;
  int firstColumn = lattice.columnBase;
  if (lattice.skipRow) {
    --firstRow;
    base -= rowStepGrowth;
  }
  if (lattice.skipColumn) {
    --firstColumn;
    base -= columnStep;
  }
  // Both loops step before they sample, so the first sample lies one column step and one row step
  // from the base.
  for (int c = firstColumn + 1; c <= lattice.lastColumn; ++c) {
    base += columnStep;
    rowStep += rowStepGrowth;
    QvoPoint p = base;
    for (int r = firstRow + 1; r <= lattice.lastRow; ++r) {
      p += rowStep;
      // The shift rounds down, so a slightly negative accumulator becomes -1 and reads as outside,
      // where a division would give pixel 0.
      QvoGridSampleModule(grid, frames, r, c, p.x >> kQvoDirectionBits, p.y >> kQvoDirectionBits);
    }
  }
}

QvoPoint QvoToWorkingCoords(const QvoImageFrames& frames, QvoPoint full) {
  if (frames.WorkingIsFull()) return full;
  // The offset is in full-image pixels, so it comes off before scaling, and QvoToFullCoords adds
  // it after. Reduced with factor 4, a full 101 becomes 50 and returns as 100.
  const QvoPoint p = full - frames.cropOffset;
  const int factor = frames.scaleFactor;
  switch (frames.scaleMode) {
    case QvoScaleMode::Enlarged:
      return {factor * p.x / 2, factor * p.y / 2};
    case QvoScaleMode::Reduced:
      return factor == 0 ? QvoPoint{} : QvoPoint{2 * p.x / factor, 2 * p.y / factor};
    default:
      return p;
  }
}

QvoPoint QvoToFullCoords(const QvoImageFrames& frames, QvoPoint working) {
  if (frames.WorkingIsFull()) return working;
  const int factor = frames.scaleFactor;
  QvoPoint p = working;
  switch (frames.scaleMode) {
    case QvoScaleMode::Enlarged:
      // A factor of 0 yields the crop offset itself instead of a division by zero.
      p = factor == 0 ? QvoPoint{} : QvoPoint{2 * p.x / factor, 2 * p.y / factor};
      break;
    case QvoScaleMode::Reduced:
      p = {p.x * factor / 2, p.y * factor / 2};
      break;
    default:
      break;
  }
  return p + frames.cropOffset;
}

// Like QvoToFullCoords, but with the caller's offset and mode. The points are overwritten, so a
// second call would scale them again.
void QvoBoxToFullCoords(const QvoImageFrames& frames, QvoPoint& a, QvoPoint& b, QvoPoint offset, QvoScaleMode mode,
                        bool enable) {
  if (!enable || frames.WorkingIsFull()) return;
  const int factor = frames.scaleFactor;
  const auto scale = [&](QvoPoint p) -> QvoPoint {
    switch (mode) {
      case QvoScaleMode::Enlarged:
        return factor == 0 ? QvoPoint{} : QvoPoint{2 * p.x / factor, 2 * p.y / factor};
      case QvoScaleMode::Reduced:
        return {p.x * factor / 2, p.y * factor / 2};
      default:
        return p;
    }
  };
  a = scale(a) + offset;
  b = scale(b) + offset;
}

QvoPoint QvoStepVector(int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  const int m = std::max(std::abs(dx), std::abs(dy));
  if (m == 0) return {};
  // From (0, 0) to (30, -10) this gives (2048, -682); the smaller component is cut towards zero.
  return {static_cast<int>((int64_t{dx} << 11) / m), static_cast<int>((int64_t{dy} << 11) / m)};
}

int QvoSegmentLength(QvoSegment& segment) {
  segment.length =
      static_cast<uint16_t>(std::max(std::abs(segment.x1 - segment.x0), std::abs(segment.y1 - segment.y0)));
  // Kept in 16 bits and returned as signed, so lengths up to 32767 come back unchanged.
  return static_cast<int16_t>(segment.length);
}

bool QvoPointsNear(QvoPoint a, QvoPoint b, int tolerance) {
  if (a == QvoPoint{}) return false;
  // The axes are tested separately: with tolerance 3, points 3 apart on both still count as near.
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

int QvoPopCount(uint32_t v) { return std::popcount(v); }

}  // namespace kestro
