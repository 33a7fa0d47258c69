// Decoding a DataBar Limited candidate: the scan wrappers, the three parts of the tracker, the vote and the report.
#include "decoders/integrated/linear/databar/limited.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/outline.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/databar/cut_symbol.h"
#include "decoders/integrated/linear/databar/databar.h"
#include "decoders/integrated/linear/databar/values.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

// This value goes only to the candidate register, where it tells the Limited check character from
// other DataBar finds with the same letter. The reported result carries the modifier '0' instead.
constexpr uint8_t kRegistrationModifier = 2;
// Fifteen edges bound the 14 elements of the check character. Two neighbouring elements share
// three edges, so 13 pair sums come out of them.
constexpr int kCheckEdges = 15;
constexpr int kDataElements = 14;
constexpr int kCheckElements = 14;
constexpr int kCheckPairs = kCheckElements - 1;
constexpr int kDataModules = 26;
constexpr int kCheckModules = 18;
constexpr int kModulus = 89;
// Value 79 has index 220 = 21 * 10 + 10 and value 80 has index 316 = 21 * 15 + 1. The odd width
// sets 0..14 begin with one module and 15..19 with two, and the highest index, 337, uses odd set
// 16, so a three-module lead does not occur.
constexpr int kWideLeadFrom = 80;  // check values from here on begin with a two-module element

// The check character's index, 21 v_odd + v_even, of each check value.
constexpr std::array<int16_t, kModulus> kCheckIndices{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,
    23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  45,  52,
    57,  63,  64,  65,  66,  73,  74,  75,  76,  77,  78,  79,  82,  126, 127, 128, 129, 130, 132, 141, 142, 143, 144,
    145, 146, 210, 211, 212, 213, 214, 215, 216, 217, 220, 316, 317, 318, 319, 320, 322, 323, 326, 337};
// Six elements take at least 6 modules, which leaves 2 to give out: 6 ways to give both to one
// element and 15 ways to give one each to two elements, 21 in all.
constexpr int kCheckValuesPerSubset = 21;  // width sets of 8 modules in six elements of 1..3

// The first and third numbers of a row add up to the 26 modules of a data character, as in 17 + 9
// or 13 + 13. The last number rises from row to row, so the rows cover value ranges that follow
// one another and their order must be kept.
constexpr IntgDataBarGroup kGroups[] = {
    {17, 6, 9, 3, 28, 0},          {13, 5, 13, 4, 728, 183064},   {9, 3, 17, 6, 6454, 820064},
    {15, 5, 11, 4, 203, 1000776},  {11, 4, 15, 5, 2408, 1491021}, {19, 8, 7, 1, 1, 1979845},
    {7, 1, 19, 8, 16632, 1996939},
};
constexpr IntgDataBarCharacterSet kDataSet{kGroups, true, false};  // selected by the odd elements

using DataWeights = std::array<int32_t, kDataElements>;
// The weights are successive powers of 3 modulo 89: 81 * 3 = 243 leaves 65, and 65 * 3 = 195
// leaves 17. Element order matters, because a width multiplied by its neighbour's weight changes
// the checksum.
constexpr DataWeights kLeftWeights{1, 3, 9, 27, 81, 65, 17, 51, 64, 14, 42, 37, 22, 66};
// The powers of 3 go on from the left character's last weight: 66 * 3 = 198 leaves 20 modulo 89.
// The 28 weights of the two characters are therefore distinct, and swapping the characters changes
// the checksum.
constexpr DataWeights kRightWeights{20, 60, 2, 6, 18, 54, 73, 41, 34, 13, 39, 28, 84, 74};

constexpr int kSamplesPerModule = 5;
// The first walk is kept short because a good print is settled by a few rows. Only when that vote
// fails is the lattice walked again with the larger limit.
constexpr int kFirstPassRows = 4;
constexpr int kSecondPassRows = 20;
constexpr float kFoundRegionMargin = 0.64f;
constexpr int kLatticeCornersBits = 0xA;  // bits 1 and 3 of settings word LatticeCorners

// The sampling of the check character; the reset callback sets each part's own.
constexpr IntgLineShape kTrackerShape{1.0f / 90, 40, 170, 5, 160, 35, 45, 15, kCheckModules, 0.5f};

