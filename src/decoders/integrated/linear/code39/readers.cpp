#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code39/decode.h"
#include "decoders/integrated/linear/match/elements.h"

namespace kestro {
namespace {

constexpr int kElements = code39::kCharacterElements;
constexpr int kPairs = kElements - 1;
constexpr int kValues = static_cast<int>(code39::kAlphabet.size());

constexpr bool Wide(int value, int element) {
  return ((code39::kPatterns[value] >> (kElements - 1 - element)) & 1) != 0;
}

// A character by the classes of its eight bar-space pairs (0 two narrow elements, 1 one wide, 2 two wide), two bits
// a pair, the first pair least significant.
constexpr std::array<uint16_t, kValues> MakeClassKeys() {
  std::array<uint16_t, kValues> keys{};
  for (int v = 0; v < kValues; ++v) {
    int key = 0;
    for (int i = kPairs - 1; i >= 0; --i) key = key * 4 + (Wide(v, i) ? 1 : 0) + (Wide(v, i + 1) ? 1 : 0);
    keys[static_cast<size_t>(v)] = static_cast<uint16_t>(key);
  }
  return keys;
}
constexpr auto kClassKeys = MakeClassKeys();

constexpr bool ClassKeysAreDistinct() {
  for (int a = 0; a < kValues; ++a) {
    for (int b = a + 1; b < kValues; ++b) {
      if (kClassKeys[static_cast<size_t>(a)] == kClassKeys[static_cast<size_t>(b)]) return false;
    }
  }
  return true;
}
static_assert(ClassKeysAreDistinct());

int ValueOfKey(int key) {
  const auto* it = std::find(kClassKeys.begin(), kClassKeys.end(), key);
  return it == kClassKeys.end() ? -1 : static_cast<int>(it - kClassKeys.begin());
}

// The ways to cut the eight sorted pairs into classes, each by the sorted positions at which its classes end; two
// entries leave out the class of two wide elements.
struct Split {
  std::array<int8_t, 3> ends;
  int8_t count;
};
constexpr std::array<Split, 8> kSplits{{
    {{3, 7, 0}, 2},
    {{3, 6, 7}, 3},
    {{3, 5, 7}, 3},
    {{2, 7, 0}, 2},
    {{2, 6, 7}, 3},
    {{4, 6, 7}, 3},
    {{1, 7, 0}, 2},
    {{4, 5, 7}, 3},
}};

// Settings word Code39ReaderOptionsB.
constexpr int kStrictBit = 0;
constexpr int kNoRereadBit = 1;
constexpr int kRereadLaterBit = 3;
constexpr int32_t kNoConfusableTest = 1;  // Code39ReaderOptions

constexpr int kRereadLevel = 1;
constexpr int kLaterRereadLevel = 2;
constexpr int32_t kAmbiguousWidth = 3;  // |8 w - T|
constexpr int32_t kStrictLeastWidth = 2;
constexpr int32_t kRereadQuality = 1;

// Pairs that one misplaced edge turns into each other: the first member has its first two-element difference
// positive, the second negative.
struct Confusable {
  char first;
  char second;
  int firstElement;  // of the four elements compared
};
constexpr std::array<Confusable, 4> kConfusables{{{'M', '/', 0}, {'C', '$', 0}, {'+', '-', 5}, {'%', '7', 5}}};
constexpr int32_t kConfusableMargin = 5;

IntgCode39State& StateOf(IntgScanTracker& t) { return *static_cast<IntgCode39State*>(t.user); }

bool HasOneCharacter(const IntgScanTracker& t) {
  return t.firstEdge >= 0 && t.lastEdge - t.firstEdge == kElements && t.lastEdge < t.edgeCount &&
         t.lastEdge < static_cast<int>(t.edges.size());
}

int32_t EdgeAt(const IntgScanTracker& t, int i) { return t.edges[static_cast<size_t>(t.firstEdge + i)]; }

std::array<int32_t, kElements> ElementWidths(const IntgScanTracker& t) {
  std::array<int32_t, kElements> w{};
  for (int i = 0; i < kElements; ++i) w[static_cast<size_t>(i)] = EdgeAt(t, i + 1) - EdgeAt(t, i);
  return w;
}

bool IsValue(int value, char c) { return value >= 0 && code39::kAlphabet[static_cast<size_t>(value)] == c; }

// A value found by the re-read must show the element difference that tells it from its partner.
bool PassesConfusableTest(const std::array<int32_t, kElements>& w, int value) {
  for (const Confusable& c : kConfusables) {
    const bool first = IsValue(value, c.first);
    if (!first && !IsValue(value, c.second)) continue;
    const int e = c.firstElement;
    const int32_t d = (w[e] + w[e + 2]) - (w[e + 1] + w[e + 3]);
    return first ? d >= kConfusableMargin : d <= -kConfusableMargin;
  }
  return true;
}

// The narrow/wide split of the saved character: wide above an eighth of the total.
int Reread(IntgScanTracker& t, IntgCode39State& s) {
  t.retryFlag = 0;
  const IntgCode39Reread& saved = s.reread;
  const int from = saved.firstEdge - 1;
  if (from < 0 || from + IntgCode39Reread::kEdges > static_cast<int>(t.edges.size())) return -1;
  std::copy(saved.edges.begin(), saved.edges.end(), t.edges.begin() + from);
  t.firstEdge = saved.firstEdge;
  t.lastEdge = saved.firstEdge + kElements;
  const auto w = ElementWidths(t);
  int32_t total = 0;
  for (const int32_t x : w) total += x;
  const bool strict = IntgEngineSettings().Bit(IntgSetting::Code39ReaderOptionsB, kStrictBit);
  std::array<bool, kElements> wide{};
  int wideCount = 0;
  for (int i = 0; i < kElements; ++i) {
    const int32_t excess = 8 * w[static_cast<size_t>(i)] - total;
    if (std::abs(excess) <= kAmbiguousWidth) return -1;
    if (strict && w[static_cast<size_t>(i)] < kStrictLeastWidth) return -1;
    wide[static_cast<size_t>(i)] = excess > 0;
    wideCount += excess > 0 ? 1 : 0;
  }
  if (wideCount != 3) return -1;
  t.decodeMargin = kRereadQuality;
  int key = 0;
  for (int i = kPairs - 1; i >= 0; --i) key = key * 4 + (wide[i] ? 1 : 0) + (wide[i + 1] ? 1 : 0);
  const int value = ValueOfKey(key);
  if (value < 0) return -1;
  if (strict && !code39::HasWideBars(value)) {
    // All three wide elements are spaces: they must agree.
    int32_t lo = INT32_MAX, hi = 0;
    for (int i = 0; i < kElements; ++i) {
      if (!wide[static_cast<size_t>(i)]) continue;
      lo = std::min(lo, w[static_cast<size_t>(i)]);
      hi = std::max(hi, w[static_cast<size_t>(i)]);
    }
    if ((hi - lo) * 2 > lo) return -1;
  }
  if (IntgEngineSettings()[IntgSetting::Code39ReaderOptions] != kNoConfusableTest && !PassesConfusableTest(w, value)) {
    return -1;
  }
  return value;
}

void SaveForReread(IntgScanTracker& t, IntgCode39State& s) {
  const int from = t.firstEdge - 1;
  if (from < 0 || from + IntgCode39Reread::kEdges > t.edgeCount) return;
  std::copy_n(t.edges.begin() + from, IntgCode39Reread::kEdges, s.reread.edges.begin());
  s.reread.firstEdge = t.firstEdge;
  t.retryFlag = 1;
}

// The margin of the best split of the sorted pairs, and the classes it gives each pair; margin <= 0 decides nothing.
struct Classes {
  int32_t margin = 0;
  std::array<int, kPairs> ofPair{};
};

Classes SplitPairs(const std::array<int32_t, kPairs>& pairs) {
  std::array<int, kPairs> order{};
  for (int i = 0; i < kPairs; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pairs[a] < pairs[b]; });
  const auto sorted = [&](int k) { return pairs[static_cast<size_t>(order[static_cast<size_t>(k)])]; };
  Classes best{INT32_MIN, {}};
  for (const Split& split : kSplits) {
    int32_t step = INT32_MAX, spread = 0;
    int begin = 0;
    for (int c = 0; c < split.count; ++c) {
      const int end = split.ends[static_cast<size_t>(c)];
      spread = std::max(spread, sorted(end) - sorted(begin));
      if (end < kPairs - 1) step = std::min(step, sorted(end + 1) - sorted(end));
      begin = end + 1;
    }
    const int32_t margin = step - spread;
    if (margin <= best.margin) continue;
    best.margin = margin;
    begin = 0;
    for (int c = 0; c < split.count; ++c) {
      const int end = split.ends[static_cast<size_t>(c)];
      for (int k = begin; k <= end; ++k) best.ofPair[static_cast<size_t>(order[static_cast<size_t>(k)])] = c;
      begin = end + 1;
    }
  }
  return best;
}

int RereadLevel() {
  return IntgEngineSettings().Bit(IntgSetting::Code39ReaderOptionsB, kRereadLaterBit) ? kLaterRereadLevel
                                                                                      : kRereadLevel;
}

// ---- The matcher ----

constexpr int32_t kNarrow = kIntgWidthUnit;
constexpr int32_t kWide = 2 * kIntgWidthUnit;
constexpr int32_t kCharacterTotal = 12 * kIntgWidthUnit;
constexpr int32_t kAccept = 179;
constexpr int32_t kAcceptWithMargin = 230;
constexpr int32_t kRunnerUpMargin = 64;
constexpr float kSpaceOnlyRejectedLevel = 0.35f;
constexpr float kLevelTolerance = 0.01f;

struct MatcherPatterns {
  std::array<std::array<int32_t, kElements>, kValues> widths{};
  std::array<std::array<int32_t, kElements>, kValues> weights{};
};
constexpr MatcherPatterns MakeMatcherPatterns() {
  MatcherPatterns m;
  for (int v = 0; v < kValues; ++v) {
    for (int i = 0; i < kElements; ++i) {
      m.widths[v][i] = Wide(v, i) ? kWide : kNarrow;
      m.weights[v][i] = Wide(v, i) ? (i % 2 == 0 ? -1 : 1) : 0;
    }
  }
  return m;
}
constexpr MatcherPatterns kMatcherPatterns = MakeMatcherPatterns();
constexpr std::array<int32_t, kElements> kAllNarrow = {kNarrow, kNarrow, kNarrow, kNarrow, kNarrow,
                                                       kNarrow, kNarrow, kNarrow, kNarrow};

const std::array<IntgPatternEntry, kValues>& MatcherTable() {
  static const auto table = [] {
    std::array<IntgPatternEntry, kValues> rows{};
    for (int v = 0; v < kValues; ++v) rows[v] = {v, kMatcherPatterns.widths[v], kMatcherPatterns.weights[v]};
    return rows;
  }();
  return table;
}

// The element widths, each widened by its contrast against the character's mid grey, so that a blurred narrow element
// that barely reaches its level counts for less.
std::array<int32_t, kElements> ContrastWidths(const IntgScanTracker& t) {
  auto w = ElementWidths(t);
  const int samples = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  if (samples <= 0) return w;
  std::array<int32_t, kElements> extreme{};
  for (int i = 0; i < kElements; ++i) {
    const int a = std::clamp((EdgeAt(t, i) >> 6) + t.samplesPerModule, 0, samples - 1);
    const int b = std::clamp((EdgeAt(t, i + 1) >> 6) + t.samplesPerModule, a + 1, samples);
    const auto first = t.samples.begin() + a, last = t.samples.begin() + b;
    extreme[static_cast<size_t>(i)] = i % 2 == 0 ? *std::min_element(first, last) : *std::max_element(first, last);
  }
  int32_t lightestBar = INT32_MIN, darkestSpace = INT32_MAX;
  for (int i = 0; i < kElements; ++i) {
    if (i % 2 == 0) lightestBar = std::max(lightestBar, extreme[static_cast<size_t>(i)]);
    if (i % 2 == 1) darkestSpace = std::min(darkestSpace, extreme[static_cast<size_t>(i)]);
  }
  const int32_t mid = (lightestBar + darkestSpace) / 2;
  std::array<int32_t, kElements> contrast{};
  int32_t largest = 0;
  for (int i = 0; i < kElements; ++i) {
    const int32_t c = i % 2 == 0 ? mid - extreme[static_cast<size_t>(i)] : extreme[static_cast<size_t>(i)] - mid;
    contrast[static_cast<size_t>(i)] = std::max(c, 0);
    largest = std::max(largest, contrast[static_cast<size_t>(i)]);
  }
  if (largest == 0) return w;  // a flat character: nothing to weigh by
  for (int i = 0; i < kElements; ++i) {
    const int64_t factor = int64_t{contrast[static_cast<size_t>(i)]} * 64 / largest + 128;
    w[static_cast<size_t>(i)] = static_cast<int32_t>((factor * w[static_cast<size_t>(i)]) >> 7);
  }
  return w;
}

// Every wide space wider than every narrow space; the same for bars, except in the characters without wide bars.
bool WideElementsAreWider(const std::array<int32_t, kElements>& w, int value) {
  for (const int parity : {0, 1}) {
    if (parity == 0 && !code39::HasWideBars(value)) continue;
    int32_t narrowest = INT32_MAX, widestNarrow = INT32_MIN;
    for (int i = parity; i < kElements; i += 2) {
      if (Wide(value, i)) {
        narrowest = std::min(narrowest, w[static_cast<size_t>(i)]);
      } else {
        widestNarrow = std::max(widestNarrow, w[static_cast<size_t>(i)]);
      }
    }
    if (narrowest <= widestNarrow) return false;
  }
  return true;
}

}  // namespace

