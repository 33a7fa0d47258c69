// Conditioning a frame before the search: a grey minimum or maximum over a square window, a grid-pixel repair, and
// a contrast stretch with a 3 x 3 mean for dark frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/image/image.h"

namespace kestro {

enum class IntgMorphology { Minimum, Maximum };  // dark areas grow, light areas grow

struct IntgFilterProgram {
  IntgMorphology kind;
  int window;  // 3, 5, 7 or 9
};

// The first byte of a program text: high nibble 1 minimum or 2 maximum, low nibble the window. Nothing when invalid.
std::optional<IntgFilterProgram> IntgParseFilterProgram(uint8_t firstByte);
// A null text is valid and means no filter.
bool IntgFilterProgramValid(const uint8_t* program);

// Filters image.filteredPixels (the copy of the frame) into image.pixels; a border of half the window keeps its
// values. Same stride for both.
void IntgApplyFilterProgram(const ImageDescriptor& image, IntgFilterProgram program);

// Validates a program text and, when apply is set, filters the image by it: false for an invalid program, which is
// then not applied. A null text is valid and does nothing.
bool IntgPreFilter(const ImageDescriptor& image, const uint8_t* program, bool apply);

struct IntgGridPixels {
  int32_t startColumn = 2;
  int32_t startRow = 2;
  int32_t columnStep = 4;
  int32_t rowStep = 4;
};

// Replaces each pixel of the grid, in place and in row order, by the mean of the neighbour pair (left and right, or
// above and below) along which the image is smoother.
void IntgInterpolateGridPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const IntgGridPixels& grid);

// When over 80% of the frame's central half is at grey 48 or darker: equalises it onto 16..144, writes it into out
// (rows width bytes long) and takes a 3 x 3 mean, which moves it one pixel up and left; the result is a frame of
// width - 2 by height - 2 with stride width. False, with out undefined, when the frame is not dark enough.
bool IntgContrastStretch(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, std::span<uint8_t> out);

}  // namespace kestro
