// The six parts of a DataBar Omnidirectional row as the tracker reads them, and the mod-79 checksum.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

#include "decoders/integrated/linear/databar/omni.h"
#include "decoders/integrated/linear/databar/values.h"

namespace kestro {
namespace {

constexpr int kCharacterElements = 8;
constexpr int kFinderModules = 15;
constexpr int kInnerModules = 16;  // the character and the finder's last element
constexpr int kOuterModules = 16;  // the character alone; the finder's first element adds 1 to 3

// Reading constants for one part, which IntgDataBarOmniSetPart copies into the tracker. A run of n
// elements has n + 1 edges: 6 for the five elements of a finder, 10 for the eight of a character
// plus the finder element it shares.
struct PartShape {
  int edgesPerChar;
  int sampleCount;
  int profileLength;
  bool reverse;
  int defaultFirstEdge;
};

// Indexed by part; 0 is unused.
constexpr std::array<PartShape, 7> kParts{{
    {},
    {10, 175, 165, false, 0},
    {6, 155, 145, false, 0},
    {10, 160, 150, true, 0},
    {10, 160, 150, false, 1},
    {6, 155, 145, true, 1},
    {10, 175, 165, true, 1},
}};

constexpr int kSamplesPerModule = 5;

// By finder value: the key of its pair sums less three modules each, and its first element.
constexpr std::array<int32_t, 9> kFinderKeys{870, 573, 375, 177, 682, 484, 286, 395, 197};
// Must stay in step with kFinderKeys, since both are indexed by finder value. Key 682 stands for
// the sums 9, 11 and 5 at index 4; with a lead of 2 the elements are 2, 7, 4, 1, 1, which total 15
// modules.
constexpr std::array<int32_t, 9> kFinderLeads{3, 3, 3, 3, 2, 2, 2, 1, 1};

// In each row the first and third numbers are the module totals of the odd and even elements and
// add up to 16; the last is the group's first value. Odd elements totalling 10 and even ones
// totalling 6 pick the second row, whose values start at 161.
constexpr IntgDataBarGroup kOuterGroups[] = {
    {12, 8, 4, 1, 1, 0},     {10, 6, 6, 3, 10, 161},   {8, 4, 8, 5, 34, 961},
    {6, 3, 10, 6, 70, 2015}, {4, 1, 12, 8, 126, 2715},
};
// Here the even elements come first, and the two totals add up to 15.
constexpr IntgDataBarGroup kInnerGroups[] = {
    {10, 7, 5, 2, 4, 0},
    {8, 5, 7, 4, 20, 336},
    {6, 3, 9, 6, 48, 1036},
    {4, 1, 11, 8, 81, 1516},
};
constexpr IntgDataBarCharacterSet kOuterSet{kOuterGroups, true, false};  // selected by the odd elements
constexpr IntgDataBarCharacterSet kInnerSet{kInnerGroups, true, false};  // selected by the even elements

using Weights = std::array<int32_t, kCharacterElements>;
// The weights are successive powers of 3 modulo 79, running through parts 1, 3, 6 and 4 in that
// order: 54 * 3 = 162 leaves 4, where part 3 begins. The finder rows stay empty because finders
// add nothing to the sum.
constexpr std::array<Weights, 7> kChecksumWeights{{
    {},
    {1, 3, 9, 27, 2, 6, 18, 54},
    {},
    {4, 12, 36, 29, 8, 24, 72, 58},
    {64, 34, 23, 69, 49, 68, 46, 59},
    {},
    {16, 48, 65, 37, 32, 17, 51, 74},
}};

constexpr int kModulus = 79;

// The tracker's user pointer must be set to the state before any callback runs, as the cast is
// unchecked.
IntgDataBarOmniState& StateOf(IntgScanTracker& t) { return *static_cast<IntgDataBarOmniState*>(t.user); }

bool IsFinder(int part) { return part == kIntgOmniLeftFinder || part == kIntgOmniRightFinder; }

// S[k]: the module-rounded sum of elements k and k + 1.
std::span<const int32_t> PairSums(const IntgScanTracker& t, int count) {
  return std::span<const int32_t>(t.widthsOut).subspan(1, static_cast<size_t>(count));
}

int DecodeFinder(IntgScanTracker& t, IntgDataBarOmniState& s) {
  const auto sum = PairSums(t, 4);
  // The last two elements of a finder are one module each.
  if (sum[3] != 2) return -1;
  // Sums 11, 10, 3 give 870, so finder value 0 with a lead of 3.
  const int32_t key = 100 * (sum[0] - 3) + 10 * (sum[1] - 3) + (sum[2] - 3);
  // Keeps each digit of the key within 0 to 9, so that no digit can carry into its neighbour and
  // imitate another key.
  for (int d = 0; d < 3; ++d) {
    if (sum[static_cast<size_t>(d)] < 3 || sum[static_cast<size_t>(d)] > 12) return -1;
  }
  const auto found = std::ranges::find(kFinderKeys, key);
  if (found == kFinderKeys.end()) return -1;
  // The lead is stored only on a match; a failed read leaves the earlier one in place for the
  // outer character.
  const auto value = static_cast<int>(found - kFinderKeys.begin());
  (t.currentPart == kIntgOmniLeftFinder ? s.leftFinderLead : s.rightFinderLead) =
      kFinderLeads[static_cast<size_t>(value)];
  return value;
}

// The widths from the finder's end, where the shared element's width is known.
bool WidthsFromEnd(std::span<const int32_t> sum, int32_t shared, std::array<int32_t, kCharacterElements>& widths) {
  // Pair sums alone don't fix the widths, but one known element does. With a shared width of 3,
  // sum[7] = 5 gives widths[7] = 2, and then sum[6] = 6 gives widths[6] = 4.
  widths[7] = sum[7] - shared;
  for (int k = 7; k > 0; --k)
    widths[static_cast<size_t>(k - 1)] = sum[static_cast<size_t>(k - 1)] - widths[static_cast<size_t>(k)];
  // A wrong shared width or a misread sum can push a width to zero or below, which rejects the
  // character.
  return std::ranges::all_of(widths, [](int32_t w) { return w >= 1; });
}

// Left unreduced; IntgDataBarOmniChecksumOk takes the remainder once over all four characters.
int Checksum(const std::array<int32_t, kCharacterElements>& widths, int part) {
  const Weights& weights = kChecksumWeights[static_cast<size_t>(part)];
  return std::inner_product(widths.begin(), widths.end(), weights.begin(), 0);
}

// Odd and even count from 1, so odd takes indexes 0, 2, 4 and 6.
void Split(const std::array<int32_t, kCharacterElements>& widths, std::array<int32_t, 4>& odd,
           std::array<int32_t, 4>& even) {
  for (size_t k = 0; k < 4; ++k) {
    odd[k] = widths[2 * k];
    even[k] = widths[2 * k + 1];
  }
}

int DecodeOuter(IntgScanTracker& t, IntgDataBarOmniState& s) {
  // Relies on the finder of the same half having been read first, because its lead anchors all
  // eight widths.
  const int32_t shared = t.currentPart == kIntgOmniOuterLeft ? s.leftFinderLead : s.rightFinderLead;
  std::array<int32_t, kCharacterElements> widths{};
  if (!WidthsFromEnd(PairSums(t, kCharacterElements), shared, widths)) return -1;
  if (std::accumulate(widths.begin(), widths.end(), 0) != kOuterModules) return -1;
  std::array<int32_t, 4> odd{}, even{};
  Split(widths, odd, even);
  if (std::ranges::min(even) != 1) return -1;
  s.checksum = Checksum(widths, t.currentPart);
  return IntgDataBarGroupValue(kOuterSet, odd, even).value_or(-1);
}

int DecodeInner(IntgScanTracker& t, IntgDataBarOmniState& s) {
  constexpr int32_t kLeastPair = 2, kMostPair = 9, kWidestFirst = 4;
  const auto sum = PairSums(t, kCharacterElements);
  // In each row of kInnerGroups the two widest widths add up to 9, so no pair can be wider, and
  // two elements take at least 2 modules.
  if (std::ranges::any_of(sum, [](int32_t p) { return p < kLeastPair || p > kMostPair; })) return -1;
  std::array<int32_t, kCharacterElements> widths{};
  if (!WidthsFromEnd(sum, 1, widths) || widths[0] > kWidestFirst) return -1;
  // kInnerModules counts the finder's last element, so the character itself has 15.
  if (std::accumulate(widths.begin(), widths.end(), 0) != kInnerModules - 1) return -1;
  std::array<int32_t, 4> odd{}, even{};
  Split(widths, odd, even);
  if (std::ranges::min(odd) != 1) return -1;
  s.checksum = Checksum(widths, t.currentPart);
  // Even elements go first here, the reverse of DecodeOuter, to match the column order of
  // kInnerGroups.
  return IntgDataBarGroupValue(kInnerSet, even, odd).value_or(-1);
}

}  // namespace

int32_t IntgDataBarOmniPartModules(const IntgDataBarOmniState& s, int part) {
  switch (part) {
    case kIntgOmniOuterLeft:
      return kOuterModules + s.leftFinderLead;
    case kIntgOmniOuterRight:
      return kOuterModules + s.rightFinderLead;
    case kIntgOmniLeftFinder:
    case kIntgOmniRightFinder:
      return kFinderModules;
    default:
      return kInnerModules;
  }
}

void IntgDataBarOmniSetPart(IntgScanTracker& t) {
  const IntgDataBarOmniState& s = StateOf(t);
  // Border columns 0 and 7 borrow the shape of parts 1 and 6, which keeps the table index in
  // range; IntgDataBarOmniDecodePart then refuses them.
  const int part = std::clamp(t.currentPart, 1, 6);
  const PartShape& shape = kParts[static_cast<size_t>(part)];
  int modules = IntgDataBarOmniPartModules(s, part);
  if (part == kIntgOmniOuterLeft || part == kIntgOmniOuterRight) {
    // An outer part is sampled as 17, 18 or 19 modules.
    modules = std::clamp(modules, kOuterModules + 1, kOuterModules + 3);
  }
  t.modulesPerChar = modules;
  // An inner character of 16 modules is stepped in 1/80 of its width.
  t.stepFraction = 1.0f / static_cast<float>(kSamplesPerModule * modules);
  t.moduleFraction = 1.0f / static_cast<float>(modules);
  t.sampleCount = shape.sampleCount;
  t.profileLength = shape.profileLength;
  t.edgesPerChar = shape.edgesPerChar;
  t.defaultFirstEdge = shape.defaultFirstEdge;
  t.reverse = shape.reverse;
}

int IntgDataBarOmniDecodePart(IntgScanTracker& t) {
  IntgDataBarOmniState& s = StateOf(t);
  if (IntgTrackerLineOutside(t) || t.currentPart < kIntgOmniOuterLeft || t.currentPart > kIntgOmniOuterRight) {
    return -1;
  }
  if (IntgTrackerModuleSizeAny(t) < 0) return -1;
  switch (t.currentPart) {
    case kIntgOmniLeftFinder:
    case kIntgOmniRightFinder:
      return DecodeFinder(t, s);
    case kIntgOmniOuterLeft:
    case kIntgOmniOuterRight:
      return DecodeOuter(t, s);
    default:
      return DecodeInner(t, s);
  }
}

bool IntgDataBarOmniWidthRatio(const IntgDataBarOmniState& s, int previousPart, int part, float& ratio) {
  const int32_t from = IntgDataBarOmniPartModules(s, previousPart);
  const int32_t to = IntgDataBarOmniPartModules(s, part);
  ratio = static_cast<float>(to) / static_cast<float>(from);
  if (from == to) ratio = 1.0f;
  return from == to;
}

// Tells the lattice how to move from one part to the next when their widths differ. From a left
// finder with lead 3 to the outer left character, stretch is 19/15 and backUp is 3/15, since the
// two overlap in that element; towards the inner character they are 16/15 and 1/15.
void IntgDataBarOmniNextPart(IntgScanTracker& t, IntgQueueEntry& from) {
  IntgDataBarOmniState& s = StateOf(t);
  IntgTrackLattice& lattice = t.lattice;
  t.currentPart = lattice.curCol;
  float ratio = 1.0f;
  const bool same = IntgDataBarOmniWidthRatio(s, from.col, t.currentPart, ratio);
  lattice.stretchSet = !same;
  lattice.stretch = ratio;
  lattice.backUpSet = !same;
  // Equal widths occur within one part or between the two inner characters, which share no
  // element, so backUp is not set.
  if (same) return;
  // The element that the two parts share: a finder's first element with an outer character, its last with an inner.
  const int outer = IsFinder(from.col) ? t.currentPart : from.col;
  int32_t shared = 1;
  if (outer == kIntgOmniOuterLeft) shared = s.leftFinderLead;
  if (outer == kIntgOmniOuterRight) shared = s.rightFinderLead;
  lattice.backUp = static_cast<float>(shared) / static_cast<float>(IntgDataBarOmniPartModules(s, from.col));
}

int IntgDataBarOmniCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgDataBarOmniState& s = StateOf(t);
  // Distance in columns from the starting part: from the left finder, column 6 gets 4.
  entry.priority = static_cast<int16_t>(std::abs(s.startPart - col));
  // The cell's edgeCount carries the checksum along with the read. In a finder column it holds
  // whatever the last character left, and IntgDataBarOmniChecksumOk doesn't look at those columns.
  t.lattice.At(row, col).edgeCount = s.checksum;
  return 0;
}

bool IntgDataBarOmniChecksumOk(const IntgDataBarOmniState& s) {
  constexpr int32_t kFinderValues = 9;
  // The finder pairs (0, 8) and (8, 0) are not used: residues from 8 on skip one, from 72 on two.
  int32_t c = (s.votedChecksum[kIntgOmniOuterLeft] + s.votedChecksum[kIntgOmniInnerLeft] +
               s.votedChecksum[kIntgOmniInnerRight] + s.votedChecksum[kIntgOmniOuterRight]) %
              kModulus;
  if (c >= 8) ++c;
  // This tests the value already raised above. A remainder of 70 becomes 71, finders 7 and 8; 71
  // becomes 72 and then 73, finders 8 and 1; the largest, 78, ends at 80, finders 8 and 8.
  if (c >= 72) ++c;
  return s.voted[kIntgOmniLeftFinder] == c / kFinderValues && s.voted[kIntgOmniRightFinder] == c % kFinderValues;
}

}  // namespace kestro