// The state outlives the decode: a reported result points into the text kept here. What a new
// candidate must not inherit, such as checkLead and secondPass, is set again by the decode entry.
IntgDataBarLimitedState& Work() {
  static IntgDataBarLimitedState work;  // kept once in static storage rather than on the scan thread's stack
  return work;
}

// ConfigureTracker stores the state's address in t.user, so the callbacks may be used only after
// it has run.
IntgDataBarLimitedState& StateOf(IntgScanTracker& t) { return *static_cast<IntgDataBarLimitedState*>(t.user); }

// The six widths of 1..3 modules summing to 8 in the order of their value.
struct CheckSubsets {
  std::array<std::array<int32_t, 6>, kCheckValuesPerSubset> widths{};
};

// The table is built once, on first use. An entry's place comes from its computed value and not
// from the order of the search, so that an index from kCheckIndices leads straight to its widths.
const CheckSubsets& Subsets() {
  static const CheckSubsets subsets = [] {
    CheckSubsets s;
    std::array<int32_t, 6> w{};
    // The code's six base-3 digits, each plus one, are the widths, so 729 codes cover every choice
    // of 1..3. Code 4 has the digits 1, 1, 0, 0, 0, 0 and gives 2, 2, 1, 1, 1, 1, which sums to 8
    // and is kept; code 0 sums to 6 and is dropped.
    for (int code = 0; code < 729; ++code) {
      int rest = code;
      for (int32_t& width : w) {
        width = 1 + rest % 3;
        rest /= 3;
      }
      if (std::accumulate(w.begin(), w.end(), 0) != 8) continue;
      const uint32_t value = IntgWidthsToValue(w, 3, true);
      if (value < s.widths.size()) s.widths[value] = w;
    }
    return s;
  }();
  return subsets;
}

// Each check character's pair sums P[k] = e[k] + e[k + 1], and the mask of the pairs that rule it out: bits 25..13
// where a pair is two modules, bits 12..0 where a pair is narrower than its widest.
struct CheckPattern {
  std::array<int32_t, kCheckPairs> pairs{};
  uint32_t mask = 0;
};
// The index of a check value is split into its odd and even width sets, which are interleaved into
// 14 elements. Value 44, for example, has index 45 = 21 * 2 + 3 and takes odd set 2 and even set
// 3.
const std::array<CheckPattern, kModulus>& CheckPatterns() {
  static const std::array<CheckPattern, kModulus> patterns = [] {
    std::array<CheckPattern, kModulus> all{};
    for (int v = 0; v < kModulus; ++v) {
      const int index = kCheckIndices[static_cast<size_t>(v)];
      const auto& odd = Subsets().widths[static_cast<size_t>(index / kCheckValuesPerSubset)];
      const auto& even = Subsets().widths[static_cast<size_t>(index % kCheckValuesPerSubset)];
      std::array<int32_t, kCheckElements> e{};
      for (size_t k = 0; k < 6; ++k) {
        e[2 * k] = odd[k];
        e[2 * k + 1] = even[k];
      }
      // Two closing elements of one module bring the 8 odd and 8 even modules to 18. DecodeCheck
      // relies on them as its known starting point.
      e[12] = e[13] = 1;
      CheckPattern& pattern = all[static_cast<size_t>(v)];
      for (size_t k = 0; k < kCheckPairs; ++k) pattern.pairs[k] = e[k] + e[k + 1];
      const int32_t widest = std::ranges::max(pattern.pairs);
      for (size_t k = 0; k < kCheckPairs; ++k) {
        if (pattern.pairs[k] == 2) pattern.mask |= 1u << (25 - k);
        // When several pairs tie for the widest, the bit stays clear for each of them. Whichever
        // of the tied pairs measures widest on the image, the pattern is not ruled out.
        if (pattern.pairs[k] < widest) pattern.mask |= 1u << (12 - k);
      }
    }
    return all;
  }();
  return patterns;
}

