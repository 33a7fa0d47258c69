/*
 * Turns element widths into character values, and those into the item number and its text, and
 * scores what the tracker read. IntgDataBarGroupValue picks a group and ranks both width subsets
 * through IntgWidthsToValue; a column's repeated readings are settled by vote; the item functions
 * join character values into one number, which IntgDataBarGtinText prints. The only shared data is
 * a constant table, and only IntgDataBarReadAnywhere changes the tracker handed to it.
 */
#include "decoders/integrated/linear/databar/values.h"

#include <algorithm>
#include <numeric>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/linear/gs1/gtin.h"

namespace kestro {
namespace {

constexpr int kMostRows = 18;

// The first half of rows 0..17 of Pascal's triangle, one after the other, and where each row starts.
struct CombinationTable {
  std::array<int32_t, 90> entries{};
  std::array<int32_t, kMostRows> rowStart{};
};

constexpr CombinationTable MakeCombinations() {
  CombinationTable table;
  int at = 0;
  for (int row = 0; row < kMostRows; ++row) {
    table.rowStart[static_cast<size_t>(row)] = at;
    int64_t c = 1;
    // Half a row is enough because C(row, k) equals C(row, row - k); the rows then take
    // 1+1+2+2+...+9+9 = 90 entries.
    for (int k = 0; k <= row / 2; ++k) {
      table.entries[static_cast<size_t>(at++)] = static_cast<int32_t>(c);
      c = c * (row - k) / (k + 1);
    }
  }
  return table;
}
constexpr CombinationTable kCombinations = MakeCombinations();
static_assert(kCombinations.rowStart[17] == 81 && kCombinations.entries[89] == 24310);

}  // namespace

int32_t IntgCombinations(int32_t n, int32_t r) {
  if (n < 1 || n > kMostRows || r < 1 || r > n) return 0;
  const int32_t row = n - 1;
  int32_t k = r - 1;
  // The right half of a row is read from its mirror: n = 18, r = 10 gives row 17 and k = 9, which
  // becomes 8 and yields 24310.
  if (k > row / 2) k = row - k;
  return kCombinations.entries[static_cast<size_t>(kCombinations.rowStart[static_cast<size_t>(row)] + k)];
}

// Ranks the set in lexicographic order: for each element but the last, it counts the sets that
// share the widths before it and are narrower here. With noNarrow set, {2, 1, 1} comes after {1,
// 1, 2} and {1, 2, 1}, so its value is 2. The last element needs no step, as the total fixes it.
uint32_t IntgWidthsToValue(std::span<const int32_t> widths, int32_t maxWidth, bool noNarrow) {
  const auto k = static_cast<int32_t>(widths.size());
  int32_t n = std::accumulate(widths.begin(), widths.end(), 0);
  uint32_t value = 0;
  uint32_t narrowMask = 0;  // a bit for each element so far of width 1, and for this one while it is tried at 1
  for (int32_t b = 0; b < k - 1; ++b) {
    const int32_t after = k - b - 1;  // elements after this one
    narrowMask |= 1u << b;
    for (int32_t e = 1; e < widths[static_cast<size_t>(b)]; ++e) {
      int32_t sub = IntgCombinations(n - e, after);
      // With no width 1 so far, drop the splits whose later elements are all 2 or wider. For {3,
      // 1} this drops {2, 2}, so the value is 1 and not 2.
      if (!noNarrow && narrowMask == 0 && n - e - after >= after) sub -= IntgCombinations(n - e - after, after);
      if (after > 1) {
        int32_t less = 0;
        // Counts the splits that give one particular later element m modules, more than maxWidth;
        // the product below covers each later element in turn.
        for (int32_t m = n - e - (after - 1); m > maxWidth; --m) less += IntgCombinations(n - e - m, after - 1);
        sub -= less * (k - 1 - b);
      } else if (n - e > maxWidth) {
        --sub;
      }
      value += static_cast<uint32_t>(sub);
      narrowMask &= ~(1u << b);
    }
    n -= std::max(widths[static_cast<size_t>(b)], 1);
  }
  return value;
}

int32_t IntgCompareKeyField(const uint32_t* a, const uint32_t* b) {
  constexpr uint32_t kPayload = 0x3F;
  return static_cast<int32_t>((*a & ~kPayload) - (*b & ~kPayload));
}

bool IntgTrackerLineOutside(const IntgScanTracker& t) {
  if (t.ctx == nullptr) return true;
  const ImageDescriptor& image = t.ctx->image;
  const IntgLineF& line = t.line;
  // The sign is tested before the cast, which would turn -0.5 into 0; a coordinate equal to the
  // limit is already outside.
  const auto past = [](float v, int32_t last) { return v < 0 || static_cast<int32_t>(v) >= last; };
  if (past(line.start.x, image.xMax) || past(line.end.x, image.xMax)) return true;
  return image.checkRows && (past(line.start.y, image.yMax) || past(line.end.y, image.yMax));
}

int32_t IntgLatticeConfidence(int c0, int c1, std::span<const IntgTrackCell> cells, std::span<const int32_t> expected,
                              int rows, int columns, int minRows, bool withWorst) {
  constexpr int kMostColumns = 70;
  const int count = c1 - c0 + 1;
  if (c0 < 0 || count < 1 || count > kMostColumns || c1 >= columns || expected.size() < static_cast<size_t>(c1) + 1 ||
      cells.size() < static_cast<size_t>(rows) * columns) {
    return 0;
  }
  std::array<int32_t, kMostColumns> agree{}, half{};
  int most = 0;
  for (int c = c0; c <= c1; ++c) {
    int visited = 0;
    for (int row = 0; row < rows; ++row) {
      const IntgTrackCell& cell = cells[static_cast<size_t>(row) * columns + c];
      if (cell.state == kIntgCellUnvisited) continue;
      ++visited;
      if (cell.value != expected[static_cast<size_t>(c)]) continue;
      // Tallies are indexed from c0, cells and expected by the absolute column. A match read at a
      // level other than 0 goes to half.
      ++(cell.levelUsed == 0 ? agree : half)[static_cast<size_t>(c - c0)];
    }
    most = std::max(most, visited);
  }
  return IntgAgreementPercent(std::span(agree).first(static_cast<size_t>(count)),
                              std::span(half).first(static_cast<size_t>(count)), std::max(most, minRows), withWorst);
}

std::optional<int32_t> IntgDataBarGroupValue(const IntgDataBarCharacterSet& set, std::span<const int32_t> first,
                                             std::span<const int32_t> other) {
  const int32_t firstSum = std::accumulate(first.begin(), first.end(), 0);
  const auto group = std::ranges::find(set.groups, firstSum, &IntgDataBarGroup::firstSum);
  if (group == set.groups.end()) return std::nullopt;
  // Wider sets are turned away first, since IntgWidthsToValue ranks only among sets within the
  // limit. Neither span may be empty here, as ranges::max needs an element.
  if (std::ranges::max(first) > group->firstMax || std::ranges::max(other) > group->otherMax) return std::nullopt;
  return group->offset +
         group->multiplier * static_cast<int32_t>(IntgWidthsToValue(first, group->firstMax, set.firstNoNarrow)) +
         static_cast<int32_t>(IntgWidthsToValue(other, group->otherMax, set.otherNoNarrow));
}

std::optional<IntgDataBarColumn> IntgDataBarVoteColumn(const IntgTrackLattice& lattice, int col) {
  constexpr size_t kMostValues = 40;
  if (col < 1 || col >= lattice.columns - 1 || lattice.columnCounts[static_cast<size_t>(col - 1)] == 0) {
    return std::nullopt;
  }
  std::array<int32_t, kMostValues> votes{};
  std::array<const IntgTrackCell*, kMostValues> firstCell{};
  size_t distinct = 0;
  for (int row = 0; row < lattice.rows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, col);
    if (cell.state != kIntgCellDecoded) continue;
    size_t i = 0;
    while (i < distinct && firstCell[i]->value != cell.value) ++i;
    if (i == distinct) {
      if (distinct == kMostValues) continue;
      firstCell[distinct++] = &cell;
    }
    ++votes[i];
  }
  for (size_t i = 0; i < distinct; ++i) {
    // Clamped because the votes index the limits: 25 votes count as 20, the last entry, for winner
    // and runner-up alike.
    votes[i] = std::min<int32_t>(votes[i], static_cast<int32_t>(kIntgDataBarVoteLimits.size()) - 1);
  }
  const int best = IntgBestIndexWithMargin(std::span(votes).first(distinct), kIntgDataBarVoteLimits);
  if (best < 0) return std::nullopt;
  const IntgTrackCell& winner = *firstCell[static_cast<size_t>(best)];
  return IntgDataBarColumn{winner.value, winner.edgeCount, winner.line};
}