int IntgCode39CharByClasses(IntgScanTracker& t) {
  IntgCode39State& s = StateOf(t);
  // Following the star over a stack: the rows differ beside it.
  if (s.codablockFirstPass) t.lattice.allowValueChange = t.lattice.curCol != s.startColumn;
  if (t.retryFlag == 2) {
    if (t.levelIndex < t.levelCount) return -1;
    return Reread(t, s);
  }
  if (!HasOneCharacter(t)) return -1;
  std::array<int32_t, kPairs> pairs{};
  for (int i = 0; i < kPairs; ++i) pairs[static_cast<size_t>(i)] = EdgeAt(t, i + 2) - EdgeAt(t, i);
  const Classes classes = SplitPairs(pairs);
  if (classes.margin > 0) {
    t.decodeMargin = classes.margin;
    int key = 0;
    for (int i = kPairs - 1; i >= 0; --i) key = key * 4 + classes.ofPair[static_cast<size_t>(i)];
    if (const int value = ValueOfKey(key); value >= 0) return value;
  }
  if (!IntgEngineSettings().Bit(IntgSetting::Code39ReaderOptionsB, kNoRereadBit) && t.levelIndex == RereadLevel()) {
    SaveForReread(t, s);
  }
  return -1;
}

int IntgCode39CharByMatcher(IntgScanTracker& t) {
  if (!HasOneCharacter(t)) return -1;
  const auto widths = ContrastWidths(t);
  std::array<IntgElement, kElements> elements{};
  for (int i = 0; i < kElements; ++i) elements[static_cast<size_t>(i)] = {widths[static_cast<size_t>(i)], 0};
  elements[0].weight = kIntgNoElementWeights;
  if (!IntgNormalizeWidths(elements, kCharacterTotal)) return -1;
  const IntgElementRun run{.elements = elements, .direction = 1};
  IntgMatchRecord plain;
  if (!IntgPatternDistance(plain, run, kAllNarrow)) return -1;
  const int32_t offset = plain.distance - 3 * kIntgWidthUnit;

  IntgMatchList list(2);
  IntgResetMatchList(list);
  if (!IntgMatchPatternTable(run, MatcherTable(), list, IntgPatternDistanceShifted)) return -1;
  t.decodeMargin = 1;
  const IntgMatchRecord& best = list[0];
  const IntgMatchRecord& runnerUp = list[1];
  if (best.Empty() || (!runnerUp.Empty() && best.distance >= runnerUp.distance)) return -1;
  const int32_t b = best.distance - offset;
  const int32_t r = runnerUp.Empty() ? INT32_MAX : runnerUp.distance - offset;
  if (!(b < kAccept || (b < kAcceptWithMargin && r - b > kRunnerUpMargin))) return -1;
  const int value = best.value;
  if (!code39::HasWideBars(value) && std::abs(t.level - kSpaceOnlyRejectedLevel) < kLevelTolerance) return -1;
  std::array<int32_t, kElements> normalised{};
  for (int i = 0; i < kElements; ++i) normalised[static_cast<size_t>(i)] = elements[static_cast<size_t>(i)].width;
  if (!WideElementsAreWider(normalised, value)) return -1;
  std::array<int32_t, kElements> modules{};
  for (int i = 0; i < kElements; ++i) modules[static_cast<size_t>(i)] = Wide(value, i) ? 2 : 1;
  IntgTrackerSetWidths(t, modules);
  return value;
}