// Sets of check values, value v at bit v, so that one pass over the pairs tests all 89 patterns.
class CheckSet {
 public:
  // Value 70 goes to bit 6 of the second word. The caller keeps v within 0..88, since the word
  // index is not checked.
  void Insert(int v) { words_[static_cast<size_t>(v / 64)] |= uint64_t{1} << (v % 64); }
  void Add(const CheckSet& other) {
    Combine(other, [](uint64_t a, uint64_t b) { return a | b; });
  }
  void Keep(const CheckSet& other) {
    Combine(other, [](uint64_t a, uint64_t b) { return a & b; });
  }
  void Remove(const CheckSet& other) {
    Combine(other, [](uint64_t a, uint64_t b) { return a & ~b; });
  }
  bool Empty() const {
    return std::ranges::all_of(words_, [](uint64_t w) { return w == 0; });
  }
  // The lowest value in the set, or -1.
  int First() const {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (words_[i] != 0) return static_cast<int>(64 * i) + std::countr_zero(words_[i]);
    }
    return -1;
  }

 private:
  template <typename Op>
  void Combine(const CheckSet& other, Op op) {
    for (size_t i = 0; i < words_.size(); ++i) words_[i] = op(words_[i], other.words_[i]);
  }
  // The size rounds up: (89 + 63) / 64 = 2 words. The bits above value 88 stay zero, because sets
  // start empty, only Insert brings in new bits, and Remove can only clear them.
  std::array<uint64_t, (kModulus + 63) / 64> words_{};
};

constexpr int32_t kPairLimit = 8;  // a pair of two elements of 1..3 modules is narrower
constexpr int kSignatureBits = 26;

struct CheckTables {
  CheckSet all;
  std::array<std::array<CheckSet, kPairLimit>, kCheckPairs> withPair{};  // the values whose pair k is m modules
  std::array<CheckSet, kSignatureBits> ruledOutBy{};                     // the values whose mask has the bit
};

// The patterns are turned round here: instead of a list of pairs for each value, there is a set of
// values for each pair width and each mask bit. The matcher can then drop or keep many values with
// two word operations.
const CheckTables& TheCheckTables() {
  static const CheckTables tables = [] {
    CheckTables t;
    for (int v = 0; v < kModulus; ++v) {
      const CheckPattern& pattern = CheckPatterns()[static_cast<size_t>(v)];
      t.all.Insert(v);
      for (size_t k = 0; k < kCheckPairs; ++k) t.withPair[k][static_cast<size_t>(pattern.pairs[k])].Insert(v);
      for (int bit = 0; bit < kSignatureBits; ++bit) {
        if (((pattern.mask >> bit) & 1) != 0) t.ruledOutBy[static_cast<size_t>(bit)].Insert(v);
      }
    }
    return t;
  }();
  return tables;
}

// Entry 0 of widthsOut is skipped; the pair sums, in whole modules, start at entry 1.
std::span<const int32_t> PairSums(const IntgScanTracker& t, int count) {
  return std::span<const int32_t>(t.widthsOut).subspan(1, static_cast<size_t>(count));
}

// Works back from the two one-module elements at the end, since pair sums alone do not fix single
// widths. Returns the value 0..88 and, on success only, updates checkLead, which the left part's
// length depends on.
int DecodeCheck(IntgScanTracker& t, IntgDataBarLimitedState& s) {
  const auto sum = PairSums(t, kCheckPairs);
  if (sum[12] != 2) return -1;
  std::array<int32_t, 12> e{};
  e[11] = sum[11] - 1;
  // Each element is its pair sum less the element after it. With e[11] = 2 and sum[10] = 3, e[10]
  // is 1. A wrong sum carries on through the elements before it with alternating sign, which the
  // range test and the module totals below often catch.
  for (int k = 10; k >= 0; --k) e[static_cast<size_t>(k)] = sum[static_cast<size_t>(k)] - e[static_cast<size_t>(k + 1)];
  if (std::ranges::any_of(e, [](int32_t w) { return w < 1 || w > 3; })) return -1;
  std::array<int32_t, 6> odd{}, even{};
  for (size_t k = 0; k < 6; ++k) {
    odd[k] = e[2 * k];
    even[k] = e[2 * k + 1];
  }
  if (std::accumulate(odd.begin(), odd.end(), 0) != 8 || std::accumulate(even.begin(), even.end(), 0) != 8) return -1;
  const auto index =
      static_cast<int16_t>(kCheckValuesPerSubset * IntgWidthsToValue(odd, 3, true) + IntgWidthsToValue(even, 3, true));
  // There are 21 * 21 = 441 combinations of width sets but only 89 are check characters, so a
  // reading with sound widths can still fail here.
  const auto found = std::ranges::find(kCheckIndices, index);
  if (found == kCheckIndices.end()) return -1;
  const auto value = static_cast<int>(found - kCheckIndices.begin());
  s.checkLead = value < kWideLeadFrom ? 1 : 2;
  return value;
}

