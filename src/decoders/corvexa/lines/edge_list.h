// The light/dark transitions along one scan line: what every edge finder makes and every line reader takes.
#pragma once

#include <cassert>
#include <vector>

namespace kestro {

// The edge finders that work on grey values place edges to 1/16 of a sample.
inline constexpr int kCvxSubsamples = 16;

// Ascending positions from 0, the start of the line, to its length. Element k lies between the entries k and k + 1;
// even elements are spaces and odd ones bars, so a line that begins in a bar has a second entry 0. The unit is the
// producer's: only ratios matter.
struct EdgeList {
  std::vector<int> positions;

  int Count() const { return static_cast<int>(positions.size()); }
  int Length() const { return positions.empty() ? 0 : positions.back(); }
  int operator[](int entry) const {
    assert(entry >= 0 && entry < Count());
    return positions[entry];
  }
  // Of `elements` neighbouring elements together.
  int Width(int element, int elements = 1) const { return (*this)[element + elements] - (*this)[element]; }

  void Clear() { positions.clear(); }
  void Add(int position) { positions.push_back(position); }
};

}  // namespace kestro
