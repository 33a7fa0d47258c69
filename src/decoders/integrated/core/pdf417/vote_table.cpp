/*
 * Keeps vote grids in a fixed set of slots, one of which may be current. IntgVoteTableAllocSlot,
 * IntgVoteTableFindMatching or IntgVoteTableDeserialise makes a slot current, and voting, reading
 * winners, setting the age and releasing then act on that slot through CurrentSlot. Each grid cell
 * heads a list linked by index into the second half of the same vector, with the winner held in
 * the head itself. A slot whose age falls to 0 in ageing loses its cells and can be taken again.
 */
#include "decoders/integrated/core/pdf417/vote_table.h"

#include <algorithm>
#include <new>
#include <optional>

namespace kestro {
namespace {

constexpr size_t kWordBytes = 4;
constexpr size_t kSlotWords = 7;  // rows, cols, key, age, a place for the cells, nextFree, freeCount
constexpr size_t kSlotBytes = kSlotWords * kWordBytes;
// 8 slots of 28 bytes and the current index make 228 bytes; the index is therefore word 56.
constexpr size_t kTableBytes = kGridVoteSlots * kSlotBytes + kWordBytes;
constexpr size_t kCellBytes = 3 * kWordBytes;

// Null for an index out of range and for a slot that is no longer live, so a stale index never
// reaches freed cells.
GridVoteSlot* CurrentSlot(GridVoteTable& table) {
  if (table.current < 0 || table.current >= kGridVoteSlots) return nullptr;
  GridVoteSlot& slot = table.slots[static_cast<size_t>(table.current)];
  return slot.Live() ? &slot : nullptr;
}

const GridVoteSlot* CurrentSlot(const GridVoteTable& table) {
  // The cast only shares the lookup, which writes nothing; the result is const again.
  return CurrentSlot(const_cast<GridVoteTable&>(table));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

bool InGrid(const GridVoteSlot& slot, int32_t row, int32_t col) {
  return row >= 0 && row < slot.rows && col >= 0 && col < slot.cols;
}

// The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32. Once this holds,
// rows * cols fits an int32_t.
bool GridFits(int32_t rows, int32_t cols) { return rows > 0 && cols > 0 && int64_t{rows} * cols <= kMostVoteCells; }

// A slot without cells is free, and no longer the current one.
void Empty(GridVoteTable& table, size_t index) {
  GridVoteSlot& slot = table.slots[index];
  slot.cells.clear();
  slot.cells.shrink_to_fit();
  slot.age = 0;
  if (table.current == static_cast<int32_t>(index)) table.current = kNoVoteSlot;
}

void PutWord(Bytes& out, int32_t word) {
  // Low byte first, whatever the host's byte order; the unsigned cast makes -1 four bytes of 255.
  for (size_t b = 0; b < kWordBytes; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * b)));
}

void PutSlot(Bytes& out, const GridVoteSlot& slot) {
  // The order is part of the format: IntgVoteTableDeserialise reads rows, cols, key and age as
  // words 0 to 3.
  for (const int32_t word : {slot.rows, slot.cols, slot.key, slot.age, 0, slot.nextFree, slot.freeCount}) {
    PutWord(out, word);
  }
}

class Reader {
 public:
  explicit Reader(ByteView in) : in_(in) {}
  size_t Position() const { return at_; }

  // The next chunk, when its count is the one expected and its bytes are there.
  std::optional<ByteView> Chunk(size_t expected) {
    const auto count = Word();
    // A negative count turns into a huge unsigned one and fails the comparison. The subtraction
    // cannot wrap, as at_ only moves over bytes already checked.
    if (!count || static_cast<uint32_t>(*count) != expected || in_.size() - at_ < expected) return std::nullopt;
    const ByteView chunk = in_.subspan(at_, expected);
    at_ += expected;
    return chunk;
  }

  static int32_t WordIn(ByteView chunk, size_t word) {
    uint32_t value = 0;
    for (size_t b = 0; b < kWordBytes; ++b) value |= uint32_t{chunk[word * kWordBytes + b]} << (8 * b);
    return static_cast<int32_t>(value);
  }