// Takes 14 pair sums over 15 elements: the character's own 14 and one shared with the check
// character. The shared width is known, so the others follow from it one by one. The left part
// needs a checkLead from a check character read before it.
int DecodeData(IntgScanTracker& t, IntgDataBarLimitedState& s) {
  const auto sum = PairSums(t, kDataElements);
  const bool left = t.currentPart == kIntgLimitedLeft;
  std::array<int32_t, kDataElements> w{};
  // The sides are unrolled from opposite ends, because the known element lies at the end that
  // touches the check character. On the left, a lead of 2 and a last sum of 5 give w[13] = 3.
  if (left) {
    // The check character's first element ends the part.
    w[13] = sum[13] - s.checkLead;
    for (int k = 12; k >= 0; --k)
      w[static_cast<size_t>(k)] = sum[static_cast<size_t>(k)] - w[static_cast<size_t>(k + 1)];
  } else {
    // Its last element, one module, begins it.
    w[0] = sum[0] - 1;
    for (size_t k = 1; k < kDataElements; ++k) w[k] = sum[k] - w[k - 1];
  }
  if (std::ranges::any_of(w, [](int32_t width) { return width < 1; })) return -1;
  // With the shared element taken off, exactly 26 modules must remain. An error in the shared
  // width or in a pair sum tends to show up here.
  if (std::accumulate(w.begin(), w.end(), 0) != kDataModules) return -1;
  std::array<int32_t, 7> odd{}, even{};
  for (size_t k = 0; k < 7; ++k) {
    odd[k] = w[2 * k];
    even[k] = w[2 * k + 1];
  }
  // Even elements that are all wider than one module do not form a character of this set, so the
  // reading is refused before its value is computed.
  if (std::ranges::min(even) != 1) return -1;
  const DataWeights& weights = left ? kLeftWeights : kRightWeights;
  // The sum is left unreduced; the remainder by 89 is taken once both characters are known. It is
  // passed on through the state, because the return value is already used for the character, and
  // the cell callback picks it up from there.
  s.checksum = std::inner_product(w.begin(), w.end(), weights.begin(), 0);
  return IntgDataBarGroupValue(kDataSet, odd, even).value_or(-1);
}

// The length in modules of a part's scanned span, shared element included: 27 or 28 on the left,
// 18 for the check character and 27 on the right.
int32_t PartModules(const IntgDataBarLimitedState& s, int part) {
  switch (part) {
    case kIntgLimitedLeft:
      return kDataModules + s.checkLead;
    case kIntgLimitedCheck:
      return kCheckModules;
    default:
      return kDataModules + 1;
  }
}

void ConfigureTracker(IntgDataBarLimitedState& s, IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kTrackerShape);
  s.buffers.Attach(t);
  t.user = &s;
  t.decode = IntgDataBarLimitedDecodePart;
  t.reset = IntgDataBarLimitedSetPart;
  // The walk starts at the check character because it is the part that the scan recognised, and
  // because reading it yields the checkLead that the left part needs.
  t.currentPart = kIntgLimitedCheck;
  t.line = ctx.refined.cross;
  IntgAttachLattice(t, {kIntgLimitedRows, kIntgLimitedColumns, s.cells, s.queue, s.columnCounts},
                    IntgDataBarLimitedCellDone, nullptr);
  t.lattice.keepEdgePoints = false;  // parts share an element: the next part starts inside this one
  t.lattice.preDecode = IntgDataBarLimitedNextPart;
  t.lattice.maxPerColumn = kFirstPassRows;
}

