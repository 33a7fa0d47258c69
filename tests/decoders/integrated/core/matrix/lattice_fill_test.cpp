#include "decoders/integrated/core/matrix/lattice_fill.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "support/frames.h"

namespace kestro {
namespace {

constexpr int kFractionBits = 8;

// The modules of a zint Data Matrix as a lattice of grey x 256 values, as sampled at module centres of a slightly
// blurred print under a strong left-to-right brightness ramp, with a light ring around it as the border. Dark
// modules on the right are lighter than light ones on the left.
struct RampedLattice {
  explicit RampedLattice(const ModuleRows& modules) : symbol(modules) {
    rows = static_cast<int>(modules.size()) + 2;
    columns = static_cast<int>(modules[0].size()) + 2;
    const auto ink = [&](int r, int c) {
      const bool inner = r > 0 && c > 0 && r < rows - 1 && c < columns - 1;
      return inner && modules[r - 1][c - 1] ? 20.0 : 140.0;
    };
    values.resize(rows * columns);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 2);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        double grey = 0.6 * ink(r, c);
        for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
          const bool inside = r + dr >= 0 && r + dr < rows && c + dc >= 0 && c + dc < columns;
          grey += 0.1 * (inside ? ink(r + dr, c + dc) : 140.0);
        }
        const double ramp = 120.0 * c / columns;
        values[r * columns + c] = static_cast<int32_t>((grey + ramp + noise(random)) * 256);
      }
    }
    output.assign((rows - 2) * (columns - 2), 7);
  }

  IntgLatticeFill Fill() {
    IntgLatticeFill fill;
    fill.rows = rows;
    fill.columns = columns;
    fill.values = values.data();
    fill.valueStride = columns;
    fill.fractionBits = kFractionBits;
    fill.output = output.data();
    fill.outputStride = columns - 2;
    return fill;
  }

  int Wrong() const {
    int wrong = 0;
    for (int r = 0; r < rows - 2; ++r) {
      for (int c = 0; c < columns - 2; ++c) wrong += output[r * (columns - 2) + c] != (symbol[r][c] ? 1 : 0);
    }
    return wrong;
  }

  ModuleRows symbol;
  int rows;
  int columns;
  std::vector<int32_t> values;
  std::vector<uint8_t> output;
};

ModuleRows DataMatrix() { return EncodeModules({.symbology = BARCODE_DATAMATRIX, .data = "Lattice 0123456789"}); }

TEST(IntgLatticeFill, BlockPassRecoversTheModulesUnderARamp) {
  RampedLattice lattice(DataMatrix());
  // One threshold for the whole lattice cannot tell them apart.
  int globallyWrong = 0;
  for (int r = 1; r < lattice.rows - 1; ++r) {
    for (int c = 1; c < lattice.columns - 1; ++c) {
      globallyWrong += (lattice.values[r * lattice.columns + c] < 140 * 256) != lattice.symbol[r - 1][c - 1];
    }
  }
  EXPECT_GT(globallyWrong, 20);
  auto fill = std::make_unique<IntgLatticeFill>(lattice.Fill());
  IntgLatticeFillInit(*fill);
  IntgLatticeBlockPass(*fill);
  EXPECT_EQ(lattice.Wrong(), 0);
}

TEST(IntgLatticeFill, FillFromTheBorderRecoversTheModulesUnderARamp) {
  RampedLattice lattice(DataMatrix());
  auto fill = std::make_unique<IntgLatticeFill>(lattice.Fill());
  IntgLatticeFillInit(*fill);
  for (int c = 0; c < lattice.columns; ++c) {
    IntgLatticeFillMark(*fill, 0, c);
    IntgLatticeFillMark(*fill, lattice.rows - 1, c);
  }
  for (int r = 0; r < lattice.rows; ++r) {
    IntgLatticeFillMark(*fill, r, 0);
    IntgLatticeFillMark(*fill, r, lattice.columns - 1);
  }
  // Seeds along the solid left leg of the finder.
  for (int r = 1; r < lattice.rows - 1; ++r) IntgLatticeFillSeed(*fill, r, 0, r, 1);
  IntgLatticeFillRun(*fill);
  EXPECT_EQ(fill->head, -1);
  for (const uint8_t decision : lattice.output) EXPECT_LE(decision, 1);  // every module decided
  EXPECT_EQ(lattice.Wrong(), 0);
}

TEST(IntgLatticeFill, QueueKeepsTheLargestDifferenceFirst) {
  std::vector<int32_t> values(5 * 5, 0);
  std::vector<uint8_t> output(9, 0);
  auto fill = std::make_unique<IntgLatticeFill>();
  fill->rows = fill->columns = 5;
  fill->values = values.data();
  fill->valueStride = 5;
  fill->output = output.data();
  fill->outputStride = 3;
  IntgLatticeFillInit(*fill);
  IntgLatticeQueuePush(*fill, 1, 1, 5);
  IntgLatticeQueuePush(*fill, 2, 2, -9);
  IntgLatticeQueuePush(*fill, 3, 3, 7);
  const auto order = [&] {
    std::vector<int> indices;
    for (int i = fill->head; i >= 0; i = fill->nodes[i].next) indices.push_back(i);
    return indices;
  };
  EXPECT_EQ(order(), (std::vector<int>{12, 18, 6}));
  IntgLatticeQueuePush(*fill, 1, 1, 100);  // moves up past both
  EXPECT_EQ(order(), (std::vector<int>{6, 12, 18}));
  IntgLatticeQueuePush(*fill, 1, 1, 1);  // and down again
  EXPECT_EQ(order(), (std::vector<int>{12, 18, 6}));
  IntgLatticeFillMark(*fill, 3, 2);
  IntgLatticeQueuePush(*fill, 3, 2, 50);  // a decided module is never queued
  IntgLatticeQueuePush(*fill, 4, 2, 60);  // nor a border one, nor one off the lattice
  IntgLatticeQueuePush(*fill, 9, -1, 60);
  IntgLatticeFillMark(*fill, 50, 50);
  EXPECT_EQ(order(), (std::vector<int>{12, 18, 6}));
}

TEST(IntgLatticeFill, FlatBlocksUseTheLatticeMiddle) {
  // Left half a flat 60, right half alternating 20 and 200: the flat block is judged against the lattice's middle.
  constexpr int kSize = 14;
  std::vector<int32_t> values(kSize * kSize);
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) values[r * kSize + c] = c < 7 ? 60 : ((r + c) % 2 ? 20 : 200);
  }
  std::vector<uint8_t> output(12 * 12, 9);
  auto fill = std::make_unique<IntgLatticeFill>();
  fill->rows = fill->columns = kSize;
  fill->values = values.data();
  fill->valueStride = kSize;
  fill->output = output.data();
  fill->outputStride = 12;
  IntgLatticeBlockPass(*fill);
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 6; ++c) EXPECT_EQ(output[r * 12 + c], 1);  // 60 is below (20 + 200) / 2
    for (int c = 6; c < 12; ++c) EXPECT_EQ(output[r * 12 + c], (r + c + 2) % 2 ? 1 : 0);
  }
}

}  // namespace
}  // namespace kestro