 private:
  std::optional<int32_t> Word() {
    if (in_.size() - at_ < kWordBytes) return std::nullopt;
    const int32_t word = WordIn(in_.subspan(at_, kWordBytes), 0);
    at_ += kWordBytes;
    return word;
  }

  ByteView in_;
  size_t at_ = 0;
};

}  // namespace

void IntgVoteTableInit(GridVoteTable& table) { table = {}; }

// Gives up the cells only; ages and the current index stay until IntgVoteTableInit.
void IntgVoteTableFree(GridVoteTable& table) {
  for (GridVoteSlot& slot : table.slots) {
    slot.cells.clear();
    slot.cells.shrink_to_fit();
  }
}

void IntgVoteTableReset(GridVoteTable& table) {
  IntgVoteTableFree(table);
  IntgVoteTableInit(table);
}

// The first slot of the least age, or the first free one.
bool IntgVoteTableAllocSlot(GridVoteTable& table, int32_t rows, int32_t cols, int32_t key, int32_t age) {
  size_t chosen = 0;
  for (size_t i = 0; i < table.slots.size(); ++i) {
    // The strict comparison keeps the earliest of equals: ages 5, 3, 3 choose slot 1.
    if (table.slots[i].age < table.slots[chosen].age) chosen = i;
    if (table.slots[chosen].age <= 0) break;
  }
  // Done before the grid is checked, so a refused request still costs the chosen slot its votes.
  Empty(table, chosen);
  if (!GridFits(rows, cols)) return false;
  GridVoteSlot& slot = table.slots[chosen];
  const int32_t cells = rows * cols;
  try {
    // The grid, then as many overflow cells: 30 x 10 takes 600 entries, with the overflow at 300
    // to 599. Overflow indices are thus never 0, which lets next = 0 mean the end of a list.
    slot.cells.assign(2 * static_cast<size_t>(cells), GridVoteCell{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  slot.rows = rows;
  slot.cols = cols;
  slot.key = key;
  slot.age = age;
  slot.nextFree = cells;
  slot.freeCount = cells;
  table.current = static_cast<int32_t>(chosen);
  return true;
}

int IntgVoteTableVote(GridVoteTable& table, int32_t row, int32_t col, int32_t value) {
  GridVoteSlot* slot = CurrentSlot(table);
  if (slot == nullptr || !InGrid(*slot, row, col)) return -1;
  std::vector<GridVoteCell>& cells = slot->cells;
  const auto head = static_cast<size_t>(row * slot->cols + col);
  // The head already has the highest count, so another vote for it cannot disturb the order.
  if (cells[head].count == 0 || cells[head].value == value) {
    const bool first = cells[head].count == 0;
    cells[head].value = value;
    ++cells[head].count;
    return first ? 1 : 0;
  }

  // The mark stays on the first entry of the run of equal counts that the walk is in.
  size_t mark = head;
  size_t previous = head;
  for (auto at = static_cast<size_t>(cells[head].next); at != 0;
       previous = at, at = static_cast<size_t>(cells[at].next)) {
    // Swapping with the first entry of a run keeps the list in descending order without relinking.
    // From A3 B2 C2 D2, a vote for D gives A3 D3 C2 B2.
    if (cells[at].count < cells[previous].count) mark = at;
    if (cells[at].value != value) continue;
    ++cells[at].count;
    // Also taken when the entry is its own mark. A tie with the head leaves the old winner: from
    // A3 D3 the next vote makes D 4, and only then does D take the head and 1 is returned.
    if (cells[at].count <= cells[mark].count) return 0;
    std::swap(cells[at].value, cells[mark].value);
    std::swap(cells[at].count, cells[mark].count);
    return mark == head ? 1 : 0;
  }
  if (slot->freeCount <= 0) return 0;  // the overflow area is used up: the vote is lost
  const auto added = static_cast<size_t>(slot->nextFree++);
  --slot->freeCount;
  cells[added] = {.value = value, .count = 1, .next = 0};
  // After the walk, previous is the tail. A count of 1 is the lowest a listed entry has, so
  // appending keeps the order.
  cells[previous].next = static_cast<int32_t>(added);
  return 0;
}

int32_t IntgGridVoteValue(const GridVoteTable& table, int32_t row, int32_t col) {
  const GridVoteSlot* slot = CurrentSlot(table);
  if (slot == nullptr || !InGrid(*slot, row, col)) return kNoVote;
  const GridVoteCell& cell = slot->cells[static_cast<size_t>(row * slot->cols + col)];
  return cell.count > 0 ? cell.value : kNoVote;
}

bool IntgVoteTableSetAge(GridVoteTable& table, int32_t age) {
  GridVoteSlot* slot = CurrentSlot(table);
  if (slot == nullptr) return false;
  slot->age = age;
  // An age of 0 or less acts as a release, which also clears the current index.
  if (age <= 0) Empty(table, static_cast<size_t>(table.current));
  return true;
}

void IntgVoteTableRelease(GridVoteTable& table) {
  if (CurrentSlot(table) == nullptr) {
    table.current = kNoVoteSlot;
    return;
  }
  Empty(table, static_cast<size_t>(table.current));
}

void IntgVoteTableAge(GridVoteTable& table) {
  for (size_t i = 0; i < table.slots.size(); ++i) {
    // Free slots are skipped so that their age does not go below 0. A slot set to 3 is emptied by
    // the third call.
    if (table.slots[i].age <= 0) continue;
    if (--table.slots[i].age == 0) Empty(table, i);
  }
}

// The check codewords at the end of the grid first; then, unless they settle it, the rest by its share of matches.
bool IntgVoteTableFindMatching(GridVoteTable& table, const GridVoteProbe& probe) {
  // Calling an empty std::function would throw, so a probe without a reader finds nothing.
  if (!GridFits(probe.rows, probe.cols) || !probe.read) return false;
  const int32_t cells = probe.rows * probe.cols;
  // A PDF417 symbol of error-correction level n has 2 << n check codewords: 8 at level 2, 512 at
  // level 8.
  const int32_t checks = std::min(cells, int32_t{2} << std::clamp(probe.key, 0, 8));
  // The share is of all cells, not of those compared: 30 percent of 300 cells asks for 90 matches.
  // Outside 1 to 99 a single match is enough.
  int32_t threshold = probe.percent >= 1 && probe.percent <= 99 ? std::max(1, cells * probe.percent / 100) : 0;
  std::optional<size_t> best;

  for (size_t i = 0; i < table.slots.size(); ++i) {
    const GridVoteSlot& slot = table.slots[i];
    if (!slot.Live() || slot.rows != probe.rows || slot.cols != probe.cols || slot.key != probe.key) continue;
    int32_t compared = 0;
    int32_t matches = 0;
    int32_t at = cells - 1;
    const auto compare = [&](int32_t cell) {
      const int32_t read = probe.read(cell / probe.cols, cell % probe.cols);
      const GridVoteCell& stored = slot.cells[static_cast<size_t>(cell)];
      // Cells unknown on either side count neither for nor against the slot.
      if (read < 0 || stored.count == 0) return;
      ++compared;
      if (read == stored.value) ++matches;
    };
    for (; at >= cells - checks && matches < 2; --at) compare(at);
    // Settled by two matches, or by one when fewer than three check cells could be compared; later
    // slots are then not looked at.
    if (matches > 0 && (compared < 3 || matches == 2)) {
      table.current = static_cast<int32_t>(i);
      return true;
    }
    // Four or more comparisons without a match rule the slot out.
    if (probe.percent == 100 || (compared >= 4 && matches == 0)) continue;
    // Goes on below the check codewords, whose matches stay in the count.
    for (; at >= 0; --at) compare(at);
    if (matches >= threshold && matches > 0) {
      best = i;
      // Raises the bar for later slots; one with equally many matches still replaces this one.
      threshold = matches;
    }
  }
  if (!best) return false;
  table.current = static_cast<int32_t>(*best);
  return true;
}

Bytes IntgVoteTableSerialise(const GridVoteTable& table) {
  Bytes out;
  out.reserve(IntgVoteTableSerialisedSize(table));
  PutWord(out, static_cast<int32_t>(kTableBytes));
  for (const GridVoteSlot& slot : table.slots) PutSlot(out, slot);
  PutWord(out, table.current);
  for (const GridVoteSlot& slot : table.slots) {
    PutWord(out, static_cast<int32_t>(kSlotBytes));
    // The same fields as in the table chunk; reading back takes them from this copy and only the
    // current index from the first.
    PutSlot(out, slot);
    if (!slot.Live()) continue;
    const auto grid = static_cast<size_t>(slot.rows) * static_cast<size_t>(slot.cols);
    PutWord(out, static_cast<int32_t>(grid * kCellBytes));
    // Only the grid half is written, so the runners-up in the overflow cells are dropped.
    for (size_t c = 0; c < grid; ++c) {
      for (const int32_t word : {slot.cells[c].value, slot.cells[c].count, slot.cells[c].next}) PutWord(out, word);
    }
  }
  return out;
}

// Has to follow the layout of IntgVoteTableSerialise. A table without live slots takes 4 + 228 + 8
// * 32 = 488 bytes, and a live 30 x 10 grid adds 3604.
size_t IntgVoteTableSerialisedSize(const GridVoteTable& table) {
  size_t size = kWordBytes + kTableBytes;
  for (const GridVoteSlot& slot : table.slots) {
    size += kWordBytes + kSlotBytes;
    if (slot.Live()) size += kWordBytes + static_cast<size_t>(slot.rows) * static_cast<size_t>(slot.cols) * kCellBytes;
  }
  return size;
}

// The links and the overflow area are not in the bytes: a restored grid keeps its winners and starts a new overflow.
std::optional<size_t> IntgVoteTableDeserialise(GridVoteTable& table, ByteView in) {
  Reader reader(in);
  const auto image = reader.Chunk(kTableBytes);
  if (!image) return std::nullopt;
  // Filled apart from the caller's table, which is replaced only after everything has been read.
  GridVoteTable built;
  built.current = Reader::WordIn(*image, kGridVoteSlots * kSlotWords);
  if (built.current < kNoVoteSlot || built.current >= kGridVoteSlots) return std::nullopt;
  for (GridVoteSlot& slot : built.slots) {
    const auto record = reader.Chunk(kSlotBytes);
    if (!record) return std::nullopt;
    slot.rows = Reader::WordIn(*record, 0);
    slot.cols = Reader::WordIn(*record, 1);
    slot.key = Reader::WordIn(*record, 2);
    slot.age = Reader::WordIn(*record, 3);
    // No grid chunk is read for such a slot; it keeps its shape and key but no cells.
    if (slot.age <= 0) {
      slot = {.rows = slot.rows, .cols = slot.cols, .key = slot.key};
      continue;
    }
    // Checked before the product is formed and used as a chunk size.
    if (!GridFits(slot.rows, slot.cols)) return std::nullopt;
    const int32_t grid = slot.rows * slot.cols;
    const auto cells = reader.Chunk(static_cast<size_t>(grid) * kCellBytes);
    if (!cells) return std::nullopt;
    try {
      slot.cells.assign(2 * static_cast<size_t>(grid), GridVoteCell{});
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    for (size_t c = 0; c < static_cast<size_t>(grid); ++c) {
      // The stored next is left out, since it would point into overflow cells that were not
      // written.
      slot.cells[c] = {.value = Reader::WordIn(*cells, 3 * c), .count = Reader::WordIn(*cells, 3 * c + 1)};
      // A negative count becomes 0, an empty cell.
      slot.cells[c].count = std::max(slot.cells[c].count, 0);
    }
    slot.nextFree = grid;
    slot.freeCount = grid;
  }
  // The index can be in range and still name a slot that came back without cells.
  if (built.current != kNoVoteSlot && !built.slots[static_cast<size_t>(built.current)].Live()) {
    built.current = kNoVoteSlot;
  }
  table = std::move(built);
  return reader.Position();
}

}  // namespace kestro
