// One bit per pixel, in column strips of 32 pixels, so that the rows of a 32 x 32 tile lie together.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace kestro {

inline constexpr int kCvxTile = 32;

class CvxBitPlane {
 public:
  void Cover(int width, int height) {
    height_ = height;
    words_.resize(static_cast<size_t>((width + kCvxTile - 1) / kCvxTile) * height);
  }

  // The position must lie inside the image.
  bool Get(int x, int y) const { return (words_[IndexOf(x, y)] & MaskOf(x)) != 0; }
  void Set(int x, int y) { Word(x, y) |= MaskOf(x); }
  void SetRun(int firstX, int lastX, int y) {
    for (int x = firstX; x <= lastX; x = (x | (kCvxTile - 1)) + 1) {
      const uint32_t upToLast = lastX / kCvxTile == x / kCvxTile ? ~(MaskOf(lastX) - 1) : ~0U;
      Word(x, y) |= (~0U >> x % kCvxTile) & upToLast;
    }
  }
  void Clear() { std::ranges::fill(words_, 0); }

  // The strip's leftmost pixel is the highest bit.
  uint32_t& Word(int x, int y) { return words_[IndexOf(x, y)]; }
  static uint32_t MaskOf(int x) { return 0x80000000U >> (x & (kCvxTile - 1)); }

 private:
  size_t IndexOf(int x, int y) const {
    assert(x >= 0 && y >= 0 && y < height_);
    return static_cast<size_t>(x) / kCvxTile * height_ + y;
  }

  int height_ = 0;
  std::vector<uint32_t> words_;
};

struct CvxBitImage {
  CvxBitPlane background;  // filled tile by tile on first touch: read it through CvxIsBackground
  CvxBitPlane visited;     // traced outlines, and the areas of symbols that are done with
  std::vector<uint8_t> tileFilled;
  int tilesAcross = 0;

  void Cover(int width, int height) {
    background.Cover(width, height);
    visited.Cover(width, height);
    tilesAcross = (width + kCvxTile - 1) / kCvxTile;
    tileFilled.resize(static_cast<size_t>(tilesAcross) * ((height + kCvxTile - 1) / kCvxTile));
  }

  // Each tile is then filled anew from the thresholds that are current when it is touched.
  void ForgetTiles() { std::ranges::fill(tileFilled, 0); }
  uint8_t& Filled(unsigned x, unsigned y) { return tileFilled[y / kCvxTile * tilesAcross + x / kCvxTile]; }
};

}  // namespace kestro
