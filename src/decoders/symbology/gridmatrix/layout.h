// The structure of a Grid Matrix symbol (GB/T 27766): a square of macromodules, in layers around the middle one,
// whose frames are dark and light like a chessboard.
#pragma once

#include "imaging/geometry.h"

namespace kestro::gridmatrix {

inline constexpr int kMacromodule = 6;  // modules along a side, the frame included
inline constexpr int kMaxLayers = 13;   // around the middle; the version
inline constexpr int kMaxSide = 2 * kMaxLayers + 1;
inline constexpr int kMaxCodewords = 2 * kMaxSide * kMaxSide;

// Inside the frame, row by row: the layer ID, the macromodule's second codeword, its first.
inline constexpr int kLayerIdBits = 2;
inline constexpr int kCodewordBits = 7;

inline constexpr int kLowestLevel = 1;
inline constexpr int kHighestLevel = 5;

// The sequence of the IDs tells the error-correction level.
constexpr int LayerId(int layer, int level) {
  return level == kLowestLevel ? 3 - layer % 4 : (layer + kHighestLevel - level) % 4;
}

// Visits the macromodules in the order of their codewords, as (position from the middle, layer). Each layer begins
// right of its top left corner and runs clockwise.
template <typename Visit>
constexpr void ForEachMacromodule(int layers, Visit visit) {
  visit(Point{}, 0);
  for (int layer = 1; layer <= layers; ++layer) {
    Point at{-layer, -layer};
    for (const Point step : {Point{1, 0}, Point{0, 1}, Point{-1, 0}, Point{0, -1}}) {
      for (int i = 0; i < 2 * layer; ++i) visit(at += step, layer);
    }
  }
}

// Block b holds the words b, b + Blocks(), ..., its data first.
struct Format {
  int layers = 0;
  int level = 0;

  constexpr bool Exists() const { return layers > 1 || level > kLowestLevel; }
  constexpr int Side() const { return 2 * layers + 1; }
  constexpr int Codewords() const { return 2 * Side() * Side(); }
  constexpr int CheckWords() const { return Codewords() * level / 10; }
  constexpr int DataWords() const { return Codewords() - CheckWords(); }

  constexpr int Blocks() const { return (Codewords() + 126) / 127; }
  constexpr int CheckWordsOf(int block) const { return ShareOf(CheckWords(), block); }
  constexpr int DataWordsOf(int block) const { return ShareOf(Codewords(), block) - CheckWordsOf(block); }
  constexpr int ShareOf(int words, int block) const { return words / Blocks() + (block < words % Blocks()); }
};

}  // namespace kestro::gridmatrix
