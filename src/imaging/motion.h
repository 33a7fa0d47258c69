// Notices that something bright has moved, by the direction of the local edge in each cell of a grid.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/image.h"

namespace kestro {

class MotionDetector {
 public:
  // How many cells have an edge that points the other way than in the 640 x 480 frame before.
  int CountFlippedCells(ImageView frame);

 private:
  static constexpr int kGridSize = 32;
  enum class Edge : uint8_t { None, LeftBrighter, RightBrighter };

  static Edge EdgeAt(ImageView frame, int x, int y, int threshold);

  std::array<std::array<Edge, kGridSize>, kGridSize> cells_{};
};

}  // namespace kestro
