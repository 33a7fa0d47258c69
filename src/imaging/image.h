// 8-bit grey images: a view of someone else's pixels, and an image that owns them.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/geometry.h"

namespace kestro {

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

template <typename Pixel>
struct BasicImageView {
  Pixel* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next

  constexpr bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }

  constexpr Pixel& At(int x, int y) const {
    assert(Contains(x, y));
    return pixels[y * stride + x];
  }

  // The nearest pixel for a position outside the image.
  constexpr uint8_t AtClamped(int x, int y) const {
    return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
  }

  constexpr std::span<Pixel> Row(int y) const { return {&At(0, y), static_cast<size_t>(width)}; }

  constexpr operator BasicImageView<const uint8_t>() const { return {pixels, width, height, stride}; }
};

using ImageView = BasicImageView<const uint8_t>;
using MutableImageView = BasicImageView<uint8_t>;

class Image {
 public:
  Image() = default;
  Image(int width, int height, uint8_t grey = 0)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, grey) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::span<uint8_t> Pixels() { return pixels_; }
  std::span<const uint8_t> Pixels() const { return pixels_; }
  uint8_t& At(int x, int y) { return View().At(x, y); }
  uint8_t At(int x, int y) const { return View().At(x, y); }
  MutableImageView View() { return {pixels_.data(), width_, height_, width_}; }
  ImageView View() const { return {pixels_.data(), width_, height_, width_}; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace kestro
