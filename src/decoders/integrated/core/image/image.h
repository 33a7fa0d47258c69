// The frame as engine I's readers see it: one descriptor that the decode session installs in its context, the windows
// inside which interpolation is safe, and the integer readers of rows, columns, diagonals and their gradients.
//
// Units: whole pixels, 20.12 fixed point (IntgPoint), float pixels, and the samplers' internal 1/1024 pixel.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/math/point.h"

namespace kestro {

inline constexpr int kIntgQ10Bits = 10;  // the samplers step in 1/1024 pixel
inline constexpr int32_t kIntgQ10One = 1 << kIntgQ10Bits;

struct ImageDescriptor {
  uint8_t* pixels = nullptr;  // writable: the pre-filters work in place
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t rowMask = ~0u;  // every row index is taken through it
  int32_t yMin = 0;        // inclusive bounds
  int32_t yMax = -1;
  int32_t xMin = 0;
  int32_t xMax = -1;
  int32_t byteSize = 0;
  bool checkRows = true;  // the window tests look at rows only when set
  int32_t centreX = 0;    // where the scans start their search
  int32_t centreY = 0;
  uint8_t* filteredPixels = nullptr;  // the copy the pre-filter reads, when one runs

  bool operator==(const ImageDescriptor&) const = default;
};

// A whole frame: bounds are the image, every row is tested, the centre is the middle unless given.
ImageDescriptor IntgWholeImage(uint8_t* pixels, int32_t width, int32_t height, int32_t stride);

inline int IntgPixel(const ImageDescriptor& image, int32_t x, int32_t y) {
  return image.pixels[static_cast<int64_t>(static_cast<uint32_t>(y) & image.rowMask) * image.stride + x];
}

// The windows answer true when outside. They stand here, inline, because every sampled line asks them.
inline bool IntgOutsideWindow(const ImageDescriptor& image, int64_t x, int64_t y, int margin, int unit) {
  if (x < int64_t{image.xMin + margin} * unit || x > int64_t{image.xMax - margin} * unit) return true;
  return image.checkRows && (y < int64_t{image.yMin + margin} * unit || y > int64_t{image.yMax - margin} * unit);
}
// Bilinear-safe: one pixel in from every bound.
inline bool IntgOutsideImage10(const ImageDescriptor& image, int32_t x, int32_t y) {  // 1/1024 pixel
  return IntgOutsideWindow(image, x, y, 1, kIntgQ10One);
}
inline bool IntgOutsideImage12(const ImageDescriptor& image, int32_t x, int32_t y) {  // 20.12
  return IntgOutsideWindow(image, x, y, 1, kIntgFixedOne);
}
// Bicubic-safe, two pixels in; the position is first cut to a sixteenth of a pixel.
inline bool IntgOutsideBicubicWindow(const ImageDescriptor& image, int32_t x, int32_t y) {  // 1/1024 pixel
  constexpr int32_t kBicubicPhaseMask = ~63;  // a sixteenth of a pixel in 1/1024
  return IntgOutsideWindow(image, x & kBicubicPhaseMask, y & kBicubicPhaseMask, 2, kIntgQ10One);
}

// The integer readers test no bounds: the caller keeps the whole run inside the image. n is out.size().
void IntgReadRow(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out);
void IntgReadRowStep(const ImageDescriptor& image, int32_t x, int32_t y, int32_t step, std::span<int32_t> out);
void IntgReadColumn(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out);
void IntgReadColumnStep(const ImageDescriptor& image, int32_t x, int32_t y, int32_t step, std::span<int32_t> out);
void IntgReadDiagonalRight(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out);  // (x+i, y+i)
void IntgReadDiagonalLeft(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out);   // (x-i, y+i)

// Derivative profiles along row y (or down column x) from x, in groups of five outputs. The wide one reads pixels
// 0 .. 5 groups + 3 of the row, the sharpened one 0 .. 5 groups + 6. narrow holds 5 groups values, sharp 5 groups + 2.
// wide: p[i] + p[i+1] - p[i+3] - p[i+4]; narrow: p[i] + p[i+1] - p[i+2] - p[i+3];
// sharp: the narrow difference of s[k] = 6 p[k] - p[k-2] - p[k+2], from j = 2 (sharp[0] = sharp[1] = 0).
void IntgRowGradientWide(const ImageDescriptor& image, int32_t x, int32_t y, int groups, std::span<int32_t> out);
void IntgRowGradientSharpened(const ImageDescriptor& image, int32_t x, int32_t y, int groups, std::span<int32_t> narrow,
                              std::span<int32_t> sharp);
void IntgColumnGradientWide(const ImageDescriptor& image, int32_t x, int32_t y, int groups, std::span<int32_t> out);

// Density of the upsampling readers.
enum class IntgUpsampling { None = 0, Twice = 1, FourTimes = 2 };

// out.size() values; upsampled values are grey x 256, interpolated with the bicubic weights.
void IntgUpsampleRow(const ImageDescriptor& image, int32_t x, int32_t y, IntgUpsampling mode, std::span<int32_t> out);
void IntgUpsampleColumn(const ImageDescriptor& image, int32_t x, int32_t y, IntgUpsampling mode,
                        std::span<int32_t> out);

// The readers by orientation, as the multi-direction scan walks them: row, column, two unused, upsampled row and
// column. The plain readers ignore the mode.
using IntgRowReader = void (*)(const ImageDescriptor&, int32_t x, int32_t y, IntgUpsampling, std::span<int32_t>);
extern const std::array<IntgRowReader, 6> IntgRowReaderTable;

// Column, falling-right diagonal, falling-left diagonal.
using IntgDirectionReader = void (*)(const ImageDescriptor&, int32_t x, int32_t y, std::span<int32_t>);
extern const std::array<IntgDirectionReader, 3> IntgDirectionReaderTable;

}  // namespace kestro
