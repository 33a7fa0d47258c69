// The image pipeline's operations on grey and packed YUV frames. Tone operations change the luma only; geometric
// operations move whole pixels, each keeping the chroma of its own pair. Each is written once over ImgFrame.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/imaging/scaling.h"

namespace kestro {

enum class ImgPixelFormat : uint8_t { Grey = 0, Yuyv = 1, Yvyu = 2 };

struct ImgFrame {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  ImgPixelFormat format = ImgPixelFormat::Grey;

  int PixelBytes() const { return format == ImgPixelFormat::Grey ? 1 : 2; }
  size_t Bytes() const { return width <= 0 || height <= 0 ? 0 : static_cast<size_t>(width) * height * PixelBytes(); }
  uint8_t& Luma(int x, int y) const { return data[(static_cast<size_t>(y) * width + x) * PixelBytes()]; }
};

// The mark stamped by the watermark operation: 300 x 35 greys, 128 transparent.
inline constexpr int kImgMarkWidth = 300;
inline constexpr int kImgMarkHeight = 35;
const std::array<uint8_t, kImgMarkWidth * kImgMarkHeight>& ImgMarkBitmap();

// Geometry: each writes a new frame of the source's format into dst (which holds enough bytes) and answers its size;
// (0, 0) when the request does not fit. YUV crops start on an even column so that pairs stay whole.
ImgSize ImgCrop(const ImgFrame& src, ImgRegion region, std::span<uint8_t> dst);
ImgSize ImgSubsample(const ImgFrame& src, int factor, std::span<uint8_t> dst);
ImgSize ImgRotate(const ImgFrame& src, int quarterTurns, std::span<uint8_t> dst);  // clockwise

// Tone, in place.
void ImgInvert(const ImgFrame& frame);
void ImgTestPattern(const ImgFrame& frame);  // bars and a ramp, neutral chroma
// Means of the window's pixels within sigma of the centre: a 9 x 9 window or a 3 x 3 one.
void ImgSigmaFilter9(const ImgFrame& frame, int sigma);
void ImgSigmaFilter3x3(const ImgFrame& frame, int sigma);
// Divides out the background, estimated as a box mean of radius pixels, to a mid grey of 128.
void ImgFlattenIllumination(const ImgFrame& frame, int radius);
// Adds amount / 100 times the difference from a box blur of the given radius.
void ImgUnsharpMask(const ImgFrame& frame, int radius, int amountPercent);
// (y - 128) x contrast / 100 + 128 + brightness.
void ImgBrightnessContrast(const ImgFrame& frame, int brightness, int contrastPercent);
// Maps the darkest and lightest luma onto 0 and 255.
void ImgStretch(const ImgFrame& frame);
// y = 255 (y / 255)^(gamma / 100).
void ImgGamma(const ImgFrame& frame, int gammaPercent);
// Stamps the mark with its top-left corner at (x, y), clipped to the frame.
void ImgStampWatermark(const ImgFrame& frame, int x, int y);

// Recursive Gaussian blur of a grey image (sigma in hundredths of a pixel); false when a buffer is short.
bool ImgGaussianBlur(std::span<const uint8_t> src, std::span<uint8_t> dst, int width, int height, int sigmaHundredths);

}  // namespace kestro
