// Thresholds and binarisation: histogram and gradient levels of a region, the packed half-pixel image the matrix
// readers walk on, and the local-mean binariser for symbols with large modules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestro {

// Packs a grey image against a per-pixel level into one byte per pixel: bit 0 the pixel, bit 1 the half-pixel to its
// right, bit 2 the one below, bit 3 the diagonal one; a set bit is at or above the level. Border pixels repeat, so
// every row is written.
void ImgPackHalfPixels(std::span<const uint8_t> grey, std::span<const uint8_t> level, int width, int height,
                       std::span<uint8_t> packed);

// Binarises against a two-sided exponential local mean (factor per pixel, about 0.88) into the packed half-pixel
// image. Areas flatter than a few grey levels read light. False when a buffer is too small.
bool ImgExpSmooth(std::span<const uint8_t> src, std::span<uint8_t> packed, int width, int height, double factor);

// The two-class split of the region's histogram that keeps the classes tightest (x1, y1 exclusive).
int ImgEstimateRegionThreshold(std::span<const uint8_t> image, int stride, int height, int x0, int y0, int x1, int y1);
// The same over a whole image.
int ImgEstimateThreshold(std::span<const uint8_t> image, int width, int height);
// The mean grey weighted by the local gradient: the level halfway across the region's edges.
int ImgEdgeWeightedMean(std::span<const uint8_t> image, int width, int height, int x0, int y0, int x1, int y1);
// 3 x 3 binomial sums (1 2 1 by 1 2 1, not divided by 16) with border pixels repeated.
bool ImgSmooth121(std::span<const uint8_t> src, int width, int height, int stride, std::span<uint16_t> dst);

struct ImgDarkLight {
  uint32_t dark = 0;
  uint32_t light = 0;  // at or above the threshold
  bool mostlyLight() const { return light > dark; }
};
// Counts every fourth sample.
ImgDarkLight ImgCountDarkLight(std::span<const uint8_t> image, int width, int height, int threshold);

// 255 above the threshold, else 0; with subPixel the output has 2 x 2 codes a pixel, the three extra ones from the
// half-pixel means.
void ImgBinarize(std::span<const uint8_t> src, std::span<uint8_t> dst, int width, int height, int threshold,
                 bool subPixel);
// Packs codes (0 dark, 255 light) of a width x height image, doubled when subPixel, into rows of bits in place, the
// first pixel in the top bit, dark as 1, each row padded to a byte. The packed size, or none when too short.
struct ImgBitmapSize {
  int width = 0;
  int height = 0;
};
std::optional<ImgBitmapSize> ImgPackBits1bpp(std::span<uint8_t> codes, int width, int height, bool subPixel);

}  // namespace kestro
