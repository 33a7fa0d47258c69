// The columns of a DataBar Expanded row as the tracker reads them, the vote that turns a row into a value list, and
// the check of that list: finder sequence, character count and the mod-211 checksum.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/linear/databar/expanded.h"
#include "decoders/integrated/linear/databar/values.h"

namespace kestro {
namespace {

constexpr int kCharacterModules = 17;
constexpr int kFinderModules = 15;
constexpr int kCharacterElements = 8;
constexpr int kModulus = 211;
constexpr int32_t kCharacterLimit = 4096;  // the 12 bits a data character carries
constexpr int kMostCharacters = 22;        // N, the check character included
constexpr int kColumnKinds = 6;

// The kinds of column, by column mod 6: character, character, finder, character, character, finder. The character
// on the right of a finder is read from its far end, towards the finder.
enum class Kind { Character, Finder };
struct KindShape {
  Kind kind;
  bool reverse;
  int defaultFirstEdge;
};
constexpr std::array<KindShape, kColumnKinds> kKinds{{
    {Kind::Character, true, 1},
    {Kind::Character, false, 0},
    {Kind::Finder, false, 0},
    {Kind::Character, true, 0},
    {Kind::Character, false, 1},
    {Kind::Finder, false, 1},
}};

// The sampling of a character and of a finder.
struct Sampling {
  int modules;
  // One more than the elements: 9 for the eight of a character, 6 for the five of a finder.
  int edgesPerChar;
  int sampleCount;
  int profileLength;
  int rangeCount;
};
constexpr Sampling kCharacterSampling{kCharacterModules, kCharacterElements + 1, 165, 155, 42};
constexpr Sampling kFinderSampling{kFinderModules, 6, 155, 145, 37};
constexpr int kSamplesPerModule = 5;
constexpr int kNormalFinderKind = 2;

// The finder keys: pair sums less three modules as three digits; for a mirrored finder from the second pair on.
constexpr std::array<int32_t, 6> kNormalKeys{692, 672, 474, 276, 583, 187};
constexpr std::array<int32_t, 6> kMirroredKeys{296, 276, 474, 672, 385, 781};

// Characters are grouped by how many modules their odd elements take. multiplier is the number of
// even patterns in the group, so a value is offset + multiplier * odd rank + even rank.
struct Group {
  int32_t oddSum, oddMax, evenSum, evenMax, multiplier, offset;
};
constexpr std::array<Group, 5> kGroups{{
    {12, 7, 5, 2, 4, 0},
    {10, 5, 7, 4, 20, 348},
    {8, 4, 9, 5, 52, 1388},
    {6, 3, 11, 6, 104, 2948},
    {4, 1, 13, 8, 204, 3988},
}};
// One past the last group, which holds 204 values from 3988 on.
constexpr int32_t kValueLimit = 4192;

// By number of finders, 2..11: the finder sequence, A1 = 0, A2 = 6, B1 = 1, B2 = 7, ...
constexpr int A1 = 0, A2 = 6, B1 = 1, B2 = 7, C1 = 2, C2 = 8, D1 = 3, D2 = 9, E1 = 4, E2 = 10, F1 = 5, F2 = 11;
// Places past a row's own length are zero, which reads as A1, so an index must stay below the
// number of pairs.
constexpr std::array<std::array<int, 11>, 12> kSequences{{
    {},
    {},
    {A1, A2},
    {A1, B2, B1},
    {A1, C2, B1, D2},
    {A1, E2, B1, D2, C1},
    {A1, E2, B1, D2, D1, F2},
    {A1, E2, B1, D2, E1, F2, F1},
    {A1, A2, B1, B2, C1, C2, D1, D2},
    {A1, A2, B1, B2, C1, C2, D1, E2, E1},
    {A1, A2, B1, B2, C1, C2, D1, E2, F1, F2},
    {A1, A2, B1, B2, C1, D2, D1, E2, E1, F2, F1},
}};

IntgDataBarExpandedState& StateOf(IntgScanTracker& t) { return *static_cast<IntgDataBarExpandedState*>(t.user); }

// The second remainder keeps negative columns in range: -1 gives 5.
int KindOf(int column) { return ((column % kColumnKinds) + kColumnKinds) % kColumnKinds; }
bool IsFinderColumn(int column) { return kKinds[static_cast<size_t>(KindOf(column))].kind == Kind::Finder; }
// Characters end at 4191 and an undecided column is -1, so both fall below this bound.
bool IsFinder(int32_t value) { return value >= kIntgExpandedFinder; }

std::span<const int32_t> PairSums(const IntgScanTracker& t, int count) {
  return std::span<const int32_t>(t.widthsOut).subspan(1, static_cast<size_t>(count));
}

// Rebuilds eight widths from seven sums of neighbouring elements. Sums 5 3 4 5 4 4 4 with a first
// width of 1 give 1 4 -1 5 0 4 0 4; the smallest odd element is -1, so odd elements gain 2 and
// even ones lose 2, which yields 3 2 1 3 2 2 2 2.
int DecodeCharacter(const IntgScanTracker& t) {
  const auto sum = PairSums(t, kCharacterElements - 1);
  std::array<int32_t, kCharacterElements> w{};
  w[0] = 1;
  for (size_t k = 0; k + 1 < kCharacterElements; ++k) w[k + 1] = sum[k] - w[k];
  // The assumed first width cancels out of this total, which equals the first, third, fifth and
  // seventh sums together, so it can be tested before the correction.
  if (std::accumulate(w.begin(), w.end(), 0) != kCharacterModules) return -1;
  // The widths were taken from a first element of 1; the odd elements must hold one of width 1.
  const int32_t m = std::min({1, w[2], w[4], w[6]});
  if (m < 1) {
    for (size_t k = 0; k < kCharacterElements; ++k) w[k] += k % 2 == 0 ? 1 - m : m - 1;
  }
  if (std::ranges::any_of(w, [](int32_t width) { return width < 1; })) return -1;
  std::array<int32_t, 4> odd{}, even{};
  for (size_t k = 0; k < 4; ++k) {
    odd[k] = w[2 * k];
    even[k] = w[2 * k + 1];
  }
  const int32_t oddSum = std::accumulate(odd.begin(), odd.end(), 0);
  const auto group = std::ranges::find(kGroups, oddSum, &Group::oddSum);
  // Only the odd totals 12, 10, 8, 6 and 4 have a group. The even total needs no test of its own,
  // since the two add up to 17.
  if (group == kGroups.end()) return -1;
  if (std::ranges::max(odd) > group->oddMax || std::ranges::max(even) > group->evenMax) return -1;
  return group->offset + group->multiplier * static_cast<int32_t>(IntgWidthsToValue(odd, group->oddMax, false)) +
         static_cast<int32_t>(IntgWidthsToValue(even, group->evenMax, true));
}

// Finder A1 has sums 9 12 5 2: less three, the first three give key 692, the first entry, hence
// 5000. Its mirror has sums 2 5 12 9, key 296 and value 5006.
int DecodeFinder(const IntgScanTracker& t, bool mirrored) {
  const auto sum = PairSums(t, 4);
  const std::span<const int32_t> digits = mirrored ? sum.subspan(1, 3) : sum.first(3);
  // The two narrow elements at one end of the finder add up to 2; they come last as printed and
  // first in a mirror.
  if ((mirrored ? sum[0] : sum[3]) != 2) return -1;
  // Outside 3..12 a sum less three is no single digit and could imitate another key.
  if (std::ranges::any_of(digits, [](int32_t p) { return p < 3 || p > 12; })) return -1;
  const int32_t key = 100 * (digits[0] - 3) + 10 * (digits[1] - 3) + (digits[2] - 3);
  const auto& keys = mirrored ? kMirroredKeys : kNormalKeys;
  const auto found = std::ranges::find(keys, key);
  if (found == keys.end()) return -1;
  return kIntgExpandedFinder + (mirrored ? kIntgExpandedFinderMirrored : 0) + static_cast<int>(found - keys.begin());
}

// Out-of-range arguments count as zero ways; IntgRssWidths relies on this when a trial width
// leaves too few modules.
int32_t Choose(int32_t n, int32_t r) { return r < 0 || n < 0 || r > n ? 0 : IntgBinomial(n, r); }

// The weights of the character beside a finder: p counts the characters in the order A1 right, A2 left, A2 right,
// B1 left, ..., and element k weighs 3^(8p + k) mod 211.
std::array<int32_t, kCharacterElements> WeightsBeside(int32_t finder, int side) {
  const int letter = (finder - kIntgExpandedFinder) % kIntgExpandedFinderMirrored;
  const int orientation = (finder - kIntgExpandedFinder) / kIntgExpandedFinderMirrored;
  // A1 right gives 0, A2 left 1, A2 right 2 and B1 left 3. A1 left would give -1: that is the
  // check character, which has no weight and is not asked for.
  const int p = 4 * letter + 2 * orientation + side - 1;
  std::array<int32_t, kCharacterElements> weights{};
  int32_t w = 1;
  // Reducing at each step keeps the power small; for p = 0 the weights are 1, 3, 9, 27, 81, 32,
  // 96, 77.
  for (int i = 0; i < kCharacterElements * p; ++i) w = w * 3 % kModulus;
  for (int32_t& weight : weights) {
    weight = w;
    w = w * 3 % kModulus;
  }
  return weights;
}

}  // namespace

int IntgDataBarExpandedPartModules(int column) {
  if (column < kIntgExpandedFirstColumn || column > kIntgExpandedLastColumn) return 0;
  return IsFinderColumn(column) ? kFinderModules : kCharacterModules;
}

bool IntgDataBarExpandedWidthRatio(int fromColumn, int column, float& ratio) {
  const bool fromFinder = IsFinderColumn(fromColumn), toFinder = IsFinderColumn(column);
  ratio = 1.0f;
  if (fromFinder == toFinder) return true;
  ratio = toFinder ? static_cast<float>(kFinderModules) / kCharacterModules
                   : static_cast<float>(kCharacterModules) / kFinderModules;
  return false;
}

// Turns t.currentPart into the sampling of its column and remembers the kind, which
// IntgDataBarExpandedDecodePart reads. It must therefore run again whenever currentPart changes,
// or a column is decoded as the wrong kind.
void IntgDataBarExpandedSetPart(IntgScanTracker& t) {
  IntgDataBarExpandedState& s = StateOf(t);
  s.kind = KindOf(t.currentPart);
  const KindShape& shape = kKinds[static_cast<size_t>(s.kind)];
  const Sampling& sampling = shape.kind == Kind::Finder ? kFinderSampling : kCharacterSampling;
  t.modulesPerChar = sampling.modules;
  t.edgesPerChar = sampling.edgesPerChar;
  t.sampleCount = sampling.sampleCount;
  t.profileLength = sampling.profileLength;
  t.rangeCount = sampling.rangeCount;
  // Five steps per module: 1/85 of the line for a character, 1/75 for a finder.
  t.stepFraction = 1.0f / static_cast<float>(kSamplesPerModule * sampling.modules);
  t.moduleFraction = 1.0f / static_cast<float>(sampling.modules);
  t.reverse = shape.reverse;
  t.defaultFirstEdge = shape.defaultFirstEdge;
}

int IntgDataBarExpandedDecodePart(IntgScanTracker& t) {
  const IntgDataBarExpandedState& s = StateOf(t);
  if (IntgTrackerLineOutside(t) || s.kind < 0 || s.kind >= kColumnKinds) return -1;
  if (IntgTrackerModuleSizeAny(t) < 0) return -1;
  if (kKinds[static_cast<size_t>(s.kind)].kind == Kind::Character) return DecodeCharacter(t);
  // The column alone decides the orientation: a finder is matched against one key table, so a
  // mirrored finder in a normal column is refused.
  return DecodeFinder(t, s.kind != kNormalFinderKind);
}

void IntgDataBarExpandedNextPart(IntgScanTracker& t, IntgQueueEntry& from) {
  IntgTrackLattice& lattice = t.lattice;
  t.currentPart = lattice.curCol;
  float ratio = 1.0f;
  // The neighbour's line is scaled only between parts of different width: from finder column 32 to
  // character column 33 the stretch is 17/15, while from character 33 to character 34 none is set.
  lattice.stretchSet = !IntgDataBarExpandedWidthRatio(from.col, t.currentPart, ratio);
  lattice.stretch = ratio;
  lattice.backUpSet = false;
}

int IntgDataBarExpandedCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int, int col) {
  const IntgDataBarExpandedState& s = StateOf(t);
  // The priority is the distance from the start column, so with start 32 both column 29 and column
  // 35 get 3.
  entry.priority = static_cast<int16_t>(std::abs(s.startColumn - col));
  return 0;
}

