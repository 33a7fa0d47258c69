// Where a lattice node lies in the image: the projective map of the unit square onto a candidate's four corners,
// stepped in whole lattice indices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"

namespace kestro {

// u runs from P0 to P1, v from P0 to P3 (20.12):
// x = (b u + a v) / (1 + (h u + g v) / 4096) + x0, and y likewise with d, c and y0.
struct IntgQuadMap {
  int32_t a = 0;  // x per v
  int32_t b = 0;  // x per u
  int32_t x0 = 0;
  int32_t c = 0;  // y per v
  int32_t d = 0;  // y per u
  int32_t y0 = 0;
  int32_t g = 0;  // perspective per v, x 4096
  int32_t h = 0;  // perspective per u, x 4096
};

// Nothing when the corners are degenerate.
std::optional<IntgQuadMap> IntgLatticeOffset(const std::array<IntgPoint, 4>& corners);

// Node (i, j) lies i steps from P0 towards P3 (v) and j steps towards P1 (u): Data Matrix counts 2 x columns half
// modules along v, MaxiCode 66 steps along v and 60 along u.
struct IntgLatticeMap {
  int32_t stepsAlongV = 0;  // index i
  int32_t stepsAlongU = 0;  // index j
  IntgQuadMap quad;
  // One step of each index, truncated; filled by IntgLatticeVectorMean.
  IntgPoint stepV;
  IntgPoint stepU;
};

// false when either count is 0.
bool IntgLatticeVectorMean(IntgLatticeMap& map);

// The 20.12 image point of node (i, j); negative indices extend the lattice beyond its origin. Nothing when the
// perspective denominator vanishes.
std::optional<IntgPoint> IntgLatticeVectorSum(const IntgLatticeMap& map, int32_t i, int32_t j);

// The nodes (iFirst + k iStep, j) for every k of out, as IntgLatticeVectorSum gives them, `vanished` where it gives
// nothing: a row of a lattice is mapped with its own terms worked out once.
void IntgLatticeRow(const IntgLatticeMap& map, int32_t j, int32_t iFirst, int32_t iStep, std::span<IntgPoint> out,
                    IntgPoint vanished);

// Moves a quadrilateral's long sides (corner 0 to 2 and 1 to 3) to the part from first to last of its 2 n half
// modules.
void IntgRescaleQuad(std::array<IntgPoint, 4>& corners, int32_t first, int32_t last, int32_t moduleCount);

}  // namespace kestro