// One full attempt: reset the lattice, plant the check character's cell as the seed, walk, then
// vote. The seed must come after the reset and before the walk. The row limit is set first so that
// it governs the whole walk.
bool WalkAndAssemble(IntgDataBarLimitedState& s, int rows, IntgLatticeSeed seed) {
  IntgScanTracker& t = s.tracker;
  t.lattice.maxPerColumn = rows;
  IntgTrackerResetLattice(t);
  if (seed == IntgLatticeSeed::Record) {
    IntgTrackerRecordCell(t, 0, kIntgLimitedCheck, -1, -1);
  } else {
    IntgTrackerReloadCell(t, 0, kIntgLimitedCheck);
  }
  IntgTrackerDecodeLattice(t);
  return IntgDataBarLimitedAssemble(s);
}

void PrepareComposite(IntgDataBarLimitedState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgOutlineState outline{.phase = IntgOutlinePhase::TraceFromLattice,
                           .letter = kIntgDataBarLetter,
                           .ctx = &ctx,
                           .layout = ctx.params->layout != 0,
                           .lattice = s.cells,
                           .rowStride = kIntgLimitedColumns,
                           .rowCount = kIntgLimitedRows,
                           .sideFlag = true,
                           .secondOffset = 1.5f,
                           .firstColumn = kIntgLimitedLeft,
                           .lastColumn = kIntgLimitedRight,
                           .firstColumnValue = s.voted[kIntgLimitedLeft],
                           .lastColumnValue = s.voted[kIntgLimitedRight],
                           .endFlag = true,
                           // The bar ends are traced along the left part's cell, two samples a module.
                           .moduleCount = PartModules(s, kIntgLimitedLeft)};
  // If the symbol's own sides cannot be fitted, the composite flags keep the kIntgNoComposite set
  // before the decode, and the item number is still reported without a linked component.
  if (!IntgFitQuadSides(outline)) return;
  constexpr std::array<float, 3> kOffsets{-1.0f, 0.0f, 0.0f};
  // Each part gets its own search and its own record, part 1 in record 0 up to part 3 in record 2.
  // The outcome of a single search is not tested, so level and flags are set even when one of them
  // finds nothing.
  for (int part = kIntgLimitedLeft; part <= kIntgLimitedRight; ++part) {
    outline.column = part;
    outline.expectedValue = s.voted[static_cast<size_t>(part)];
    outline.moduleCount = PartModules(s, part);
    outline.firstOffset = kOffsets[static_cast<size_t>(part - 1)];
    outline.output = &ctx.composite.records[static_cast<size_t>(part - 1)];
    IntgFitQuadSides(outline);
  }
  ctx.composite.level = 3;
  ctx.composite.flags = 3;
}

// The ends of the symbol's outline from the lattice rows, where the settings ask for exact corners.
void CornersFromRows(IntgDataBarLimitedState& s) {
  IntgScanTracker& t = s.tracker;
  int slot = 0;
  for (const int part : {kIntgLimitedLeft, kIntgLimitedRight}) {
    // The column's result cell is given the voted value before the rows are traced, as the trace
    // is asked to use only cells of the same value.
    IntgTrackCell& result = t.lattice.Result(part);
    result.value = s.voted[static_cast<size_t>(part)];
    result.state = kIntgCellColumnResult;
    const int32_t modules = PartModules(s, part);
    const bool right = part == kIntgLimitedRight;
    IntgEdgeTraceSpec trace{.slot = slot,
                            .moduleCount = modules,
                            .useEnd = right,
                            .extendEnd = right,
                            .extendBy = right ? 2 : -1,
                            .traceSteps = 2 * modules,
                            .sameValueOnly = true};
    IntgLatticeRows(t, part, trace);
    slot += 2;
  }
}

}  // namespace