int IntgCode39CellHook(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgCode39State& s = StateOf(t);
  const int value = t.lattice.At(row, col).value;
  if (s.codablockRowMode && col == s.startColumn && value != s.codablock.expectedIndicator) {
    // A row of a stack is followed only where it shows its own indicator; the cell leaves the queue.
    --t.lattice.queueCount;
    --t.lattice.columnCounts[static_cast<size_t>(col - 1)];
    return 0;
  }
  const bool firstColumn = col == (s.backward ? kIntgCode39LastColumn : kIntgCode39FirstColumn);
  constexpr int kMatcherBit = 5;
  if (IntgEngineSettings().Bit(IntgSetting::PatternReaders, kMatcherBit) && !s.variant && !s.seeding && firstColumn &&
      value == code39::kStartStop && HasOneCharacter(t)) {
    // The star's narrow elements against its whole span: the character's width in narrow elements.
    int32_t narrow = 0;
    int n = 0;
    for (int i = 0; i < kElements; ++i) {
      if (Wide(code39::kStartStop, i)) continue;
      narrow += EdgeAt(t, i + 1) - EdgeAt(t, i);
      ++n;
    }
    const int32_t span = EdgeAt(t, kElements) - EdgeAt(t, 0);
    if (narrow > 0) {
      s.moduleRatioSum += (n * span + narrow / 2) / narrow;
      s.moduleRatioCount += 1;
    }
  }
  // Columns nearer the start first, and the surer reads: the margin is in edge units (1/64 sample), so a clear read
  // goes ahead of a doubtful one some columns nearer the start. The queue keeps the low 16 bits, signed.
  constexpr int kDistanceBase = 31;
  constexpr int kPerColumn = 32;
  entry.priority = static_cast<int16_t>(kDistanceBase - t.decodeMargin + kPerColumn * std::abs(col - s.startColumn));
  if (value == s.expectedEnd && col != s.startColumn) s.rowEnds[static_cast<size_t>(row)] = col;
  return 0;
}

int IntgCode39IsTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k) {
  const IntgCode39State& s = StateOf(t);
  if (value != s.expectedEnd || s.shortMargin || entry.col == s.startColumn) return 0;
  if (s.variant && s.Option(code39_option::kDollarNoQuietZoneBit)) return 0;
  return k == (s.backward ? kIntgPreviousColumn : kIntgNextColumn) ? 1 : 0;
}

void IntgCode39ResetLattice(IntgCode39State& s) {
  // The margin test picks its lines by value alone: no value may outlive the reading that put it there.
  const size_t reset = IntgTrackerResetLattice(s.tracker, kIntgCode39NoValue);
  for (size_t k = reset; k < s.cells.size(); ++k) s.cells[k].value = kIntgCode39NoValue;
  if (s.variant) {
    for (int row = 0; row <= kIntgCode39Rows; ++row)
      s.Lattice().At(row, kIntgCode39DollarBorderColumn).state = kIntgCellBorder;
  }
  s.rowEnds.fill(kIntgCode39NoEnd);
  if (s.subEngineMode) {
    for (auto& column : s.filtered.votes) column.fill(0);
  }
}

}  // namespace kestro