std::optional<IntgDataBarItem> IntgDataBarOmniItem(int32_t outerLeft, int32_t innerLeft, int32_t innerRight,
                                                   int32_t outerRight) {
  constexpr int64_t kCharacterRadix = 1597;  // an outer and an inner character make a pair value
  constexpr int64_t kPairRadix = 4537077;    // the left pair value and the right one make the number
  const int64_t left = kCharacterRadix * outerLeft + innerLeft;
  const int64_t right = kCharacterRadix * outerRight + innerRight;
  auto number = static_cast<uint64_t>(left * kPairRadix + right);
  const bool linked = number >= kIntgDataBarGtinLimit;
  // Subtracted at most once: two pair values below 4537077 can reach about 2.06e13, and a
  // remainder still at 10^13 or more is refused.
  if (linked) number -= kIntgDataBarGtinLimit;
  if (number >= kIntgDataBarGtinLimit) return std::nullopt;
  return IntgDataBarItem{number, linked};
}

std::optional<IntgDataBarItem> IntgDataBarLimitedItem(int32_t left, int32_t right) {
  constexpr int64_t kLeftRadix = 2013571;
  constexpr uint64_t kLinkedFrom = 2000000000000;  // the indicator digit is 0 or 1 below it
  constexpr uint64_t kLinkedOffset = 2015133531096;
  // Left 1000776 and right 0 give 2015133531096, which is linked item 0; left 1000000 and right 0
  // give 2013571000000, which falls in the gap and is refused.
  auto number = static_cast<uint64_t>(kLeftRadix * left + right);
  if (number < kLinkedFrom) return IntgDataBarItem{number, false};
  // Values between the two are not made by any symbol, nor is an indicator digit above 1.
  if (number < kLinkedOffset || number - kLinkedOffset >= kLinkedFrom) return std::nullopt;
  return IntgDataBarItem{number - kLinkedOffset, true};
}

