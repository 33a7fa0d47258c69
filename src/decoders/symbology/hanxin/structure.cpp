#include "decoders/symbology/hanxin/structure.h"

#include <algorithm>

namespace kestro::hanxin {

const std::array<VersionInfo, kVersions> kVersionInfo = {{
#include "decoders/symbology/hanxin/versions.inc"
}};

const std::array<std::array<BlockLayout, kLevels>, kVersions> kBlocks = {{
#include "decoders/symbology/hanxin/blocks.inc"
}};

namespace {

class FunctionMap {
 public:
  FunctionMap(int size, std::span<uint8_t> map) : size_(size), map_(map) {}

  void Mark(int row, int column) {
    if (row >= 0 && row < size_ && column >= 0 && column < size_) map_[static_cast<size_t>(row * size_ + column)] = 1;
  }

  void MarkCorners() {
    for (int row = 0; row < kCornerZone; ++row) {
      for (int column = 0; column < kCornerZone; ++column) {
        const int far = size_ - 1;
        Mark(row, column);
        Mark(row, far - column);
        Mark(far - row, column);
        Mark(far - row, far - column);
      }
    }
  }

  // A light-bordered dark line along the tile's top edge and down its right edge; the borders lie inside the tile,
  // the right edge's reaching one module below it.
  void MarkTileLines(int top, int right, int height, int width) {
    for (int i = 0; i <= height; ++i) {
      Mark(top + i, right);
      Mark(top + i, right - 1);
    }
    Mark(top + height + 1, right - 1);
    for (int i = 0; i <= width; ++i) {
      Mark(top, right - i);
      Mark(top + 1, right - i);
    }
  }

  // A dark module in a light ring, where a tile boundary meets an edge that no line reaches.
  void MarkAssistant(int row, int column) {
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) Mark(row + dr, column + dc);
    }
  }

 private:
  int size_;
  std::span<uint8_t> map_;
};

}  // namespace

void MarkFunctionModules(int version, std::span<uint8_t> map) {
  const int size = SymbolSize(version);
  std::fill(map.begin(), map.begin() + size * size, 0);
  FunctionMap marks(size, map);
  marks.MarkCorners();
  const AlignmentGrid grid = kVersionInfo[static_cast<size_t>(version - 1)].grid;
  if (grid.repeats == 0) return;

  const auto span = [&](int tile) { return tile < grid.repeats ? grid.spacing : grid.remainder - 1; };
  std::array<int, kLargestSize> rights{};  // tile columns, from the right
  std::array<int, kLargestSize> tops{};    // tile rows, from the top
  int columns = 0;
  for (int x = size - 1; x >= 0; x -= span(columns++)) rights[static_cast<size_t>(columns)] = x;
  int rows = 0;
  for (int y = 0; y < size; y += span(rows++)) tops[static_cast<size_t>(rows)] = y;
  --columns;
  --rows;
  // The tiles of even index sum carry the lines, like the squares of one colour on a chess board, but for the top
  // right one, whose lines would run into the finder.
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      if ((row + column) % 2 != 0 || (row == 0 && column == 0)) continue;
      marks.MarkTileLines(tops[static_cast<size_t>(row)], rights[static_cast<size_t>(column)], span(row), span(column));
    }
  }
  for (int row = 0; row <= rows; ++row) {
    const int y = tops[static_cast<size_t>(row)];
    if ((row + grid.repeats) % 2 != 0) marks.MarkAssistant(y, 0);
    if (row % 2 != 0) marks.MarkAssistant(y, size - 1);
  }
  for (int column = 0; column <= columns; ++column) {
    const int x = rights[static_cast<size_t>(column)];
    if ((column + grid.repeats) % 2 != 0) marks.MarkAssistant(size - 1, x);
    if (column % 2 != 0) marks.MarkAssistant(0, x);
  }
}

}  // namespace kestro::hanxin