// Widths are compared without division: 72 * pair against total puts a module at 4 units. With a
// total of 90 samples, a pair of 15 gives 1080 = 12 * 90, which is 3 modules. A cheap signature
// removes most misfits first, then each pair is tested.
int IntgDataBarLimitedMatchCheck(std::span<const int32_t, 15> edges) {
  constexpr int kScale = 72;  // 4 units a module over the 18 modules
  static const CheckTables& tables = TheCheckTables();
  const int32_t total = edges[14] - edges[0];
  std::array<int32_t, kCheckPairs> pair{};
  for (size_t k = 0; k < kCheckPairs; ++k) pair[k] = kScale * (edges[k + 2] - edges[k]);
  // Pairs that are not two modules wide, and the widest pair, rule out the patterns that say otherwise.
  uint32_t signature = 0;
  for (size_t k = 0; k < kCheckPairs; ++k) {
    // The bounds 5 and 11 are 2 modules, or 8 units, less and plus three quarters of a module. A
    // pair outside them sets its bit, and the patterns with a two-module pair in that place drop
    // out.
    if (pair[k] < 5 * total || pair[k] > 11 * total) signature |= 1u << (25 - k);
  }
  const auto widest = static_cast<size_t>(std::ranges::max_element(pair) - pair.begin());
  signature |= 1u << (12 - widest);
  CheckSet candidates = tables.all;
  for (uint32_t bits = signature; bits != 0; bits &= bits - 1)
    candidates.Remove(tables.ruledOutBy[static_cast<size_t>(std::countr_zero(bits))]);
  // Each pair lies within 3/4 module of its width in the pattern.
  for (size_t k = 0; k < kCheckPairs && !candidates.Empty(); ++k) {
    CheckSet fitting;
    // The tolerance is over half a module, so one pair may fit two widths: 2.5 modules, or 10
    // units, lies in 5..11 for two modules and in 9..15 for three. The fitting sets are therefore
    // joined before they narrow the candidates.
    for (int32_t modules = 0; modules < kPairLimit; ++modules) {
      const int32_t expected = 4 * total * modules;
      if (pair[k] >= expected - 3 * total && pair[k] <= expected + 3 * total)
        fitting.Add(tables.withPair[k][static_cast<size_t>(modules)]);
    }
    candidates.Keep(fitting);
  }
  // Several patterns may survive, and the lowest value is then returned. The scan only asks
  // whether there is one; the value that counts is read again by the tracker.
  return candidates.First();
}

// Parts differ in length, so the sampling is set anew for each. The left part's step also depends
// on the latest checkLead: 1 / 135 of the span for 27 modules and 1 / 140 for 28.
void IntgDataBarLimitedSetPart(IntgScanTracker& t) {
  struct PartShape {
    int sampleCount;
    int profileLength;
    int rangeCount;
    int edgesPerChar;
    int defaultFirstEdge;
  };
  // Indexed by part less one: the left character, the check character, the right character.
  constexpr std::array<PartShape, 3> kParts{{
      {215, 205, 67, kDataElements + 2, 0},
      {170, 160, 45, kCheckEdges, 0},
      {215, 205, 67, kDataElements + 2, 1},
  }};
  const IntgDataBarLimitedState& s = StateOf(t);
  // The lattice has five columns and the parts are 1..3, so a border column 0 or 4 would otherwise
  // index outside the table.
  const int part = std::clamp(t.currentPart, static_cast<int>(kIntgLimitedLeft), static_cast<int>(kIntgLimitedRight));
  const PartShape& shape = kParts[static_cast<size_t>(part - 1)];
  const int32_t modules = PartModules(s, part);
  t.modulesPerChar = modules;
  t.stepFraction = 1.0f / static_cast<float>(kSamplesPerModule * modules);
  t.moduleFraction = 1.0f / static_cast<float>(modules);
  t.sampleCount = shape.sampleCount;
  t.profileLength = shape.profileLength;
  t.rangeCount = shape.rangeCount;
  t.edgesPerChar = shape.edgesPerChar;
  t.defaultFirstEdge = shape.defaultFirstEdge;
}

int IntgDataBarLimitedDecodePart(IntgScanTracker& t) {
  IntgDataBarLimitedState& s = StateOf(t);
  if (IntgTrackerLineOutside(t) || IntgTrackerModuleSizeAny(t) < 0) return -1;
  switch (t.currentPart) {
    case kIntgLimitedCheck:
      return DecodeCheck(t, s);
    case kIntgLimitedLeft:
    case kIntgLimitedRight:
      return DecodeData(t, s);
    default:
      return -1;
  }
}