int IntgDataBarReadAnywhere(IntgScanTracker& t) {
  const int mode = t.mode;
  const int endSearch = t.endSearch;
  const IntgLineF line = t.line;
  t.endSearch = 0;
  // The first call finds the edges and tries the first pair; the second walks the other pairs over the same edges.
  t.mode = kIntgTrackRestartPairs;
  int value = IntgTrackerDecode(t);
  if (value < 0) {
    // The first call may have moved the line, so the second starts from the saved one. Unlike mode
    // and endSearch, the line is not put back at the end: the caller finds it as the last decode
    // left it.
    t.line = line;
    t.mode = kIntgTrackNextPair;
    value = IntgTrackerDecode(t);
  }
  t.mode = mode;
  t.endSearch = endSearch;
  return value;
}

void IntgDataBarGtinText(uint64_t number, std::span<uint8_t, kIntgDataBarGtinTextLength + 1> text) {
  constexpr std::string_view kPrefix = "]e001";
  std::copy(kPrefix.begin(), kPrefix.end(), text.begin());
  // Filled from the last digit back, so 42 gets leading zeros. The check digit is computed from
  // these characters and has to come after them.
  for (int i = kIntgGtinDigits - 1; i >= 0; --i) {
    text[kPrefix.size() + static_cast<size_t>(i)] = static_cast<uint8_t>('0' + number % 10);
    number /= 10;
  }
  text[kPrefix.size() + kIntgGtinDigits] = IntgGtinCheckDigit(text.subspan(kPrefix.size(), kIntgGtinDigits));
  text[kIntgDataBarGtinTextLength] = 0;
}

}  // namespace kestro
