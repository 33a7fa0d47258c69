// Deciding which modules of a sampled lattice are dark: a block binariser over 6 x 6 blocks, and a fill that decides
// one module at a time, always the undecided one that differs most from its decided neighbours.
#pragma once

#include <array>
#include <cstdint>

namespace kestro {

inline constexpr int kIntgLatticeMaxModules = 2401;  // 49 x 49, border included

// The lattice includes a one-module border, which is never decided; output holds the inner modules only.
struct IntgLatticeFill {
  int32_t rows = 0;
  int32_t columns = 0;
  const int32_t* values = nullptr;  // module (r, c) at values[c + valueStride r]
  int32_t valueStride = 0;
  int32_t fractionBits = 0;   // scale of the values
  uint8_t* output = nullptr;  // (r, c) at output[outputStride (r - 1) + c - 1]: 1 dark, 0 light
  int32_t outputStride = 0;

  // The fill's own state.
  struct Node {
    int16_t priority = 0;
    int16_t previous = -1;
    int16_t next = -1;
    bool listed = false;
  };
  std::array<uint8_t, kIntgLatticeMaxModules> visited{};
  std::array<uint16_t, kIntgLatticeMaxModules> potential{};  // kept modulo 2^16
  std::array<Node, kIntgLatticeMaxModules> nodes{};
  int16_t head = -1;
};

void IntgLatticeFillInit(IntgLatticeFill& fill);
// A known module, for instance of a finder or the border; the caller marks the whole border before running.
void IntgLatticeFillMark(IntgLatticeFill& fill, int r, int c);
// (r0, c0) is known; (r1, c1), its neighbour, is queued.
void IntgLatticeFillSeed(IntgLatticeFill& fill, int r0, int c0, int r1, int c1);
void IntgLatticeQueuePush(IntgLatticeFill& fill, int r, int c, int16_t priority);
void IntgLatticeFillRun(IntgLatticeFill& fill);

// Decides every inner module by 6 x 6 blocks. Needs at least 8 rows and 8 columns, border included.
void IntgLatticeBlockPass(const IntgLatticeFill& fill);

struct IntgBlockStats {
  int32_t threshold;  // (min + max) >> 1
  int32_t min;
  int32_t max;
};
IntgBlockStats IntgLatticeBlockStats(const int32_t* values, int32_t stride, int rows, int cols);
// The 6 x 6 block at values, decided into out.
void IntgLatticeClassifyBlock(const int32_t* values, int32_t stride, int32_t fractionBits, const IntgBlockStats& stats,
                              uint8_t* out, int32_t outStride);

}  // namespace kestro