bool IntgDataBarExpandedVoteColumns(IntgDataBarExpandedState& s) {
  s.run = IntgExpandedRun{};
  // Columns outside the run stay undecided, which later tests use as the end of the row.
  s.values.fill(kIntgExpandedUndecided);
  for (int col = kIntgExpandedFirstColumn; col <= kIntgExpandedLastColumn; ++col) {
    const auto column = IntgDataBarVoteColumn(s.tracker.lattice, col);
    if (!column) {
      // Columns before the first decided one are passed over; after it, the first gap ends the
      // run. With 29..37 decided and 38 not, the run is 29..37, and anything decided beyond 38 is
      // ignored.
      if (s.run.first < 0) continue;
      s.run.last = col - 1;
      break;
    }
    if (s.run.first < 0) s.run.first = col;
    s.values[static_cast<size_t>(col)] = column->value;
    s.lines[static_cast<size_t>(col)] = column->line;
  }
  // A run that reaches column 68 meets no gap, so its end is set here.
  if (s.run.first >= 0 && s.run.last < 0) s.run.last = kIntgExpandedLastColumn;
  return IntgDataBarExpandedRunOk(s, false);
}

// Accepts a run only if the characters at both ends have their finder: it must start with a
// character and then a finder, and end with a finder or with the character right after one. The
// length test comes first and keeps first + 1 and last - 1 inside the run.
bool IntgDataBarExpandedRunOk(const IntgDataBarExpandedState& s, bool stacked) {
  const IntgExpandedRun& run = s.run;
  if (run.first < 0 || run.last - run.first + 1 < (stacked ? 3 : 2)) return false;
  const auto value = [&](int col) { return s.values[static_cast<size_t>(col)]; };
  if (IsFinder(value(run.first)) || !IsFinder(value(run.first + 1))) return false;
  return IsFinder(value(run.last)) || IsFinder(value(run.last - 1));
}

