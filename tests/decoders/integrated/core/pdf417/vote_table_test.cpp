/*
 * Checks a table of votes in which each grid cell settles on the value read most often. A slot has
 * to be allocated before votes count; it then becomes the current one, to which votes and reads
 * go. The tests follow slots through voting, replacement by age, expiry, recognition from a later
 * reading and a round trip through bytes.
 */
#include "decoders/integrated/core/pdf417/vote_table.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

TEST(VoteTable, MakesTheValueOfMostVotesTheWinner) {
  GridVoteTable table;
  EXPECT_EQ(IntgGridVoteValue(table, 0, 0), kNoVote);
  EXPECT_EQ(IntgVoteTableVote(table, 0, 0, 5), -1);
  ASSERT_TRUE(IntgVoteTableAllocSlot(table, 3, 4, 2, 5));
  EXPECT_EQ(IntgGridVoteValue(table, 1, 1), kNoVote);
  EXPECT_EQ(IntgVoteTableVote(table, 1, 1, 5), 1);
  // The result is 1 when the voted value now wins the cell, 0 when it does not and -1 when the
  // vote has no place to go. One vote each is a tie that the 5 keeps; the second 7 makes it 2 to
  // 1.
  EXPECT_EQ(IntgVoteTableVote(table, 1, 1, 7), 0);
  EXPECT_EQ(IntgVoteTableVote(table, 1, 1, 7), 1);
  EXPECT_EQ(IntgGridVoteValue(table, 1, 1), 7);
  EXPECT_EQ(IntgVoteTableVote(table, 1, 1, 9), 0);
  EXPECT_EQ(IntgVoteTableVote(table, 1, 1, 9), 0);  // ties the winner, does not overtake it
  EXPECT_EQ(IntgGridVoteValue(table, 1, 1), 7);
  EXPECT_EQ(IntgVoteTableVote(table, 3, 0, 1), -1);
}

TEST(VoteTable, ReplacesTheFirstSlotOfTheLeastAge) {
  GridVoteTable table;
  for (const int32_t age : {3, 1, 4, 1, 5, 9, 2, 6}) ASSERT_TRUE(IntgVoteTableAllocSlot(table, 2, 2, 0, age));
  // All eight slots are taken, so the ninth replaces one. Slots 1 and 3 share the least age, and
  // the lower index goes.
  ASSERT_TRUE(IntgVoteTableAllocSlot(table, 2, 2, 0, 7));
  EXPECT_EQ(table.current, 1);
  EXPECT_EQ(table.slots[3].age, 1);
}

TEST(VoteTable, FreesSlotsThatAgeOutAndReleasesNothingWithoutACurrentSlot) {
  GridVoteTable table;
  ASSERT_TRUE(IntgVoteTableAllocSlot(table, 2, 2, 0, 1));
  // One step takes the age from 1 to 0, which frees the slot.
  IntgVoteTableAge(table);
  EXPECT_TRUE(table.slots[0].cells.empty());
  EXPECT_EQ(table.current, kNoVoteSlot);
  EXPECT_EQ(IntgVoteTableVote(table, 0, 0, 3), -1);
  IntgVoteTableRelease(table);
  EXPECT_EQ(table.current, kNoVoteSlot);
  EXPECT_FALSE(IntgVoteTableAllocSlot(table, 40, 40, 0, 1));  // more cells than a PDF417 symbol has
}

TEST(VoteTable, FindsTheSlotOfASymbolAgainByItsCheckCodewords) {
  GridVoteTable table;
  const auto fill = [&table](int32_t base) {
    ASSERT_TRUE(IntgVoteTableAllocSlot(table, 3, 3, 0, 4));
    for (int32_t cell = 0; cell < 9; ++cell) IntgVoteTableVote(table, cell / 3, cell % 3, base + cell);
  };
  fill(0);
  fill(100);
  GridVoteProbe probe{
      .rows = 3, .cols = 3, .key = 0, .percent = 50, .read = [](int32_t row, int32_t col) { return row * 3 + col; }};
  ASSERT_TRUE(IntgVoteTableFindMatching(table, probe));
  EXPECT_EQ(table.current, 0);
  // All nine values still agree; the key alone rules the slot out.
  probe.key = 1;
  EXPECT_FALSE(IntgVoteTableFindMatching(table, probe));

  // With no share asked for, a slot of the same shape still needs one value in common: a symbol never takes the votes
  // of another.
  probe = {.rows = 3, .cols = 3, .key = 0, .percent = 0, .read = [](int32_t row, int32_t col) {
             return row == 2 && col == 2 ? 500 : row == 0 && col == 0 ? 100 : -1;
           }};
  // Cleared so that the index checked below has to come from the match.
  table.current = kNoVoteSlot;
  ASSERT_TRUE(IntgVoteTableFindMatching(table, probe));  // slot 1 holds 100 in its first cell
  EXPECT_EQ(table.current, 1);
  probe.read = [](int32_t row, int32_t col) { return row == 2 && col == 2 ? 500 : row == 0 && col == 0 ? 300 : -1; };
  table.current = kNoVoteSlot;
  EXPECT_FALSE(IntgVoteTableFindMatching(table, probe));
}

TEST(VoteTable, TravelsAsBytesFieldByField) {
  GridVoteTable table;
  EXPECT_EQ(IntgVoteTableSerialise(table).size(), 488U);
  EXPECT_EQ(IntgVoteTableSerialisedSize(table), 488U);

  ASSERT_TRUE(IntgVoteTableAllocSlot(table, 2, 3, 1, 4));
  IntgVoteTableVote(table, 1, 2, 42);
  IntgVoteTableVote(table, 1, 2, 43);
  const Bytes bytes = IntgVoteTableSerialise(table);
  ASSERT_EQ(bytes.size(), IntgVoteTableSerialisedSize(table));
  GridVoteTable restored;
  ASSERT_EQ(IntgVoteTableDeserialise(restored, bytes), bytes.size());
  EXPECT_EQ(restored.current, 0);
  EXPECT_EQ(IntgGridVoteValue(restored, 1, 2), 42);
  // The earlier vote for 43 did not travel: its first vote here only ties 42, and its second wins.
  // Had it been kept, the first would have won already.
  EXPECT_EQ(IntgVoteTableVote(restored, 1, 2, 43), 0);  // a fresh overflow area takes the alternative
  EXPECT_EQ(IntgVoteTableVote(restored, 1, 2, 43), 1);

  EXPECT_FALSE(IntgVoteTableDeserialise(restored, ByteView(bytes).first(bytes.size() - 1)));
  Bytes badCurrent = bytes;
  // Puts current at 8, one past the last slot.
  badCurrent[4 + 8 * 28] = 8;
  EXPECT_FALSE(IntgVoteTableDeserialise(restored, badCurrent));
  Bytes badRows = bytes;
  badRows[4 + 228 + 4] = 0;  // the first slot's record: rows
  EXPECT_FALSE(IntgVoteTableDeserialise(restored, badRows));
  // 43 won by the two votes above, not through the refused bytes.
  EXPECT_EQ(IntgGridVoteValue(restored, 1, 2), 43);  // a refused table changes nothing
}

}  // namespace
}  // namespace kestro
