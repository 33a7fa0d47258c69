// Grey values at points and along straight lines of the current image: bilinear and nearest give grey 0..255, bicubic
// gives grey x 256 (clamped below at 0, not above). Every line sampler converts start and step to 1/1024 pixel and
// steps exactly there, so a step's truncation accumulates along the line.
//
// Off the image: a single sample outside its safe window is 0; a line with both ends outside is all zeros; a line
// with one end outside gives its off-image samples the darkest value it read inside. No sampler reads outside the
// image.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

// Bicubic weights by phase (sixteenths of a pixel), for the pixels at -1, 0, +1, +2: rows in 1/65536, columns in
// 1/16384 (the row weights divided by four).
extern const std::array<std::array<int32_t, 4>, 16> kIntgCubicWeightsRow;
extern const std::array<std::array<int32_t, 4>, 16> kIntgCubicWeightsColumn;

// Single samples at a 20.12 point (the float one at a float point).
int32_t IntgSampleBilinear(const ImageDescriptor& image, IntgPoint p);
int32_t IntgSampleNearest(const ImageDescriptor& image, IntgPoint p);
int32_t IntgSampleBicubic(const ImageDescriptor& image, IntgPoint p);
int32_t IntgSampleBicubicF(const ImageDescriptor& image, IntgPointF p);

// out.size() samples at start + i step.
void IntgSampleLine(const ImageDescriptor& image, IntgPoint start, IntgPoint step, std::span<int32_t> out);
void IntgSampleLineNearest(const ImageDescriptor& image, IntgPoint start, IntgPoint step, std::span<int32_t> out);
void IntgSampleLineBicubic(const ImageDescriptor& image, IntgPoint start, IntgPoint step, std::span<int32_t> out);
void IntgSampleLineF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> out);
void IntgSampleLineNearestF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> out);
void IntgSampleLineBicubicF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> out);
// The same samples as IntgSampleLineF and IntgSampleLineBicubicF, added to sum[i] (wrapping as 32-bit words add).
void IntgAddSampleLineF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> sum);
void IntgAddSampleLineBicubicF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> sum);

// A decoder that may sample either way takes one of these pairs: bilinear or nearest.
using IntgPointSampler = int32_t (*)(const ImageDescriptor&, IntgPoint);
using IntgLineSampler = void (*)(const ImageDescriptor&, IntgPoint start, IntgPoint step, std::span<int32_t>);

// Whole-pixel segments, one sample per pixel step along the major axis, blending the two pixels across it. No bounds
// tests: the caller keeps the segment inside the image. Returns the number written: max(|dx|, |dy|) + 1, or fewer
// when out is shorter.
int IntgSampleSegment(const ImageDescriptor& image, IntgPoint a, IntgPoint b, std::span<int32_t> out);
void IntgSampleSegmentSteps(const ImageDescriptor& image, int32_t x, int32_t y, int32_t dx, int32_t dy,
                            std::span<int32_t> out);

// Moves p along the line towards q into the box [lo, hi] (whole pixels); q is not changed.
void IntgClipPointToBox(IntgPoint& p, IntgPoint q, IntgPoint lo, IntgPoint hi);
// Moves a (only a) into [1, xMax - 1] x [1, yMax - 1].
void IntgClipLineToImage(const ImageDescriptor& image, IntgPoint& a, IntgPoint b);

}  // namespace kestro