// Fills the run step by step, so a failure still leaves what was established before it; the
// handling of cut symbols uses the check column and the size from such a failed call.
bool IntgDataBarExpandedChecksumOk(IntgDataBarExpandedState& s) {
  IntgExpandedRun& run = s.run;
  // The smallest symbol, N = 4, has 2 finders and so 6 columns.
  if (run.first < 0 || run.last - run.first < 5) return false;
  const auto value = [&](int col) { return s.values[static_cast<size_t>(col)]; };
  int a1 = -1;
  for (int col = run.first; col <= run.last; ++col) {
    if (value(col) != kIntgExpandedFinder) continue;
    if (a1 >= 0) return false;
    a1 = col;
  }
  // This also refuses a run without A1, where a1 is still -1.
  if (a1 <= kIntgExpandedFirstColumn || a1 - 1 < run.first) return false;
  run.a1Column = a1;
  run.checkColumn = a1 - 1;
  const int32_t check = value(run.checkColumn);
  if (check < 0 || IsFinder(check)) return false;
  // The check character holds 211 * (N - 4) plus the checksum. A value of 500 gives N = 6, 3 pairs
  // and 9 columns, and leaves 78 as the expected remainder.
  const int n = check / kModulus + 4;
  if (n > kMostCharacters) return false;
  run.symbolCharacters = n;
  run.pairs = (n + 1) / 2;
  run.columns = n + run.pairs;
  if (run.checkColumn + run.columns - 1 > run.last) return false;  // every column walked lies in the run

  int32_t sum = 0;
  for (int i = 0; i < run.pairs; ++i) {
    const int finderColumn = a1 + 3 * i;
    const int32_t finder = value(finderColumn);
    if (finder != kIntgExpandedFinder + kSequences[static_cast<size_t>(run.pairs)][static_cast<size_t>(i)]) {
      return false;
    }
    const auto add = [&](int col, int side) {
      const int32_t character = value(col);
      if (character < 0 || character >= kCharacterLimit) return false;
      const auto weights = WeightsBeside(finder, side);
      sum += IntgDataBarExpandedWeightedWidths(weights, character);
      // Ends at the last character, which for an odd N lies one column before the closing finder.
      run.lastData = col;
      return true;
    };
    // Left of the first finder stands the check character, which is not part of its own sum.
    if (i > 0 && !add(finderColumn - 1, 0)) return false;
    const bool lastWithoutRight = i == run.pairs - 1 && n % 2 == 1;
    if (!lastWithoutRight && !add(finderColumn + 1, 1)) return false;
  }
  return sum % kModulus == check - kModulus * (n - 4);
}