// Turns the last cell's line into the next one's. Going from the check character to the left part
// with a lead of 1, the length is stretched by 27 / 18 = 1.5 and the start moves back by 1 / 18 of
// the old cell, so that the shared element is scanned again.
void IntgDataBarLimitedNextPart(IntgScanTracker& t, IntgQueueEntry& from) {
  IntgDataBarLimitedState& s = StateOf(t);
  IntgTrackLattice& lattice = t.lattice;
  t.currentPart = lattice.curCol;
  const int32_t fromModules = PartModules(s, from.col);
  lattice.stretchSet = true;
  lattice.stretch = static_cast<float>(PartModules(s, t.currentPart)) / static_cast<float>(fromModules);
  // A step to another row of the same column shares no element with the cell it comes from, so no
  // back-up is asked for.
  if (from.col == t.currentPart) return;
  // The check character's first element belongs to the left part, its last to the right part.
  const bool leftSide = from.col == kIntgLimitedLeft || t.currentPart == kIntgLimitedLeft;
  lattice.backUpSet = true;
  lattice.backUp = static_cast<float>(leftSide ? s.checkLead : 1) / static_cast<float>(fromModules);
}

int IntgDataBarLimitedCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgDataBarLimitedState& s = StateOf(t);
  entry.priority = static_cast<int16_t>(std::abs(kIntgLimitedCheck - col));
  // The cell's edgeCount is used here to carry the checksum to the vote. For a check cell it holds
  // whatever the last data character left, which does no harm, since only the left and right
  // columns enter the checksum.
  t.lattice.At(row, col).edgeCount = s.checksum;
  return 0;
}

// Stops at the first column without a winner. The voted arrays are then partly old, so they may be
// used only after a true return.
bool IntgDataBarLimitedVoteColumns(IntgDataBarLimitedState& s) {
  for (int part = kIntgLimitedLeft; part <= kIntgLimitedRight; ++part) {
    const auto column = IntgDataBarVoteColumn(s.tracker.lattice, part);
    if (!column) return false;
    s.voted[static_cast<size_t>(part)] = column->value;
    s.votedChecksum[static_cast<size_t>(part)] = column->contribution;
    s.votedLine[static_cast<size_t>(part)] = column->line;
  }
  return true;
}

bool IntgDataBarLimitedAssemble(IntgDataBarLimitedState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgScanTracker& t = s.tracker;
  if (!IntgDataBarLimitedVoteColumns(s)) return false;
  // The weighted widths of both characters, modulo 89, must equal the check value. Contributions
  // of 100 and 120 sum to 220, which leaves 42, so the check column must have voted 42.
  if ((s.votedChecksum[kIntgLimitedLeft] + s.votedChecksum[kIntgLimitedRight]) % kModulus !=
      s.voted[kIntgLimitedCheck]) {
    return false;
  }
  for (const auto& [part, corners] : {std::pair{kIntgLimitedLeft, 0}, std::pair{kIntgLimitedRight, 2}}) {
    const int row = IntgLatticeColumnLine(t, part, s.voted[static_cast<size_t>(part)]);
    IntgScanSegment search;
    if (row >= 0) IntgMapModuleToImage(ctx, t.lattice.At(row, part).line, search, corners);
  }

  const auto item = IntgDataBarLimitedItem(s.voted[kIntgLimitedLeft], s.voted[kIntgLimitedRight]);
  if (!item) return false;
  const bool linked = item->linked;
  // This comes before the quad is grown further down, so that the composite search starts from the
  // symbol's own outline and not from the widened region.
  if (linked && (static_cast<uint32_t>(ctx.params->compositeOptions) & 1) == 0) PrepareComposite(s);
  IntgDataBarGtinText(item->number, std::span(s.text).first<kIntgDataBarGtinTextLength + 1>());
  IntgResult& result = s.result;
  result = IntgResult{};
  result.letter = kIntgDataBarLetter;
  result.modifier = '0';
  result.data = s.text.data();
  result.length = kIntgDataBarGtinTextLength;

  // The found region is recorded from the grown quad. Corners from the lattice rows may replace
  // that quad only afterwards, and the result's corners and centre are taken last so that they
  // agree with whichever quad was chosen.
  IntgGrowQuad(ctx, kFoundRegionMargin);
  IntgAddFoundRegion(ctx, 0);
  if ((IntgEngineSettings()[IntgSetting::LatticeCorners] & kLatticeCornersBits) != 0) CornersFromRows(s);
  IntgSymbolCornersToResult(ctx, result, 0);
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y;
  const int32_t confidence = IntgLatticeConfidence(kIntgLimitedLeft, kIntgLimitedRight, s.cells, s.voted,
                                                   t.lattice.rows, t.lattice.columns, t.lattice.rowSpan, s.secondPass);
  result.details = IntgDataBarDetails(linked, IntgDataBarVariant::Limited, confidence);
  IntgReportResult(ctx, result);
  return true;
}

