// Notices that something has appeared or moved, by the direction of the local edge in each cell of a grid.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/image.h"

namespace kestro {

class MotionDetector {
 public:
  // How many cells of the 640 x 480 frame have an edge that the frame before had not, or that points the other way.
  // The first frame only sets the baseline: a scene already in view when watching starts is no change.
  int CountChangedCells(ImageView frame);

 private:
  static constexpr int kGridSize = 32;
  enum class Edge : uint8_t { None, LeftBrighter, RightBrighter, Unseen };

  static Edge EdgeAt(ImageView frame, int x, int y, int threshold);

  std::array<std::array<Edge, kGridSize>, kGridSize> cells_ = [] {
    std::array<std::array<Edge, kGridSize>, kGridSize> cells;
    for (auto& row : cells) row.fill(Edge::Unseen);
    return cells;
  }();
};

}  // namespace kestro