bool IntgDataBarExpandedFindersFollowSequence(const IntgDataBarExpandedState& s) {
  const IntgExpandedRun& run = s.run;
  if (run.pairs < 2 || run.pairs >= static_cast<int>(kSequences.size()) || run.a1Column < 0) return false;
  const auto& sequence = kSequences[static_cast<size_t>(run.pairs)];
  for (int i = 0, col = run.a1Column; col <= kIntgExpandedLastColumn; ++i, col += 3) {
    const int32_t value = s.values[static_cast<size_t>(col)];
    if (value == kIntgExpandedUndecided) return true;
    // The bound is tested before the sequence is indexed, and a decided column beyond the last
    // pair refuses the row. With 3 pairs and A1 at 32, columns 32, 35 and 38 must hold 5000, 5007
    // and 5001, or be undecided from some point on.
    if (i >= run.pairs || value != kIntgExpandedFinder + sequence[static_cast<size_t>(i)]) return false;
  }
  return true;
}

int IntgDataBarExpandedFindA1(std::span<const int32_t> row) {
  int place = 0;
  for (size_t i = 0; i < row.size() && row[i] != kIntgExpandedUndecided; ++i) {
    if (row[i] != kIntgExpandedFinder) continue;
    if (place != 0) return 0;
    place = static_cast<int>(i) + 1;
  }
  return place;
}

