/*
 * Reads a character from its filtered grey profile rather than from thresholded bars and spaces.
 * The tracker is given hooks that rely on their order: extraction fills the smoothed and filtered
 * profiles and lists the edges in samples, trimming picks the two ends, measures the extremes of
 * the elements between them and converts to 1/64 sample, and the reader classifies the three most
 * contrasted elements and adjusts the ends. They share the filtered part of the state behind
 * t.user. Near matches leave votes per column there, which the final check weighs against the
 * lattice's cells. The initial placement uses the extraction without the trimming.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code39/decode.h"
#include "decoders/integrated/linear/match/elements.h"

namespace kestro {
namespace {

// The taps add up to 4075, so an even grey of 200 comes back as 198 after kSmoothedShift.
constexpr std::array<int32_t, 11> kSmoothing = {36, 111, 265, 496, 721, 817, 721, 496, 265, 111, 36};
// The taps add up to 5, so an even grey gives almost nothing, and what it gives is positive: a
// flat stretch counts as light.
constexpr std::array<int32_t, 27> kCentreSurround = {-3,  -5, -7, -11, -16, -23, -30, -37, -41, -32, -2, 48, 100, 123,
                                                     100, 48, -2, -32, -41, -37, -30, -23, -16, -11, -7, -5, -3};
constexpr int kSmoothedShift = 12;  // a smoothed sum is about 4096 times the grey level
constexpr int kEdgeShift = 6;       // edges in 1/64 sample
// Half of the 27 taps, rounded down: the first sample on which the centre-surround kernel fits.
constexpr int kFirstSignChange = 13;
constexpr int kLeastEdges = 6;
constexpr int kLongestElement = 10000;
constexpr int kCoarseModuleMilli = 1200;

// Holds only for a tracker whose user pointer is an IntgCode39State, as ConfigureTracker sets it.
IntgCode39State& StateOf(IntgScanTracker& t) { return *static_cast<IntgCode39State*>(t.user); }

// ---- The reference widths of the pattern reader ----

// Per character: first edge to the first wide element, on to the second and the third, and on to the last edge, in
// 1/256 module at a total of 3072.
struct ReferenceRow {
  char character;
  std::array<int32_t, 4> widths;
};
// The order of the rows is free, since each is filed under the value of its character. The widths
// say nothing of bar or space: rows are compared only within one polarity group.
constexpr std::array<ReferenceRow, 44> kReferenceRows{{
    {'1', {235, 1044, 1531, 260}}, {'2', {691, 640, 1480, 260}},  {'3', {246, 700, 640, 1484}},
    {'4', {947, 640, 1224, 260}},  {'5', {235, 993, 614, 1228}},  {'6', {691, 588, 563, 1228}},
    {'7', {998, 1049, 742, 281}},  {'8', {235, 1018, 1049, 768}}, {'9', {691, 614, 998, 768}},
    {'0', {947, 640, 691, 793}},   {'A', {246, 1519, 1049, 256}}, {'B', {742, 1024, 1049, 256}},
    {'C', {246, 751, 1049, 1024}}, {'D', {1203, 614, 998, 256}},  {'E', {246, 1212, 640, 972}},
    {'F', {768, 691, 640, 972}},   {'G', {1459, 640, 691, 281}},  {'H', {246, 1468, 640, 716}},
    {'I', {742, 998, 614, 716}},   {'J', {1203, 588, 563, 716}},  {'K', {246, 1980, 635, 209}},
    {'L', {768, 1459, 635, 209}},  {'M', {246, 751, 1536, 537}},  {'N', {1254, 998, 609, 209}},
    {'O', {246, 1263, 1040, 521}}, {'P', {768, 742, 1040, 521}},  {'Q', {1715, 588, 558, 209}},
    {'R', {246, 1724, 630, 470}},  {'S', {768, 1203, 630, 470}},  {'T', {1280, 691, 630, 470}},
    {'U', {184, 634, 1992, 260}},  {'V', {444, 630, 1736, 260}},  {'W', {184, 583, 563, 1740}},
    {'X', {486, 1049, 1275, 260}}, {'Y', {184, 609, 998, 1280}},  {'Z', {444, 630, 691, 1305}},
    {'-', {495, 1552, 742, 281}},  {'.', {184, 634, 1484, 768}},  {' ', {444, 630, 1228, 768}},
    {'*', {486, 1049, 742, 793}},  {'$', {512, 742, 768, 1049}},  {'/', {512, 742, 1280, 537}},
    {'+', {495, 1296, 742, 537}},  {'%', {1024, 742, 768, 537}},
}};
constexpr int kValues = static_cast<int>(code39::kAlphabet.size());
static_assert(kReferenceRows.size() == code39::kAlphabet.size());

constexpr int ValueOf(char c) { return static_cast<int>(code39::kAlphabet.find(c)); }

// Element 0 is the highest of the nine pattern bits.
constexpr bool Wide(int value, int element) {
  return ((code39::kPatterns[static_cast<size_t>(value)] >> (code39::kCharacterElements - 1 - element)) & 1) != 0;
}

// The polarities of a character's three wide elements, a space counted as 1, first element most significant.
constexpr int GroupOf(int value) {
  // For '*' the wide elements are 1, 4 and 6, a space and two bars, which gives binary 100, group
  // 4. ClassifyRun builds its index the same way, so the two must change together.
  int group = 0;
  for (int i = 0; i < code39::kCharacterElements; ++i) {
    if (Wide(value, i)) group = group * 2 + (i % 2);
  }
  return group;
}

// Modules from the first edge to the first wide element's centre, between the first and third wide centres, and from
// the third to the last edge, at wide elements of 2 modules.
struct EndRow {
  int front = 0;
  int span = 0;
  int back = 0;
  bool frontRefinable = false;
  bool backRefinable = false;
};
// Half modules keep the centres whole. For '1' the first wide element starts at 0 and has its
// centre at 2 half modules, the last starts at 10 with its centre at 22, and the character ends at
// 24: front 1, span 10, back 1.
constexpr std::array<EndRow, kValues> MakeEndTable() {
  std::array<EndRow, kValues> table{};
  for (int v = 0; v < kValues; ++v) {
    std::array<int, 3> centres{};  // in half modules
    int wide = 0, at = 0;
    for (int i = 0; i < code39::kCharacterElements; ++i) {
      const int width = Wide(v, i) ? 2 : 1;
      if (Wide(v, i)) centres[static_cast<size_t>(wide++)] = 2 * at + width;
      at += width;
    }
    EndRow& row = table[static_cast<size_t>(v)];
    row.front = centres[0] / 2;
    row.span = (centres[2] - centres[0]) / 2;
    row.back = (2 * at - centres[2]) / 2;
    // An end is placed from the wide element's centre by multiplying the module estimate by this
    // distance, so an error in the estimate grows with it. Beyond four modules the measured edge
    // is kept.
    row.frontRefinable = row.front <= 4;
    row.backRefinable = row.back <= 4;
  }
  return table;
}
constexpr auto kEndTable = MakeEndTable();
static_assert(kEndTable[ValueOf('1')].front == 1 && kEndTable[ValueOf('1')].span == 10 &&
              kEndTable[ValueOf('1')].back == 1);

// Indexed by the three polarity bits. Only the first counts[group] entries of a group are filled.
struct GroupTables {
  std::array<std::array<IntgPatternEntry, kValues>, 8> entries{};
  std::array<int, 8> counts{};
};

// Built once on first use and kept for the whole run, so the entry pointers in match records stay
// valid.
const GroupTables& Groups() {
  static const GroupTables tables = [] {
    GroupTables g;
    for (const ReferenceRow& row : kReferenceRows) {
      const int v = ValueOf(row.character);
      const int group = GroupOf(v);
      g.entries[static_cast<size_t>(group)][static_cast<size_t>(g.counts[static_cast<size_t>(group)]++)] = {
          v, row.widths, {}};
    }
    return g;
  }();
  return tables;
}

// The reader's limits, in 1/256 module at a character of 3072.
constexpr int32_t kLoneBest = 385;
// The comparisons are strict: a best match up to 256, one module, wins over a farther runner-up,
// and a lone one passes up to 384, one and a half modules.
constexpr int32_t kClearBest = 257;
constexpr int32_t kFarBest = 341;
constexpr int32_t kKeptOthers = 341;
constexpr int32_t kVoteReach = 704;
constexpr int kReaderTotal = 3072;
constexpr int kFewestElements = 3, kMostElements = 19;

// The four widths run from the first edge over the three wide elements' extremes to the last edge;
// signs belong to the three extremes between them.
struct Run {
  std::array<int32_t, 4> widths{};
  std::array<int, 3> signs{};  // +1 space, -1 bar
};

}  // namespace

// The kernel must have an odd length, since the middle tap is added once and the others in pairs;
// its second half is not read. The output is cleared before the input is read, so the two must not
// overlap. Places beyond the last sum stay 0.
void IntgFilterConvolve(std::span<const int32_t> in, std::span<const int32_t> kernel, std::span<int32_t> out) {
  std::fill(out.begin(), out.end(), 0);
  const int n = static_cast<int>(in.size()), taps = static_cast<int>(kernel.size());
  const int sums = std::min(n - taps + 1, static_cast<int>(out.size()));
  if (sums <= 0) return;
  const int half = taps / 2;
  // The kernel is symmetric: pairs of samples share a tap. The sums are kept modulo 2^32, as their 32-bit results
  // keep them whatever the order of the additions.
  const auto tap = [&](int k) { return static_cast<uint32_t>(kernel[static_cast<size_t>(k)]); };
  const auto at = [&](int i) { return static_cast<uint32_t>(in[static_cast<size_t>(i)]); };
  // Eight sums at a time, tap by tap, which the compiler does with vector instructions.
  constexpr int kBlock = 8;
  // With 175 samples and 27 taps there are 149 sums: 18 blocks make 144 of them and the loop after
  // this one the last five. The farthest sample a block reads, i + 7 + taps - 1, stays inside the
  // input because i + 8 is at most the number of sums.
  int i = 0;
  for (; i + kBlock <= sums; i += kBlock) {
    std::array<uint32_t, kBlock> acc{};
    const int32_t* x = in.data() + i;
    for (int j = 0; j < kBlock; ++j) acc[static_cast<size_t>(j)] = tap(half) * static_cast<uint32_t>(x[half + j]);
    for (int k = 0; k < half; ++k) {
      const uint32_t w = tap(k);
      const int32_t* near = x + k;
      const int32_t* far = x + taps - 1 - k;
      for (int j = 0; j < kBlock; ++j) {
        acc[static_cast<size_t>(j)] += w * (static_cast<uint32_t>(near[j]) + static_cast<uint32_t>(far[j]));
      }
    }
    for (int j = 0; j < kBlock; ++j)
      out[static_cast<size_t>(i + j)] = static_cast<int32_t>(acc[static_cast<size_t>(j)]);
  }
  for (; i < sums; ++i) {
    uint32_t sum = tap(half) * at(i + half);
    for (int k = 0; k < half; ++k) sum += tap(k) * (at(i + k) + at(i + taps - 1 - k));
    out[static_cast<size_t>(i)] = static_cast<int32_t>(sum);
  }
}

// Leaves the edges in samples and in rising order; IntgCode39TrimEdges relies on both, and on the
// smoothed profile written here.
void IntgCode39FilteredEdges(IntgScanTracker& t) {
  IntgCode39Filtered& f = StateOf(t).filtered;
  const int n = std::min({t.sampleCount, static_cast<int>(t.samples.size()), IntgCode39Filtered::kSamples});
  const std::span<const int32_t> raw(t.samples.data(), static_cast<size_t>(n));
  // Each sum stands at the sample on which its kernel is centred.
  f.smoothed.fill(0);
  // The margins that no kernel reaches keep these zeros: 5 samples at each end of the smoothed
  // profile and 13 of the filtered one. The search for sign changes stays between them, as a zero
  // would pass for light.
  f.filtered.fill(0);
  constexpr int kSmoothHalf = static_cast<int>(kSmoothing.size()) / 2;
  constexpr int kFilterHalf = static_cast<int>(kCentreSurround.size()) / 2;
  if (n > static_cast<int>(kSmoothing.size())) {
    IntgFilterConvolve(raw, kSmoothing,
                       std::span(f.smoothed).subspan(kSmoothHalf, static_cast<size_t>(n - 2 * kSmoothHalf)));
  }
  if (n > static_cast<int>(kCentreSurround.size())) {
    IntgFilterConvolve(raw, kCentreSurround,
                       std::span(f.filtered).subspan(kFilterHalf, static_cast<size_t>(n - 2 * kFilterHalf)));
  }
  std::span<int32_t> e = t.edges;
  // The three places held back take the filler that evens the count and the closing pair.
  const int room = static_cast<int>(e.size()) - 3;
  int count = 0;
  // Two leading zeros put the first real edge at position 2, an even one, where a space begins. If
  // the profile first turns dark, say at 20, an edge at 13 goes in before it: 0, 0, 13, 20 has the
  // bar at position 3. Later changes alternate, so the parity holds.
  e[count++] = 0;
  e[count++] = 0;
  bool first = true;
  for (int i = kFirstSignChange; i <= n - 15 && count < room; ++i) {
    const bool before = f.filtered[static_cast<size_t>(i)] >= 0, after = f.filtered[static_cast<size_t>(i + 1)] >= 0;
    if (before == after) continue;
    // Falling changes stand at odd positions: the elements that begin there are bars.
    if (first && before) e[count++] = kFirstSignChange;
    first = false;
    e[count++] = i;
  }
  // The count ends up even in either case. A profile without a sign change gives exactly 4 edges,
  // which both users of the list refuse.
  if (count % 2 != 0) e[count++] = n;
  e[count++] = n;
  e[count++] = n;
  t.edgeCount = count;
}

namespace {

struct Window {
  int lo, hi;
};

// The edge of the given parity nearest target inside the window, the first of equally near ones; -1 when none.
int NearestEdge(std::span<const int32_t> e, int count, int parity, int target, Window w) {
  int best = -1, bestDistance = std::numeric_limits<int>::max();
  // The parity is also the first position tried, so a caller that passes 2 gets even edges without
  // the leading zero at position 0. The closing edge is left out as well.
  for (int i = parity; i < count - 1; i += 2) {
    if (e[i] < w.lo || e[i] > w.hi) continue;
    const int d = std::abs(e[i] - target);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

// Expects edges fresh from the extraction, in samples. Only those from first to last are converted
// to 1/64 sample; the ones outside stay in samples, which RefineEndByCrossing needs for the edge
// beyond an end.
int IntgCode39TrimEdges(IntgScanTracker& t) {
  IntgCode39Filtered& f = StateOf(t).filtered;
  std::span<int32_t> e = t.edges;
  const int count = t.edgeCount;
  if (count < kLeastEdges) return kIntgHookEndsNotPlaced;
  const int m = t.samplesPerModule, h = m / 2;
  const bool coarse = t.moduleMilli > kCoarseModuleMilli;

  const int s = t.leadSamples;
  const int firstParity = t.defaultFirstEdge == 1 ? 1 : 0;
  // With 50 lead samples and 5 samples per module this is 48 to 55. It narrows to 48 to 52 when
  // the left end is being searched for, and otherwise widens to 43 to 55 for coarse modules.
  Window front{s - h, s + m};
  if ((t.endSearch & kIntgFindLeftEnd) != 0) {
    front = {s - h, s + h};
  } else if (coarse) {
    front = {s - (m + h), s + m};
  }
  int first = NearestEdge(e, count, firstParity, s, front);
  // With no fitting edge in the window, the nearer of the two edges around s is moved onto s,
  // whatever its parity. Edges at 40 and 58 around 50 are 10 and 8 away, so the one at 58 becomes
  // 50.
  if (first < 0) {
    for (int i = t.defaultFirstEdge == 1 ? 0 : 1; i < count - 1; ++i) {
      if (e[i] <= s) continue;
      first = i > 0 && std::abs(e[i - 1] - s) < std::abs(e[i] - s) ? i - 1 : i;
      break;
    }
    if (first < 0) return kIntgHookEndsNotPlaced;
    e[first] = s;
  }

  const int end = t.sampleCount - t.leadSamples;
  // The last edge's parity follows from the first edge and the number of edges: from position 1,
  // ten edges end at position 10, an even one. This is why edgesPerChar has to be right before the
  // trimming.
  const bool oddLast = (t.defaultFirstEdge == 1) != (t.edgesPerChar % 2 == 0);
  Window back{end - m, end + h};
  if ((t.endSearch & kIntgFindRightEnd) != 0) {
    back = {end - h, end + h};
  } else if (coarse) {
    back = {end - m, end + h + m};
  }
  int last = NearestEdge(e, count, oddLast ? 1 : 2, end, back);
  if (last < 0) {
    for (int i = count - 2; i > first; --i) {
      if (e[i] >= end) continue;
      last = i + 1 < count - 1 && std::abs(e[i + 1] - end) < std::abs(e[i] - end) ? i + 1 : i;
      break;
    }
    if (last <= first) return kIntgHookEndsNotPlaced;
    e[last] = end;
  }
  if (last <= first) return kIntgHookEndsNotPlaced;

  // Positions count from the start of the profile, one module into the samples: sample 50 becomes
  // 45 * 64 = 2880.
  const auto toEdgeUnits = [m](int32_t edge) { return (edge - m) << kEdgeShift; };
  int k = first;
  // An edge is converted only after its element has been measured, and the next one is still in
  // samples when it is read as b. Walking the other way would mix the two units.
  for (; k < last && k - first < IntgCode39Filtered::kMostElements; ++k) {
    const int32_t a = e[k], b = e[k + 1];
    if (a < 0 || b - a > kLongestElement) {
      // An unusable element leaves the character with one element at most, and the pattern reader
      // refuses fewer than three.
      last = first + 1;
      break;
    }
    const int from = std::clamp(a, 0, IntgCode39Filtered::kSamples - 1);
    const int n = std::clamp(b - a, 1, IntgCode39Filtered::kSamples - from);
    const IntgExtreme x =
        k % 2 == 1 ? IntgArrayArgMin(f.smoothed.data() + from, n) : IntgArrayArgMax(f.smoothed.data() + from, n);
    f.extremePosition[static_cast<size_t>(k - first)] = toEdgeUnits(from + x.index);
    f.extremeValue[static_cast<size_t>(k - first)] = x.value >> kSmoothedShift;
    e[k] = toEdgeUnits(a);
  }
  // A character of more elements than the arrays hold is cut at the last one measured, so that the
  // extremes cover exactly first to last.
  if (k < last) last = k;
  e[k] = toEdgeUnits(e[k]);
  t.firstEdge = first;
  t.lastEdge = last;
  return kIntgHookAccepted;
}

namespace {

// The value of the run, or -1: its polarity group's list, the best few by width distance, then the decision.
int ClassifyRun(const Run& run, IntgWidthMatchList& list) {
  // The list is handed back for the column votes, so records cleared here are gone for the caller
  // too.
  int group = 0;
  for (const int sign : run.signs) group = group * 2 + (sign > 0 ? 1 : 0);
  const GroupTables& g = Groups();
  const int size = g.counts[static_cast<size_t>(group)];
  if (size == 0) return -1;
  std::array<int32_t, 4> scaled{};
  IntgScaleWidthsRounded(run.widths, false, kReaderTotal, scaled);
  IntgWidthMatchContext c{.widths = scaled};
  IntgMatchWidthTable(c, std::span(g.entries[static_cast<size_t>(group)]).first(static_cast<size_t>(size)),
                      IntgWidthDistance, IntgWidthMatchList::kMost, list);
  // Beyond the best, only records near enough to matter are kept.
  for (int i = 1; i < list.k; ++i) {
    if (list.records[static_cast<size_t>(i)].distance > kKeptOthers) list.records[static_cast<size_t>(i)] = {};
  }
  const IntgWidthMatchRecord& best = IntgWidthMatchAt(list, 0);
  const IntgWidthMatchRecord& runnerUp = IntgWidthMatchAt(list, 1);
  if (best.value < 0) return -1;
  const int32_t b = best.distance;
  if (runnerUp.value < 0) return b < kLoneBest ? best.value : -1;
  const int32_t r = runnerUp.distance;
  if (b < kClearBest && b < r) return best.value;
  if (b > kFarBest) return -1;
  if (r <= kFarBest) {
    // When both are near, the two middle widths decide. They run between extremes of wide elements
    // and so do not depend on where the character's ends were put.
    const auto nearness = [&](const IntgWidthMatchRecord& rec) {
      return std::abs(rec.entry->refWidths[1] - scaled[1]) + std::abs(rec.entry->refWidths[2] - scaled[2]);
    };
    return nearness(runnerUp) < nearness(best) ? runnerUp.value : best.value;
  }
  return best.value;
}

constexpr int32_t kNeighbour = 320;      // 5 samples, in 1/64 sample: the edge beyond an end placed anew
constexpr int32_t kCrossingReach = 160;  // 2.5 samples: how far a crossing may move an end
constexpr int kCrossingElements = 9;     // a character, or a character and the gap after it
constexpr int kCoarseCrossingModuleMilli = 1000;

// Where the raw profile crosses level, walking from sample `from` one way (step +1 or -1) while it stays above:
// in edge units (1/64 sample, relative to the profile's start). Nothing when it never falls to the level.
std::optional<int32_t> Crossing(const IntgScanTracker& t, int from, int step, int32_t level) {
  const int n = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  const auto raw = [&](int i) { return t.samples[static_cast<size_t>(i)]; };
  int i = from;
  // The walk has to start in the light; a start at or below the level has no crossing to find.
  if (i < 0 || i >= n || raw(i) <= level) return std::nullopt;
  while (i + step >= 0 && i + step < n && raw(i + step) > level) i += step;
  if (i + step < 0 || i + step >= n) return std::nullopt;
  const int32_t above = raw(i), below = raw(i + step);
  // Linear between the two samples: from 200 down to 100 a level of 150 lies 32/64 of a sample on.
  // The divisor is positive, as above is over the level and below is not.
  const int32_t part = static_cast<int32_t>(int64_t{above - level} * 64 / (above - below));
  return (i - t.samplesPerModule) * 64 + step * part;
}

// Moves an end of the character to where the profile crosses halfway (or three quarters of the way, for a narrow
// end element) from its end element's extreme to the brightest of the light beyond: outer is the edge beyond the end,
// still in samples; reach the end's modules to its nearest wide element. True when the end moved.
bool RefineEndByCrossing(IntgScanTracker& t, int end, int outer, int element, bool front, int reach, int32_t u) {
  IntgCode39Filtered& f = StateOf(t).filtered;
  std::span<int32_t> e = t.edges;
  const int m = t.samplesPerModule;
  // Back to samples, the unit in which outer and the smoothed profile are indexed.
  const int endSample = (e[static_cast<size_t>(end)] >> kEdgeShift) + m;
  const int lo = std::clamp(front ? e[static_cast<size_t>(outer)] : endSample, 0, IntgCode39Filtered::kSamples - 1);
  const int hi = std::clamp(front ? endSample : e[static_cast<size_t>(outer)], lo + 1, IntgCode39Filtered::kSamples);
  const IntgExtreme light = IntgArrayArgMax(f.smoothed.data() + lo, hi - lo);
  const int32_t beyond = light.value >> kSmoothedShift;
  const int32_t extreme = f.extremeValue[static_cast<size_t>(element)];
  // A reach of 1 means that the end element is itself wide, with its centre one module inside.
  // With an extreme of 40 and light of 200 the level is then 160, and 120 for any other reach.
  const int32_t level = reach == 1 ? extreme + (beyond - extreme) * 3 / 4 : (beyond + extreme) / 2;
  const int32_t sign = front ? -1 : 1;
  const std::optional<int32_t> crossing = Crossing(t, lo + light.index, -sign, level);
  // A crossing farther than this from the measured end is not believed. The outer edge is
  // rewritten either way, which also brings it into edge units.
  if (crossing && std::abs(*crossing - e[static_cast<size_t>(end)]) <= kCrossingReach) {
    e[static_cast<size_t>(end)] = *crossing;
    e[static_cast<size_t>(outer)] = *crossing + sign * kNeighbour;
    return true;
  }
  e[static_cast<size_t>(outer)] = e[static_cast<size_t>(end)] + sign * u;
  return false;
}

// Sets the edges beyond the character's ends, and the ends that the light beyond them or the widths place better.
void RefineEnds(IntgScanTracker& t, int value, int32_t p1, int32_t p3, int32_t u) {
  std::span<int32_t> e = t.edges;
  const EndRow& row = kEndTable[static_cast<size_t>(value)];
  // These two govern only the placement by widths further down; the attempts at a crossing are
  // made whatever endSearch says.
  bool frontPending = t.endSearch != 2;
  bool backPending = t.endSearch != 1;
  const int first = t.firstEdge, last = t.lastEdge;
  const int c = last - first;
  if ((c == kCrossingElements || c == kCrossingElements + 1) && t.moduleMilli > kCoarseCrossingModuleMilli) {
    // The first three edges can be fillers and the last two are the closing pair. With this room
    // the edge beyond an end is none of these.
    constexpr int kFrontRoom = 3, kBackRoom = 3;
    if (first > kFrontRoom && RefineEndByCrossing(t, first, first - 1, 0, true, row.front, u)) frontPending = false;
    if (last < t.edgeCount - kBackRoom && RefineEndByCrossing(t, last, last + 1, c - 1, false, row.back, u)) {
      backPending = false;
    }
  }
  if (frontPending && first >= 1) {
    if (row.frontRefinable && (t.endSearch & 1) != 0) {
      // For '*' the first wide centre lies 2 modules inside, so the front goes to p1 - 2 * u.
      e[first] = p1 - row.front * u;
      e[first - 1] = e[first] - kNeighbour;
    } else {
      e[first - 1] = e[first] - u;
    }
  }
  if (backPending && last + 1 < t.edgeCount) {
    if (row.backRefinable && t.endSearch >= 2) {
      e[last] = p3 + row.back * u;
      e[last + 1] = e[last] + kNeighbour;
    } else {
      e[last + 1] = e[last] + u;
    }
  }
}

}  // namespace

int IntgCode39PatternReader(IntgScanTracker& t) {
  // Without run extraction the tracker has no level at which the hooks run, and so no element extremes.
  if (!IntgEngineSettings().On(IntgSetting::TrackerRunExtraction)) return -1;
  IntgCode39State& s = StateOf(t);
  IntgCode39Filtered& f = s.filtered;
  // Leaves out the lead samples, so that the light or a neighbour beyond the character does not
  // shift the threshold. The check below keeps the range from being empty.
  constexpr int kMargin = 50;
  const int n = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  if (n - kMargin - 1 <= kMargin) return -1;
  const auto [lo, hi] = std::minmax_element(t.samples.begin() + kMargin, t.samples.begin() + (n - kMargin - 1));
  int32_t threshold = (*lo + *hi) / 2;
  // A quarter comes from the last character that was read: 120 here and 100 kept give (360 + 100 +
  // 1) >> 2 = 115. A failed read does not change the kept value.
  if (f.keptThreshold > 0) threshold = (3 * threshold + f.keptThreshold + 1) >> 2;

  const int c = t.lastEdge - t.firstEdge;
  if (c < kFewestElements || c > kMostElements || c > IntgCode39Filtered::kMostElements) return -1;
  // The three elements of most contrast are the wide ones.
  std::array<int, 3> wide{-1, -1, -1};
  std::array<int32_t, 3> contrast{INT32_MIN, INT32_MIN, INT32_MIN};
  for (int k = 0; k < c; ++k) {
    const bool bar = (t.firstEdge + k) % 2 == 1;
    const int32_t v = f.extremeValue[static_cast<size_t>(k)];
    // Smoothing pulls a narrow element towards its neighbours more than a wide one, so contrast
    // stands in for width. The amount may be negative for an element on the wrong side of the
    // threshold, which then ranks low.
    const int32_t x = bar ? threshold - v : v - threshold;
    for (int j = 0; j < 3; ++j) {
      if (x > contrast[static_cast<size_t>(j)]) {
        for (int m = 2; m > j; --m) {
          contrast[static_cast<size_t>(m)] = contrast[static_cast<size_t>(m - 1)];
          wide[static_cast<size_t>(m)] = wide[static_cast<size_t>(m - 1)];
        }
        contrast[static_cast<size_t>(j)] = x;
        wide[static_cast<size_t>(j)] = k;
        break;
      }
    }
  }
  // Back from order of contrast to order along the line, which the widths and the polarity group
  // need.
  std::sort(wide.begin(), wide.end());
  if (wide[0] < 0) return -1;
  Run run;
  std::array<int32_t, 3> p{};
  for (int j = 0; j < 3; ++j) {
    p[static_cast<size_t>(j)] = f.extremePosition[static_cast<size_t>(wide[static_cast<size_t>(j)])];
    // The polarity comes from the grey level, not from the element's position, so a bar position
    // that is lighter than the threshold counts as a space.
    run.signs[static_cast<size_t>(j)] =
        f.extremeValue[static_cast<size_t>(wide[static_cast<size_t>(j)])] > threshold ? 1 : -1;
  }
  const int32_t firstEdge = t.edges[static_cast<size_t>(t.firstEdge)];
  const int32_t lastEdge = t.edges[static_cast<size_t>(t.lastEdge)];
  run.widths = {p[0] - firstEdge, p[1] - p[0], p[2] - p[1], lastEdge - p[2]};

  IntgWidthMatchList list;
  const int value = ClassifyRun(run, list);
  // Every near pattern votes for its value in this column.
  const int col = t.lattice.curCol;
  // The votes are cast before a failed reading returns, so an undecided character still adds to
  // its column. A pattern at distance 200 adds 704 - 200 = 504.
  if (col >= 0 && col < kIntgCode39Columns) {
    for (int i = 0; i < list.k; ++i) {
      const IntgWidthMatchRecord& rec = list.records[static_cast<size_t>(i)];
      if (rec.value >= 0 && rec.distance < kVoteReach) {
        f.votes[static_cast<size_t>(col)][static_cast<size_t>(rec.value)] +=
            static_cast<uint32_t>(kVoteReach - rec.distance);
      }
    }
  }
  if (value < 0) return -1;
  // The module estimate divides by one more than the table's span: for '1', with outer wide
  // centres 3200 apart, it is 3200 / 11 = 290, about 4.5 samples.
  const int32_t u = (run.widths[1] + run.widths[2]) / (kEndTable[static_cast<size_t>(value)].span + 1);
  RefineEnds(t, value, p[0], p[2], u);
  f.keptThreshold = threshold;
  t.edgesPerChar = t.lastEdge - t.firstEdge + 1;
  return value;
}

// The reader overwrites the count with the edges it found, and the trimming takes the last edge's
// parity from it, so it has to return to ten.
void IntgCode39ResetHook(IntgScanTracker& t) { t.edgesPerChar = code39::kCharacterElements + 1; }

// Looks for the star's wide space and its two wide bars. The edges stay in samples here, and the
// line is moved only when all steps succeed.
bool IntgCode39InitialRead(IntgScanTracker& t, bool anyModuleSize) {
  IntgCode39Filtered& f = StateOf(t).filtered;
  t.samplerOverride = IntgEngineSettings()[IntgSetting::SwathSampler] == 0 ? 1 : 0;
  t.fineModules = true;
  t.moduleMilli = anyModuleSize ? std::numeric_limits<int>::max() : 0;
  IntgTrackerSampleProfile(t);
  IntgCode39FilteredEdges(t);
  const std::span<const int32_t> e = t.edges;
  const int count = t.edgeCount;
  if (count <= 4) return false;
  const int n = t.sampleCount;

  // The first wide element, a space, is expected at sample 62.
  constexpr int kSpaceAt = 62, kFirstBarAt = 87, kSecondBarAt = 107;
  constexpr int kNearStart = 41;
  const auto brightest = [&](int a, int b) {
    return a + IntgArrayArgMax(f.smoothed.data() + a, std::max(b - a, 1)).index;
  };
  const auto darkest = [&](int a, int b) {
    return a + IntgArrayArgMin(f.smoothed.data() + a, std::max(b - a, 1)).index;
  };
  // The star's wide centres lie 2, 6 and 9 modules into its 12. Over 75 samples after a lead of 50
  // that is about 62.5, 87.5 and 106.
  int space = -1, k = -1;
  double bestScore = -1;
  for (int i = 2; i + 1 < count && e[i] < n - t.leadSamples && e[i + 1] < n; i += 2) {
    if (e[i] < 0 || e[i + 1] > IntgCode39Filtered::kSamples) return false;
    const int at = brightest(e[i], e[i + 1]);
    if (at == kSpaceAt) {
      space = at;
      k = i + 1;
      break;
    }
    // Brightness over distance: equally bright spaces at 60 and 70 score as 1/2 to 1/8. The break
    // above keeps the divisor from being 0. The light in front of the character scores 0 and is
    // taken only if no other space scores more.
    const double score = at <= kNearStart && i == 2
                             ? 0.0
                             : static_cast<double>(f.smoothed[static_cast<size_t>(at)]) / std::abs(at - kSpaceAt);
    if (score > bestScore) {
      bestScore = score;
      space = at;
      k = i + 1;
    }
  }
  if (space < 0 || k >= count - 5) return false;

  // The two wide bars, expected at samples 87 and 107.
  int p = darkest(e[k], e[k + 1]);
  int64_t bestCost = std::numeric_limits<int64_t>::max();
  int b = -1;
  // The two wide bars are neighbouring bars, so each step tries one adjacent pair: p is the
  // darkest sample of one bar and q that of the next, which then becomes p.
  for (int j = 0; j < 4; ++j) {
    const int a0 = k + 2 + 2 * j, a1 = k + 3 + 2 * j;
    if (a1 >= count || e[a1] >= n - 15) break;
    const int q = darkest(e[a0], e[a1]);
    // Low for a pair that is dark and near its expected places; a pair exactly in place costs 0
    // however light it is.
    const int64_t cost = int64_t{(f.smoothed[static_cast<size_t>(p)] + f.smoothed[static_cast<size_t>(q)]) >> 6} *
                         (std::abs(p - kFirstBarAt) + std::abs(q - kSecondBarAt));
    if (cost < bestCost) {
      bestCost = cost;
      b = q;
    }
    p = q;
  }
  if (b < 0) return false;
  // Seven modules lie between the space and the second bar, with 2 before and 3 after them. For 62
  // and 107 a module is 6.43 samples, so the start moves by -0.86 and the end by 1.29 samples.
  const float d = static_cast<float>(b - space) / 7.0f;
  const IntgPointF step{t.stepX, t.stepY};
  const float moveStart = static_cast<float>(space) - 2 * d - static_cast<float>(t.leadSamples);
  const float moveEnd = static_cast<float>(b) + 3 * d - static_cast<float>(n - t.leadSamples);
  t.line.start = TrackPointSum(t.line.start, TrackPointScaled(step, moveStart));
  t.line.end = TrackPointSum(t.line.end, TrackPointScaled(step, moveEnd));
  return true;
}

// Call it after IntgCode39TrackerSetup, which clears the hooks, the level and the flag set here.
// The votes and the kept threshold are left as they are.
void IntgCode39SubEngineSetup(IntgCode39State& s) {
  IntgScanTracker& t = s.tracker;
  t.decode = IntgCode39PatternReader;
  t.extractHook = IntgCode39FilteredEdges;
  t.stepHook = IntgCode39TrimEdges;
  t.reset = IntgCode39ResetHook;
  t.valuesOut = {};
  // One level: the first of the tracker's list, at which the hooks run.
  static constexpr std::array<float, 1> kFirstLevel{0.0f};
  t.customLevels = kFirstLevel;
  t.customLevelCount = 1;
  t.lattice.noNeighbourStep = true;
  s.subEngineMode = true;
}

bool IntgCode39VoteTableCheck(IntgCode39State& s, int first, int last) {
  const auto& votes = s.filtered.votes;
  uint64_t maxima = 0, chosenTotal = 0;
  for (int col = first; col <= last; ++col) {
    // A copy, so that the start and stop value can be struck out between the end columns without
    // touching the table. Its votes then count neither for nor against a data character.
    std::array<uint32_t, kValues> v = votes[static_cast<size_t>(col)];
    if (col != first && col != last) v[static_cast<size_t>(s.expectedEnd)] = 0;
    // The value of the highest vote among the cells read in the column, held by two of them at least.
    int chosen = -1;
    uint32_t chosenVote = 0;
    for (int row = 0; row < kIntgCode39Rows; ++row) {
      const IntgTrackCell& cell = s.Lattice().At(row, col);
      if (cell.state != kIntgCellMarked && cell.state != kIntgCellColumnResult && cell.state != kIntgCellDecoded) {
        continue;
      }
      if (cell.value < 0 || cell.value >= kValues) continue;
      // The first usable cell is taken even with no votes, so a column fails here only when it
      // holds no readable value.
      if (v[static_cast<size_t>(cell.value)] > chosenVote || chosen < 0) {
        chosen = cell.value;
        chosenVote = v[static_cast<size_t>(cell.value)];
      }
    }
    if (chosen < 0) return false;
    int holders = 0;
    for (int row = 0; row < kIntgCode39Rows; ++row) {
      const IntgTrackCell& cell = s.Lattice().At(row, col);
      if (cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder && cell.value == chosen) ++holders;
    }
    if (holders < 2) return false;
    uint64_t total = 0;
    uint32_t largest = 0;
    for (const uint32_t x : v) {
      total += x;
      largest = std::max(largest, x);
    }
    // The other values together may have at most nine tenths of the chosen one's votes: against
    // 1000, 900 passes and 901 fails.
    if ((total - chosenVote) * 10 > uint64_t{chosenVote} * 9) return false;
    // The largest vote may belong to a value that no cell holds, which is why it is summed apart
    // from the chosen one.
    maxima += largest;
    chosenTotal += chosenVote;
  }
  const int n = last - first;
  // One reading gives a value at most 704 votes, so the average asked of a column takes more than
  // one. Four columns need more than 4096 in all, five more than 3920.
  const uint64_t least = static_cast<uint64_t>(n < 4 ? 1024 : 784) * static_cast<uint64_t>(n + 1);
  // The values held by the cells must also carry more than seven eighths of the strongest votes.
  return maxima > least && chosenTotal * 8 > maxima * 7;
}

}  // namespace kestro
