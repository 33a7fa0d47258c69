// From the lattice to digits: each column votes, a column whose runner-up is too strong is ambiguous, and the chain
// decode rebuilds every character's four widths from its neighbour's, which tells apart the values that share their
// edge distances.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/tables.h"

namespace kestro {
namespace {

using Kind = UpcEanSymbolKind;

constexpr int kFieldBits = 4;
constexpr int32_t kFieldMost = 15;
constexpr int kSignatureFields = 5;

// Packs five 4-bit fields, the first one highest: {2, 3, 4, 5, 6} becomes 0x23456. Clamping keeps
// an oversized or negative width from spilling into its neighbours. Fields 0 to 2 are the edge
// distances, 3 the entry pair and 4 the exit pair.
uint32_t Signature(const std::array<int32_t, kSignatureFields>& fields) {
  uint32_t s = 0;
  for (const int32_t f : fields) s = s << kFieldBits | static_cast<uint32_t>(std::clamp<int32_t>(f, 0, kFieldMost));
  return s;
}
// The inverse of Signature: field 3 of 0x23456 is shifted down by 4 bits and gives 5.
int32_t Field(uint32_t signature, int i) {
  return static_cast<int32_t>((signature >> (kFieldBits * (kSignatureFields - 1 - i))) & kFieldMost);
}

// The median of the widths, an even count taking the mean of the middle two rounded up; then whole modules.
int32_t MedianModules(std::span<int32_t> widths) {
  if (widths.empty()) return 0;
  // Sorts the caller's storage in place, so pass a copy if the order matters.
  std::sort(widths.begin(), widths.end());
  const size_t n = widths.size();
  const int32_t median = n % 2 == 1 ? widths[n / 2] : (widths[n / 2 - 1] + widths[n / 2] + 1) / 2;
  // Sixteenths to the nearest module, halves upwards: 39 gives 2 and 40 gives 3.
  return (median + 8) >> 4;
}

struct Layout {
  int firstColumn;
  int offset;  // in the digit array
};

// Kinds that start at column 8 or 6 vote on the second half only and leave the digits below the
// offset as they are. The offsets must match IntgUpcColumnOfDigit, where digit 6 sits in column 8,
// or digit 4 in column 6 for Ean8.
Layout VoteLayout(Kind kind) {
  switch (kind) {
    case Kind::None:
    case Kind::Ean8Search:
    case Kind::AddOn2:
    case Kind::AddOn5:
      return {1, 0};
    case Kind::Ean8:
      return {6, 4};
    default:
      return {8, 6};
  }
}

// One border cell in any row makes the whole column a border.
bool BorderColumn(IntgUpcEanState& s, int col) {
  for (int row = 0; row < kIntgUpcRows; ++row) {
    if (s.Cell(row, col).state == kIntgCellBorder) return true;
  }
  return false;
}

// The last column that a partial symbol reaches. Second-half columns start at 8, so 3 voted digits
// end at 3 + 7 = 10; for Ean8 they start at 6, so 2 digits end at 7. It relies on count from the
// latest vote.
int PartialColumns(const IntgUpcEanState& s) {
  switch (s.kind) {
    case Kind::UpcA:
    case Kind::Ean13:
    case Kind::FromRightHalf:
      return s.count == 0 ? 6 : s.count + 7;
    case Kind::UpcE0:
    case Kind::UpcE1:
      return 6;
    case Kind::Ean8Search:
      return s.savedHalfLength;
    default:
      return s.count == 0 ? s.savedHalfLength : s.count + 5;
  }
}

struct ChainLayout {
  int digits = 0;
  int split = 0;  // the digits of the first half; the rest are met from the centre outwards
  int32_t startWidth = 1;
};

// Kinds without a layout get 0 digits, which makes Chain fail at once.
ChainLayout ChainOf(const IntgUpcEanState& s) {
  ChainLayout c;
  switch (s.kind) {
    case Kind::UpcA:
    case Kind::Ean13:
      c = {12, 6, 1};
      break;
    case Kind::UpcE0:
    case Kind::UpcE1:
      c = {6, 6, 1};
      break;
    case Kind::Ean8:
      c = {8, 4, 1};
      break;
    case Kind::AddOn2:
      c = {2, 2, 2};  // the add-on guard ends with a bar of 2 modules
      break;
    case Kind::AddOn5:
      c = {5, 5, 2};
      break;
    default:
      return {};
  }
  // A partial symbol is chained only over the digits it has: 6 saved and 3 voted give 9 of 12.
  if (s.partial) c.digits = std::min(c.digits, s.savedHalfLength + s.count);
  return c;
}

// Rebuilds each digit's widths along the digit array (or against it) and looks them up. The array holds the
// first half from its outer guard inwards, then the second half from the centre outwards; a tracker met the first
// half's characters against the array's order and the second half's along it.
bool Chain(const IntgUpcEanState& s, bool fromRight, std::array<int32_t, kIntgUpcDigits>& out) {
  const ChainLayout layout = ChainOf(s);
  if (layout.digits == 0) return false;
  const bool addOn = s.kind == Kind::AddOn2 || s.kind == Kind::AddOn5;
  int32_t before = layout.startWidth;
  for (int k = 0; k < layout.digits; ++k) {
    const int i = fromRight ? layout.digits - 1 - k : k;
    // Crossing the centre breaks the chain, because the neighbour is now a guard element of one
    // module and not the previous digit. From the left this happens at the split, from the right
    // one digit before it.
    if (k > 0 && layout.split < layout.digits && i == (fromRight ? layout.split - 1 : layout.split)) before = 1;
    if (k > 0 && addOn) before = 1;  // every add-on character after the first follows a separator
    const uint32_t sig = s.digits[static_cast<size_t>(i)].signature;
    const bool trackerBackward = i < layout.split;
    // When the walk runs with the tracker, the stored entry pair comes first; otherwise the exit
    // pair takes its place and the distances are reversed.
    const bool alongTracker = trackerBackward == fromRight;
    const int32_t entry = alongTracker ? Field(sig, 3) : Field(sig, 4);
    std::array<int32_t, 3> d{Field(sig, 0), Field(sig, 1), Field(sig, 2)};
    if (!alongTracker) std::reverse(d.begin(), d.end());
    std::array<int, 4> w{};
    // Each sum covers two adjacent widths, so one known width unlocks the rest. Distances 4, 4, 3
    // fit both 2, 2, 2, 1 and 1, 3, 1, 2; after a neighbour of 1, an entry of 3 gives the first
    // and an entry of 2 the second.
    w[0] = entry - before;
    w[1] = d[0] - w[0];
    w[2] = d[1] - w[1];
    w[3] = d[2] - w[2];
    for (const int x : w) {
      // A wrong width would carry over into every later one, so the first impossible value ends
      // the whole chain.
      if (x < 1 || x > 4) return false;
    }
    // Must be taken before the widths are reversed: the next digit borders the last width in
    // walking order, while the lookup wants tracker order.
    before = w[3];
    if (!alongTracker) std::reverse(w.begin(), w.end());
    const int value = upc_ean_tables::kValueOfWidths[static_cast<size_t>(upc_ean_tables::WidthsIndex(w))];
    if (value < 0) return false;
    out[static_cast<size_t>(i)] = value;
  }
  return true;
}

}  // namespace

// Counts printed characters, so Ean13 has 12: its leading digit is carried by the parities of the
// first half.
int IntgUpcDigitCount(UpcEanSymbolKind kind) {
  switch (kind) {
    case Kind::UpcA:
    case Kind::Ean13:
    case Kind::FromRightHalf:
      return 12;
    case Kind::UpcE0:
    case Kind::UpcE1:
      return 6;
    case Kind::Ean8:
      return 8;
    case Kind::AddOn2:
      return 2;
    case Kind::AddOn5:
      return 5;
    default:
      return 0;
  }
}

// The two-half kinds skip one column at the centre, so digit 5 is in column 6 and digit 6 in
// column 8.
int IntgUpcColumnOfDigit(UpcEanSymbolKind kind, int digit) {
  switch (kind) {
    case Kind::UpcA:
    case Kind::Ean13:
    case Kind::FromRightHalf:
    case Kind::None:
      return digit < 6 ? digit + 1 : digit + 2;
    case Kind::Ean8:
    case Kind::Ean8Search:
      return digit < 4 ? digit + 1 : digit + 2;
    default:
      return digit + 1;
  }
}

int IntgUpcLastColumn(UpcEanSymbolKind kind) {
  switch (kind) {
    case Kind::UpcE0:
    case Kind::UpcE1:
      return 6;
    case Kind::Ean8:
      return 9;
    case Kind::AddOn2:
      return 2;
    case Kind::AddOn5:
      return 5;
    default:
      return 13;
  }
}

// Fills digits from consecutive columns and stops at the first border or undecoded column, so
// count is the length of an unbroken run. Digits written before a stop remain.
void IntgUpcVoteColumns(IntgUpcEanState& s) {
  const Layout layout = VoteLayout(s.kind);
  const bool strict = IntgEngineSettings()[IntgSetting::StrictUpcEanColumns] > 0;
  s.count = 0;
  struct Tally {
    int value = 0;
    int votes = 0;
    int first = 0;  // row
    std::array<int32_t, kIntgUpcRows> entry{};
    std::array<int32_t, kIntgUpcRows> exit{};
  };
  std::array<Tally, kIntgUpcRows> tallies;
  for (int col = layout.firstColumn; col < kIntgUpcColumns && !BorderColumn(s, col); ++col) {
    int distinct = 0;
    for (int row = 0; row < kIntgUpcRows; ++row) {
      const IntgTrackCell& cell = s.Cell(row, col);
      if (cell.state < kIntgCellDecoded) continue;
      Tally* t = std::find_if(tallies.data(), tallies.data() + distinct,
                              [&](const Tally& x) { return x.value == cell.value; });
      // A row adds at most one new value, so the tallies cannot outgrow the row count. The slot is
      // cleared because the array is reused for each column.
      if (t == tallies.data() + distinct) {
        *t = Tally{};
        t->value = cell.value;
        t->first = row;
        ++distinct;
      }
      const UpcCharMeasure& m = s.Measure(row, col);
      t->entry[static_cast<size_t>(t->votes)] = m.entryPair;
      t->exit[static_cast<size_t>(t->votes)] = m.exitPair;
      t->votes += 1;
    }
    if (distinct == 0) return;
    // In strict mode a single dissenting row ends the vote at this column.
    if (distinct > 1 && strict) return;
    const Tally* winner = tallies.data();
    for (int i = 1; i < distinct; ++i) {
      // The comparison is strict, so with 2 votes each the value met in the lowest row wins.
      if (tallies[static_cast<size_t>(i)].votes > winner->votes) winner = &tallies[static_cast<size_t>(i)];
    }
    const int slot = layout.offset + s.count;
    if (slot >= kIntgUpcDigits) return;
    Tally w = *winner;
    // Distances come from the winner's first row alone, while entry and exit are medians over all
    // its votes, which dampens one bad edge.
    const auto distances = s.Measure(w.first, col).distances;
    const int32_t entry = MedianModules(std::span(w.entry).first(static_cast<size_t>(w.votes)));
    const int32_t exit = MedianModules(std::span(w.exit).first(static_cast<size_t>(w.votes)));
    s.digits[static_cast<size_t>(slot)] = {w.value, Signature({distances[0], distances[1], distances[2], entry, exit}),
                                           w.votes, s.Cell(w.first, col).line};
    s.count += 1;
  }
}

// The result has two meanings. For a partial symbol it is the number of clean columns before the
// first ambiguous one; otherwise it is 0 for acceptable and -1 for too many ambiguous columns.
int IntgUpcLatticeAmbiguity(IntgUpcEanState& s) {
  const int columns = s.partial ? PartialColumns(s) : IntgUpcLastColumn(s.kind);
  const std::array<int32_t, kIntgUpcVotesTable>& limits = s.partial ? s.partialAmbiguity : s.ambiguity;
  int ambiguous = 0;
  int clean = 0;
  for (int col = 1; col <= std::min(columns, kIntgUpcColumns - 2); ++col) {
    if (BorderColumn(s, col)) continue;
    std::array<int, kIntgUpcRows> values{}, votes{};
    int distinct = 0;
    for (int row = 0; row < kIntgUpcRows; ++row) {
      const IntgTrackCell& cell = s.Cell(row, col);
      // Every visited cell counts here, whereas the vote takes decoded cells only.
      if (cell.state == kIntgCellUnvisited) continue;
      const auto* v = std::find(values.data(), values.data() + distinct, cell.value);
      const auto i = static_cast<size_t>(v - values.data());
      if (v == values.data() + distinct) values[static_cast<size_t>(distinct++)] = cell.value;
      votes[i] += 1;
    }
    std::sort(votes.begin(), votes.begin() + distinct, std::greater<>());
    const int top = distinct > 0 ? votes[0] : 0;
    const int runnerUp = distinct > 1 ? votes[1] : 0;
    // The limit depends on the winner's votes: if the entry for 5 votes were 1, a runner-up with 2
    // would make the column ambiguous.
    const bool isAmbiguous = runnerUp > limits[static_cast<size_t>(std::min(top, kIntgUpcVotesTable - 1))];
    if (s.partial) {
      if (isAmbiguous) return clean;
      ++clean;
      continue;
    }
    if (isAmbiguous) ++ambiguous;
  }
  if (s.partial) return clean;
  // One ambiguous column is tolerated, but none in a two-digit add-on.
  const int allowed = s.kind == Kind::AddOn2 ? 0 : 1;
  return ambiguous > allowed ? -1 : 0;
}

// Replaces the values only when the whole chain succeeds; the signatures stay, so another chain
// can still be run.
bool IntgUpcChainDecode(IntgUpcEanState& s, bool fromRight) {
  std::array<int32_t, kIntgUpcDigits> values{};
  if (!Chain(s, fromRight, values)) return false;
  const int n = ChainOf(s).digits;
  for (int i = 0; i < n; ++i) s.digits[static_cast<size_t>(i)].value = values[static_cast<size_t>(i)];
  return true;
}

// One successful direction is enough, but two successful ones that disagree count as failure.
bool IntgUpcChainDecodeBoth(IntgUpcEanState& s) {
  std::array<int32_t, kIntgUpcDigits> left{}, right{};
  const bool fromLeft = Chain(s, false, left);
  const bool fromRight = Chain(s, true, right);
  if (!fromLeft && !fromRight) return false;
  const int n = ChainOf(s).digits;
  if (fromLeft && fromRight && !std::equal(left.begin(), left.begin() + n, right.begin())) return false;
  const auto& values = fromLeft ? left : right;
  for (int i = 0; i < n; ++i) s.digits[static_cast<size_t>(i)].value = values[static_cast<size_t>(i)];
  return true;
}

bool IntgUpcResolveAmbiguous(IntgUpcEanState& s) {
  constexpr int kChainAboveMilli = 1200;  // smaller modules: the matcher's values stand
  constexpr int kFirstAttemptRows = 4;
  // No counted matcher readings gives a mean of 0, so the voted values are then accepted as they
  // are.
  const int mean = s.moduleCount == 0 ? 0 : s.moduleSum / s.moduleCount;
  if (mean < kChainAboveMilli) return true;
  const auto kept = s.digits;
  if (!IntgUpcChainDecodeBoth(s)) {
    // A failed chain rejects the symbol only while the lattice holds 4 cells per column; with any
    // other limit the voted values stand.
    if (s.Cells().maxPerColumn == kFirstAttemptRows) return false;
    s.digits = kept;
    return true;
  }
  const int n = IntgUpcDigitCount(s.kind);
  for (int i = 0; i < n; ++i) {
    const int col = IntgUpcColumnOfDigit(s.kind, i);
    if (s.Cell(0, col).state == kIntgCellBorder) continue;
    const int digit = s.digits[static_cast<size_t>(i)].value;
    if (digit < 1 || digit > 18 || !upc_ean_tables::InAmbiguousClass(digit)) continue;
    for (int row = 0; row < kIntgUpcRows; ++row) {
      IntgTrackCell& cell = s.Cell(row, col);
      // Writes the resolved digit back into the column's decoded cells, so later comparisons of
      // the lattice see the same value as the digit array.
      if (cell.state >= kIntgCellDecoded && cell.value != digit) cell.value = digit;
    }
  }
  return true;
}

}  // namespace kestro
