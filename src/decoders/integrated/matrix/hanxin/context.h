// The work record of one Han Xin candidate, from the finder outline to the decoded text.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/symbology/hanxin/structure.h"

namespace kestro {

struct IntgDecodeContext;

// A lattice point sits on every second module of every second row; module (2 (r - 1), 2 (c - 1)) is cell (r, c), so
// row and column 0 are a border outside the symbol.
inline constexpr int kHxLatticeSide = 97;
inline constexpr int kHxFirstLatticeSize = 13;  // of a version 1 symbol: 2 n - 3 modules a side
inline constexpr int kHxLastLatticeSize = 96;
inline constexpr int kHxNotPlaced = -2;
inline constexpr int kHxOutside = -3;

struct IntgHxLatticePoint {
  IntgPointF position;
  int32_t state = kHxOutside;  // the refinement's score once placed
};

struct IntgHxQueued {
  uint8_t row = 0;
  uint8_t column = 0;
  int16_t score = 0;
};

inline constexpr int kHxMaxModules = hanxin::kLargestSize * hanxin::kLargestSize;
inline constexpr int kHxMaxCodewords = 3886;
inline constexpr int kHxTextCapacity = 8192;

struct IntgHanXinContext {
  IntgDecodeContext* decodeContext = nullptr;
  IntgResult result;
  bool inverted = false;  // light modules on a dark ground: grey values are taken as 255 - value

  std::array<IntgPoint, 4> candidate{};  // the finder's inner square, going round
  IntgPointF origin;                     // centre of the symbol's corner module
  // The outline's module vectors from its corner 0 along its sides, until the orientation makes them one module along
  // the symbol's rows, from the origin inwards (u), and along its columns (v).
  IntgPointF u;
  IntgPointF v;

  IntgPointSampler refineSampler = nullptr;  // of the lattice points' refinement
  std::array<IntgHxLatticePoint, kHxLatticeSide * kHxLatticeSide> lattice{};
  std::array<IntgHxQueued, kHxLatticeSide * kHxLatticeSide> queue{};
  int queued = 0;
  int latticeSize = kHxFirstLatticeSize;  // n: the symbol being tried has 2 n - 3 modules a side
  int latticeExtent = 0;                  // cells beyond this row and column are all outside
  int attempts = 0;
  int successes = 0;

  std::array<uint8_t, kHxMaxModules> grey{};    // one sampled value per module, 189 a row
  std::array<uint8_t, kHxMaxModules> binary{};  // 1 dark
  int sampledSize = 0;                          // modules a side sampled so far
  int orientation = 1;                          // 1..4, 5..8 mirrored

  int version = 0;
  int level = 0;
  int mask = 0;
  std::array<int32_t, kHxMaxCodewords> codewords{};
  int dataCount = 0;
  int quality = 100;

  std::array<uint8_t, kHxTextCapacity> text{};
  int length = 0;

  IntgHxLatticePoint& Cell(int row, int column) { return lattice[static_cast<size_t>(row * kHxLatticeSide + column)]; }
  uint8_t& Grey(int row, int column) { return grey[static_cast<size_t>(row * hanxin::kLargestSize + column)]; }
  uint8_t& Binary(int row, int column) { return binary[static_cast<size_t>(row * hanxin::kLargestSize + column)]; }
};

// The stages, in the order the decoder runs them.
bool IntgHxOrient(IntgHanXinContext& hx);
bool IntgHxGrowLattice(IntgHanXinContext& hx);
// Origin and module vectors again, from the outer sides of the finder at the origin, once the first lattice points
// are placed; false when too few of its edge profiles could be read.
bool IntgHxRefineVectors(IntgHanXinContext& hx);
void IntgHxBinariseGrid(IntgHanXinContext& hx);
bool IntgHxReadFunctionInfo(IntgHanXinContext& hx);
bool IntgHxReadCodewords(IntgHanXinContext& hx);
bool IntgHxCorrectCodewords(IntgHanXinContext& hx);
bool IntgHxDecodeData(IntgHanXinContext& hx);

// The grid position of module (row, column) of the symbol as its orientation shows it.
void IntgHxMapModule(const IntgHanXinContext& hx, int& row, int& column);

}  // namespace kestro