// Walks the patterns in order: for one element after another it tries widths 1, 2, ... and takes
// off the number of patterns each would cover until value turns negative. With sum 5, maxWidth 2
// and noNarrow true, value 0 gives 1 1 1 2, value 1 gives 1 1 2 1 and value 3 gives 2 1 1 1.
std::array<int32_t, 4> IntgRssWidths(int32_t value, int32_t sum, int32_t maxWidth, bool noNarrow) {
  constexpr int kElements = 4;
  std::array<int32_t, kElements> widths{};
  int32_t n = sum;
  uint32_t narrowMask = 0;
  int bar = 0;
  for (; bar < kElements - 1; ++bar) {
    const int after = kElements - bar - 1;
    narrowMask |= 1u << bar;
    int32_t width = 1;
    int32_t sub = 0;
    for (;; ++width, narrowMask &= ~(1u << bar)) {
      // The ways to split the remaining modules among the later elements, at least one module
      // each.
      sub = Choose(n - width - 1, after - 1);
      // With noNarrow false a pattern needs an element of width 1. Once none of those chosen has
      // it, the splits where all later elements are 2 or wider are taken off.
      if (!noNarrow && narrowMask == 0 && n - width - after >= after) sub -= Choose(n - width - after - 1, after - 1);
      if (after > 1) {
        int32_t less = 0;
        // Takes off the splits where a later element exceeds maxWidth: m is the width of that
        // element, and the product below covers each position it can have.
        for (int32_t m = n - width - (after - 1); m > maxWidth; --m) less += Choose(n - width - m - 1, after - 2);
        sub -= less * (kElements - 1 - bar);
      } else if (n - width > maxWidth) {
        --sub;
      }
      value -= sub;
      if (value < 0 || width >= n) break;
    }
    // Undoes the last subtraction, leaving the rank among the patterns that share the widths
    // chosen so far.
    value += sub;
    n -= width;
    widths[static_cast<size_t>(bar)] = width;
  }
  widths[static_cast<size_t>(bar)] = n;
  return widths;
}

int32_t IntgDataBarExpandedWeightedWidths(std::span<const int32_t, 8> weights, int32_t value) {
  if (value < 0 || value >= kValueLimit) return -1;
  const Group* group = &kGroups[0];
  for (const Group& g : kGroups) {
    // The offsets rise, so the last one not above value wins.
    if (g.offset <= value) group = &g;
  }
  // Value 400 lies in the group from 348 with multiplier 20: the remaining 52 give odd rank 2 and
  // even rank 12, the reverse of the formula in DecodeCharacter.
  const int32_t oddValue = (value - group->offset) / group->multiplier;
  const int32_t evenValue = (value - group->offset) % group->multiplier;
  const auto odd = IntgRssWidths(oddValue, group->oddSum, group->oddMax, false);
  const auto even = IntgRssWidths(evenValue, group->evenSum, group->evenMax, true);
  int32_t sum = 0;
  // Odd and even elements alternate in the character, so they take the weights at even and odd
  // indices in turn.
  for (size_t k = 0; k < 4; ++k) sum += odd[k] * weights[2 * k] + even[k] * weights[2 * k + 1];
  return sum;
}

}  // namespace kestro