void IntgDecodeDataBarLimited(IntgDecodeContext& ctx) {
  if (IntgIsRegionDecoded(ctx, kIntgDataBarRegionWindow)) return;
  // The corners are refined before the tracker is configured, because the refined cross line
  // becomes its first scan line.
  IntgRefineCorners(ctx, false, 0.0f);
  IntgDataBarLimitedState& s = Work();
  s.ctx = &ctx;
  // A lead of 1 is assumed until a check character has been read; a value from an earlier
  // candidate would give the left part a wrong length.
  s.checkLead = 1;
  s.secondPass = false;
  ConfigureTracker(s, ctx);
  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) < 0) return;
  if (WalkAndAssemble(s, kFirstPassRows, IntgLatticeSeed::Record)) return;
  s.secondPass = true;
  if (WalkAndAssemble(s, kSecondPassRows, IntgLatticeSeed::Reload)) return;
  // Reached only when both walks failed. The reach factors are length ratios of neighbouring
  // parts: 27 / 18 = 1.5 from the check character outwards and 18 / 27 = 0.666667 from an outer
  // part back to it.
  const IntgDataBarCutTest cut{
      .firstColumn = kIntgLimitedLeft,
      .lastColumn = kIntgLimitedRight,
      .outerFirst = kIntgLimitedLeft,
      .outerLast = kIntgLimitedRight,
      .margin = kFoundRegionMargin,
      .reach = [](const void*, int col, int) { return col == kIntgLimitedCheck ? 1.5f : 0.666667f; }};
  IntgDataBarMarkCutSymbol(ctx, t, cut, &s);
}

namespace {

// The check character's 15 edges in reading order, from a window that ends one edge past them.
void TestCheck(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const int32_t total = e.Width(-kCheckEdges, -1);
  const int32_t head = e.Width(-kCheckEdges, -3);  // the first twelve elements: 16 of the 18 modules
  // The first twelve elements should be 64 of 72 units, and 61..67 is three quarters of a module
  // either way. For a total of 90 samples the head may measure 77..83. This cheap test comes
  // before the pattern match because it runs on each window.
  if (total <= 22 || 61 * total > 72 * head || 72 * head > 67 * total) return;
  std::array<int32_t, kCheckEdges> edges{};
  for (int i = 0; i < kCheckEdges; ++i) edges[static_cast<size_t>(i)] = e.At(-kCheckEdges + i);
  if (IntgDataBarLimitedMatchCheck(edges) < 0) return;
  if (!IntgRegisterLinearCandidate(ctx, e.Position(-kCheckEdges), e.Position(-1), kIntgDataBarLetter,
                                   kRegistrationModifier)) {
    return;
  }
  if (IntgEngineSettings().On(IntgSetting::RegisterOnly)) return;
  // Cleared for each candidate, so that the composite call below cannot act on records of an
  // earlier symbol. That call is made whether or not the decode reported anything, and the flags
  // tell it which.
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeDataBarLimited(ctx);
  if (IntgEntries().decodeLinkedComposite != nullptr) IntgEntries().decodeLinkedComposite(ctx);
}

}  // namespace

void IntgScanDataBarLimitedForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  // The window ends one edge before the pointer.
  IntgWalkEdges(edgesEnd, pairs, kCheckEdges + 1,
                [&](const int16_t* p) { TestCheck(IntgEdgeWindow::Forward(p - 1), ctx); });
}

// The mirrored window presents the edges in reverse, so one test serves a symbol scanned from
// either end.
void IntgScanDataBarLimitedBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kCheckEdges,
                [&](const int16_t* p) { TestCheck(IntgEdgeWindow::Mirrored(p, kCheckEdges), ctx); });
}

}  // namespace kestro
