// The grid network's placement rule: a cell joins the grid only when it lies end to end with its row neighbours.
#include <gtest/gtest.h>

#include <memory>

#include "decoders/integrated/stacked/pdf417/grid.h"
#include "decoders/integrated/stacked/pdf417/grid_ops.h"

namespace kestro {
namespace {

constexpr float kModule = 3;  // pixels
constexpr float kCodeword = 17 * kModule;

// A grid of three rows and two data columns with nothing read.
std::unique_ptr<IntgPdfGrid> EmptyGrid() {
  auto g = std::make_unique<IntgPdfGrid>();
  g->rows = 3;
  g->columns = 2;
  g->stride = 4;
  g->rowHeight = 3;
  return g;
}

void Place(IntgPdfGrid& g, int row, int column, float left) {
  IntgPdfCell& cell = g.At(row, column);
  cell.codeword = 100 + column;
  const float y = 20 + 3 * kModule * static_cast<float>(row);
  cell.line = {{left, y}, {left + kCodeword, y}};
}

TEST(PdfGridNetwork, CellsThatJoinTheirNeighbourArePlaced) {
  const auto g = EmptyGrid();
  Place(*g, 0, 0, 10);
  Place(*g, 0, 1, 10 + kCodeword);
  IntgGridFloodFill(*g, 0, 1);
  EXPECT_EQ(g->placedCells, 1);
  ASSERT_EQ(g->workStack.size(), 1U);
  EXPECT_EQ(g->workStack[0].column, 1);
}

// In the first row there is no row above whose boundaries the rejection could clear.
TEST(PdfGridNetwork, APairInTheFirstRowWithAGapBetweenLosesBothCodewords) {
  const auto g = EmptyGrid();
  Place(*g, 0, 0, 10);
  Place(*g, 0, 1, 10 + kCodeword + 4 * kModule);
  g->At(0, 0).boundaryDirection = {1, 0};
  IntgGridFloodFill(*g, 0, 1);
  EXPECT_EQ(g->placedCells, 0);
  EXPECT_TRUE(g->workStack.empty());
  EXPECT_FALSE(g->At(0, 0).Read());
  EXPECT_FALSE(g->At(0, 1).Read());
  EXPECT_FALSE(g->At(0, 0).HasBoundary());
}

}  // namespace
}  // namespace kestro
