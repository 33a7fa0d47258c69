// The sizes of Data Matrix ECC 200 and their Reed-Solomon blocks (ISO/IEC 16022, symbol attributes).
#pragma once

#include <algorithm>
#include <array>

#include "imaging/geometry.h"

namespace kestro::datamatrix {

inline constexpr int kMaxModules = 144;
inline constexpr int kMaxRegions = 6;  // along one side
inline constexpr int kMaxCodewords = 2178;

// Every data region has a border of one module: solid on the left and below, alternating above and on the right.
struct Size {
  int columns;
  int rows;
  int regionWidth;
  int dataWords;
  int checkWords;
  int blocks = 1;  // block b holds the words b, b + blocks, b + 2 x blocks, ...

  constexpr int RegionHeight() const { return std::min(regionWidth, rows - 2); }
  constexpr int Codewords() const { return dataWords + checkWords; }
  constexpr int DataWordsOf(int block) const { return (dataWords + blocks - 1 - block) / blocks; }
  constexpr int CheckWordsPerBlock() const { return checkWords / blocks; }

  // The mapping matrix is the data regions pushed together.
  constexpr int MappingColumns() const { return columns / (regionWidth + 2) * regionWidth; }
  constexpr int MappingRows() const { return rows / (RegionHeight() + 2) * RegionHeight(); }
  constexpr Point MappingToSymbol(Point p) const {
    return {p.x + 1 + 2 * (p.x / regionWidth), p.y + 1 + 2 * (p.y / RegionHeight())};
  }
};

inline constexpr std::array<Size, 30> kSizes = {{
    {10, 10, 8, 3, 5},
    {12, 12, 10, 5, 7},
    {14, 14, 12, 8, 10},
    {16, 16, 14, 12, 12},
    {18, 18, 16, 18, 14},
    {20, 20, 18, 22, 18},
    {22, 22, 20, 30, 20},
    {24, 24, 22, 36, 24},
    {26, 26, 24, 44, 28},
    {32, 32, 14, 62, 36},
    {36, 36, 16, 86, 42},
    {40, 40, 18, 114, 48},
    {44, 44, 20, 144, 56},
    {48, 48, 22, 174, 68},
    {52, 52, 24, 204, 84, 2},
    {64, 64, 14, 280, 112, 2},
    {72, 72, 16, 368, 144, 4},
    {80, 80, 18, 456, 192, 4},
    {88, 88, 20, 576, 224, 4},
    {96, 96, 22, 696, 272, 4},
    {104, 104, 24, 816, 336, 6},
    {120, 120, 18, 1050, 408, 6},
    {132, 132, 20, 1304, 496, 8},
    {144, 144, 22, 1558, 620, 10},
    {18, 8, 16, 5, 7},
    {32, 8, 14, 10, 11},
    {26, 12, 24, 16, 14},
    {36, 12, 16, 22, 18},
    {36, 16, 16, 32, 24},
    {48, 16, 22, 49, 28},
}};

static_assert(std::ranges::all_of(kSizes, [](const Size& size) {
  return size.Codewords() == size.MappingColumns() * size.MappingRows() / 8 && size.checkWords % size.blocks == 0 &&
         size.Codewords() <= kMaxCodewords;
}));

// Null when there is no such size.
constexpr const Size* FindSize(int columns, int rows) {
  for (const Size& size : kSizes) {
    if (size.columns == columns && size.rows == rows) return &size;
  }
  return nullptr;
}

}  // namespace kestro::datamatrix
