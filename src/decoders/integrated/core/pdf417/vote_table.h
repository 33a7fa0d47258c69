// Codeword votes kept across decodes: each PDF417 symbol seen gets a slot with one vote cell per grid position, every
// reading votes for its value, and a cell answers with the value of the most votes. Slots age at the end of every
// decode. The table can be written to bytes and rebuilt from them, so that a host keeps the votes across instances.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace kestro {

// A grid cell heads a list of alternatives in the slot's overflow area, kept in descending order of count.
struct GridVoteCell {
  int32_t value = 0;
  int32_t count = 0;  // 0: empty
  int32_t next = 0;   // index of the next alternative; 0: none
};

struct GridVoteSlot {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t key = 0;                  // the caller's: for PDF417 the error-correction level
  int32_t age = 0;                  // above 0 while live
  std::vector<GridVoteCell> cells;  // the grid, then as many overflow cells
  int32_t nextFree = 0;
  int32_t freeCount = 0;

  bool Live() const { return age > 0 && !cells.empty(); }
};

inline constexpr int kGridVoteSlots = 8;
inline constexpr int kNoVoteSlot = -1;
inline constexpr int kNoVote = -1;
// A PDF417 symbol holds at most 929 codewords.
inline constexpr int32_t kMostVoteCells = 928;

struct GridVoteTable {
  std::array<GridVoteSlot, kGridVoteSlots> slots;
  int32_t current = kNoVoteSlot;
};

// What a decode read now, by which a slot of an earlier one is found again.
struct GridVoteProbe {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t key = 0;
  int32_t percent = 0;  // of matching cells that make a slot the best candidate; 100: check codewords only
  std::function<int32_t(int32_t row, int32_t col)> read;  // kNoVote when unknown
};

void IntgVoteTableInit(GridVoteTable& table);
void IntgVoteTableFree(GridVoteTable& table);
void IntgVoteTableReset(GridVoteTable& table);
// False, with the chosen slot left without cells, when the grid is refused or cannot be allocated.
bool IntgVoteTableAllocSlot(GridVoteTable& table, int32_t rows, int32_t cols, int32_t key, int32_t age);
// 1 when the vote changed the winner of its cell, 0 otherwise, -1 without a current slot or outside its grid.
int IntgVoteTableVote(GridVoteTable& table, int32_t row, int32_t col, int32_t value);
int32_t IntgGridVoteValue(const GridVoteTable& table, int32_t row, int32_t col);
bool IntgVoteTableSetAge(GridVoteTable& table, int32_t age);
void IntgVoteTableRelease(GridVoteTable& table);
void IntgVoteTableAge(GridVoteTable& table);
bool IntgVoteTableFindMatching(GridVoteTable& table, const GridVoteProbe& probe);

// Little-endian 32-bit words in chunks, each a byte count and its bytes: the table, then each slot with its grid.
Bytes IntgVoteTableSerialise(const GridVoteTable& table);
size_t IntgVoteTableSerialisedSize(const GridVoteTable& table);
// The bytes read, or nothing when the data is not a whole table; the table is then left as it was.
std::optional<size_t> IntgVoteTableDeserialise(GridVoteTable& table, ByteView in);

}  // namespace kestro
