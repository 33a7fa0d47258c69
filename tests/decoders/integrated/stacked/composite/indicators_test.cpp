// The size of a CC-C component from the row indicators that its first grown column holds.
#include <gtest/gtest.h>

#include <memory>

#include "decoders/integrated/stacked/composite/composite.h"

namespace kestro {
namespace {

// The left row indicators of a PDF417 symbol: rows, level and data columns in turn by row class.
int32_t LeftIndicator(int row, int rows, int level, int dataColumns) {
  const int base = 30 * (row / 3);
  switch (row % 3) {
    case 0:
      return base + (rows - 1) / 3;
    case 1:
      return base + 3 * level + (rows - 1) % 3;
    default:
      return base + dataColumns - 1;
  }
}

std::unique_ptr<IntgCompositeContext> FirstColumn(int rows, int level, int dataColumns) {
  auto c = std::make_unique<IntgCompositeContext>();
  c->columns = 3;
  c->gridRows = kIntgCompositeGridRows;
  IntgCompositeResetCells(*c);
  for (int r = 0; r < rows; ++r) c->At(0, r).codeword = LeftIndicator(r, rows, level, dataColumns);
  return c;
}

TEST(CompositeIndicators, GiveTheComponentsRowsLevelAndColumns) {
  const auto c = FirstColumn(8, 3, 4);
  const auto vote = IntgVoteRowIndicators(*c);
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->rows, 8);
  EXPECT_EQ(vote->level, 3);
  EXPECT_EQ(vote->columns, 6);
}

// A five-row component has one row of the class that carries the columns. A codeword read on the linear symbol's
// bars just below its last row fits that row number and must not tie with the real indicator.
TEST(CompositeIndicators, ACellBelowTheLastRowDoesNotVoteForTheColumns) {
  const auto c = FirstColumn(5, 2, 5);
  c->At(0, 5).codeword = 32;  // row 5 of the class, columns field 2
  const auto vote = IntgVoteRowIndicators(*c);
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->rows, 5);
  EXPECT_EQ(vote->level, 2);
  EXPECT_EQ(vote->columns, 7);
}

TEST(CompositeIndicators, AClassWithoutCellsGivesNoSize) {
  const auto c = FirstColumn(5, 2, 5);
  c->At(0, 2).codeword = kIntgCompositeEmpty;
  EXPECT_FALSE(IntgVoteRowIndicators(*c));
}

}  // namespace
}  // namespace kestro
