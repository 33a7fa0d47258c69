// The images a QVO decode looks at, and the records its geometry works on.
//
// Three frames share one vocabulary of points. The full image is the frame the caller gave; the working image is that
// frame or a crop of it, scaled up or down; the binary frame has twice the working resolution each way, each byte of
// the packed binary image holding the 2 x 2 binary pixels that lie on one working pixel.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/geometry.h"

namespace kestro {

// Binary-frame points, working-image points and full-image points all use this record; each operation says which.
using QvoPoint = Point;

// Pixel classes answered by the readers.
inline constexpr int kQvoLight = 255;
inline constexpr int kQvoDark = 0;
inline constexpr int kQvoOutside = 85;

// Directions carry 11 fraction bits: 2048 is one pixel along the dominant axis.
inline constexpr int kQvoDirectionBits = 11;
inline constexpr int kQvoOnePixel = 1 << kQvoDirectionBits;
inline constexpr int kQvoHalfPixel = kQvoOnePixel / 2;

// Offset k steps along an 11-bit direction, shifted after the product (arithmetic shifts round down).
constexpr QvoPoint QvoStep(QvoPoint direction, int k) {
  return {(k * direction.x) >> kQvoDirectionBits, (k * direction.y) >> kQvoDirectionBits};
}
// The same, rounded to the nearest pixel.
constexpr QvoPoint QvoStepRounded(QvoPoint direction, int k) {
  return {(k * direction.x + kQvoHalfPixel) >> kQvoDirectionBits,
          (k * direction.y + kQvoHalfPixel) >> kQvoDirectionBits};
}

// A straight segment; the angle and the length are filled by the operations that need them.
struct QvoSegment {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  uint16_t angle = 0;  // undirected, 0..179 degrees
  uint16_t length = 0;

  constexpr QvoPoint Start() const { return {x0, y0}; }
  constexpr QvoPoint End() const { return {x1, y1}; }
  friend constexpr bool operator==(const QvoSegment&, const QvoSegment&) = default;
};

// An 8-bit grey image, or the luma of a packed YUV image (luma in the even bytes), row-major.
struct QvoLumaView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pixelStep = 1;  // bytes from one pixel to the next: 1 for grey, 2 for YUV

  constexpr bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  constexpr uint8_t At(int x, int y) const { return pixels[(static_cast<int64_t>(y) * width + x) * pixelStep]; }
};

// How the working image was made from the full image.
enum class QvoScaleMode : uint8_t {
  Copy = 0,
  Enlarged = 1,  // working = (full - crop) x factor / 2
  Reduced = 2,   // working = (full - crop) x 2 / factor
};

// The full image, the working image and the binary frame of one decode pass.
struct QvoImageFrames {
  const uint8_t* fullPixels = nullptr;
  uint16_t fullWidth = 0;
  uint16_t fullHeight = 0;
  const uint8_t* workPixels = nullptr;  // rows of workWidth bytes
  uint16_t workWidth = 0;
  uint16_t workHeight = 0;
  const uint8_t* binaryPixels = nullptr;  // one byte per working pixel, rows of binaryWidth / 2 bytes
  uint16_t binaryWidth = 0;
  uint16_t binaryHeight = 0;
  uint16_t maxRunLength = 0;  // the longest sample line: the larger binary side
  QvoScaleMode scaleMode = QvoScaleMode::Copy;
  uint8_t scaleFactor = 1;
  QvoPoint cropOffset{};
  uint8_t polarity = 0;  // 255 when the symbol is light on dark, so that its dark colour always reads 0

  // Decided by the pixels, never the sizes: a copied region may have the full size.
  bool WorkingIsFull() const { return workPixels == fullPixels; }
  QvoLumaView Full() const { return {fullPixels, fullWidth, fullHeight}; }
  QvoLumaView Working() const { return {workPixels, workWidth, workHeight}; }

  // The binary frame over the working image, as the per-image preparation sets it.
  void SetBinaryFrame(const uint8_t* packed) {
    binaryPixels = packed;
    binaryWidth = static_cast<uint16_t>(2 * workWidth);
    binaryHeight = static_cast<uint16_t>(2 * workHeight);
    maxRunLength = binaryWidth > binaryHeight ? binaryWidth : binaryHeight;
  }
};

// Makes the full image the working image for its lifetime and then restores every field it changed, the binary
// frame's size included. Corner finders measure in full resolution through it.
class QvoFullImageGuard {
 public:
  explicit QvoFullImageGuard(QvoImageFrames& frames) : frames_(frames), saved_(frames) {
    frames.workPixels = frames.fullPixels;
    frames.workWidth = frames.fullWidth;
    frames.workHeight = frames.fullHeight;
    frames.scaleMode = QvoScaleMode::Copy;
    frames.cropOffset = {};
  }
  ~QvoFullImageGuard() { frames_ = saved_; }
  QvoFullImageGuard(const QvoFullImageGuard&) = delete;
  QvoFullImageGuard& operator=(const QvoFullImageGuard&) = delete;

  // The binary frame sized to the full image, for inside tests in full-image coordinates.
  void UseFullBinaryFrame() {
    frames_.binaryWidth = frames_.fullWidth;
    frames_.binaryHeight = frames_.fullHeight;
  }
  const QvoImageFrames& Saved() const { return saved_; }

 private:
  QvoImageFrames& frames_;
  QvoImageFrames saved_;
};

// The module bit grid the 2D samplers write into; bit row x 177 + col, least significant bit first.
inline constexpr int kQvoGridSide = 177;  // the side of the largest QR Code symbol
struct QvoModuleGrid {
  std::array<uint8_t, (kQvoGridSide * kQvoGridSide + 7) / 8> bits{};
  void Clear() { bits.fill(0); }
};

// The straight segments of the work area in working-image pixels, longest first, ended by an all-zero record.
inline constexpr int kQvoMaxSegments = 1200;
struct QvoEdgeSegment {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  friend constexpr bool operator==(const QvoEdgeSegment&, const QvoEdgeSegment&) = default;
};
struct QvoSegmentList {
  std::array<QvoEdgeSegment, kQvoMaxSegments + 1> segments{};
  uint32_t count = 0;
};

}  // namespace kestro
