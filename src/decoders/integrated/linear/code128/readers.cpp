#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code128/decode.h"
#include "decoders/integrated/linear/match/elements.h"

namespace kestro {
namespace {

// Value 106 is read from the stop's first six elements.
constexpr int kReadableValues = code128::kStop + 1;
constexpr int kPairs = code128::kCharacterElements - 1;
constexpr int kShortestPair = 2;  // modules
constexpr int kLongestPair = 7;
constexpr int kPairRange = kLongestPair - kShortestPair + 1;

constexpr int PowerOf(int base, int n) { return n == 0 ? 1 : base * PowerOf(base, n - 1); }
constexpr int kPairKeys = PowerOf(kPairRange, kPairs);

// A character by its five bar-space pairs, the first pair least significant. Together with the 11-module total
// the pairs fix the character, as in the standard's reference decode.
constexpr std::array<int8_t, kPairKeys> MakePairTable() {
  std::array<int8_t, kPairKeys> table{};
  table.fill(-1);
  for (int value = 0; value < kReadableValues; ++value) {
    const auto& p = code128::kPatterns[static_cast<size_t>(value)];
    int key = 0;
    for (int i = kPairs - 1; i >= 0; --i) key = key * kPairRange + (p[i] + p[i + 1] - kShortestPair);
    table[static_cast<size_t>(key)] = static_cast<int8_t>(value);
  }
  return table;
}
constexpr auto kPairTable = MakePairTable();

constexpr bool KeysAreDistinct() {
  int filled = 0;
  for (const int8_t v : kPairTable) filled += v >= 0 ? 1 : 0;
  return filled == kReadableValues;
}
static_assert(KeysAreDistinct());

// About 0.325 module per pair, 16.16.
constexpr int32_t kWholeModuleTolerance = 21299;

// The matcher's reference: widths in 1/256 module, and the weight of each element (0 one module wide, -1 a wider
// bar, +1 a wider space).
struct MatcherPatterns {
  std::array<std::array<int32_t, code128::kCharacterElements>, kReadableValues> widths{};
  std::array<std::array<int32_t, code128::kCharacterElements>, kReadableValues> weights{};
};

constexpr MatcherPatterns MakeMatcherPatterns() {
  MatcherPatterns m;
  for (int v = 0; v < kReadableValues; ++v) {
    for (int i = 0; i < code128::kCharacterElements; ++i) {
      const int modules = code128::kPatterns[static_cast<size_t>(v)][static_cast<size_t>(i)];
      m.widths[v][i] = modules * kIntgWidthUnit;
      m.weights[v][i] = modules == 1 ? 0 : (i % 2 == 0 ? -1 : 1);
    }
  }
  return m;
}
constexpr MatcherPatterns kMatcherPatterns = MakeMatcherPatterns();

const std::array<IntgPatternEntry, kReadableValues>& MatcherTable() {
  static const auto table = [] {
    std::array<IntgPatternEntry, kReadableValues> rows{};
    for (int v = 0; v < kReadableValues; ++v) {
      rows[v] = {v, kMatcherPatterns.widths[v], kMatcherPatterns.weights[v]};
    }
    return rows;
  }();
  return table;
}

struct MatchLimits {
  int32_t accept;
  int32_t reject;
};
constexpr int kFineModuleMilli = 1001;     // below: the narrower limits
constexpr int kShiftedModuleMilli = 1201;  // from here bar growth is corrected
constexpr MatchLimits kFineLimits{204, 512};
constexpr MatchLimits kCoarseLimits{281, 422};
constexpr int32_t kCloseRunnerUp = 64;

IntgCode128State& StateOf(IntgScanTracker& t) { return *static_cast<IntgCode128State*>(t.user); }

bool HasOneCharacter(const IntgScanTracker& t) {
  return t.firstEdge >= 0 && t.lastEdge - t.firstEdge == code128::kCharacterElements &&
         t.lastEdge < static_cast<int>(t.edges.size()) && t.lastEdge < t.edgeCount;
}

// Whether a cell holds the pattern that ends the reading: the start when read from the stop, else the stop, or the
// check character's column of the short variant.
bool EndsTheReading(const IntgCode128State& s, int value, int col) {
  switch (s.mode) {
    case IntgCode128Mode::FromStop:
      return code128::IsStart(value);
    case IntgCode128Mode::ShortVariant:
      return col == kIntgCode128ShortCheckColumn;
    case IntgCode128Mode::FromStart:
      return value == code128::kStop;
  }
  return false;
}

}  // namespace

int IntgCode128CharFromPairs(IntgScanTracker& t) {
  if (StateOf(t).codablockFirstPass) {
    // Following the start over a stack: the rows differ in their selector and indicator.
    constexpr int kSelectorColumn = 2, kIndicatorColumn = 3;
    t.lattice.allowValueChange = t.lattice.curCol == kSelectorColumn || t.lattice.curCol == kIndicatorColumn;
  }
  if (!HasOneCharacter(t)) return -1;
  const bool wholeModules = IntgEngineSettings().On(IntgSetting::Code128WholeModuleTolerance);
  const int32_t scale = wholeModules ? IntgTrackerModuleSize(t, kWholeModuleTolerance) : IntgTrackerModuleSizeAny(t);
  if (scale < 0) return -1;
  int key = 0;
  for (int i = kPairs; i >= 1; --i) {
    const int32_t pair = t.widthsOut[static_cast<size_t>(i)];
    if (pair < kShortestPair || pair > kLongestPair) return -1;
    key = key * kPairRange + (pair - kShortestPair);
  }
  return kPairTable[static_cast<size_t>(key)];
}

int IntgCode128CharByMatcher(IntgScanTracker& t) {
  if (!HasOneCharacter(t)) return -1;
  const bool weighted = !t.edgeValues.empty() && t.edgeValues[0] != kIntgNoEdgeValues;
  std::array<IntgElement, code128::kCharacterElements> elements{};
  for (int i = 0; i < code128::kCharacterElements; ++i) {
    const int e = t.firstEdge + i;
    const size_t weightAt = static_cast<size_t>(e + 1);
    elements[i].width = t.edges[static_cast<size_t>(e + 1)] - t.edges[static_cast<size_t>(e)];
    elements[i].weight = weighted && weightAt < t.edgeValues.size() ? t.edgeValues[weightAt] : kIntgNoElementWeights;
  }
  if (!IntgNormalizeWidths(elements, code128::kCharacterModules * kIntgWidthUnit)) return -1;
  const IntgElementRun run{.elements = elements, .direction = 1};
  const auto& table = MatcherTable();
  const MatchLimits limits = t.moduleMilli < kFineModuleMilli ? kFineLimits : kCoarseLimits;
  IntgMatchList list(2);
  IntgResetMatchList(list);
  // A pattern this far off decides nothing below, neither as the best nor as a runner-up close to it.
  for (IntgMatchRecord& r : list.records) r.key = limits.reject + kCloseRunnerUp;
  const IntgDistanceFn distance =
      t.moduleMilli < kShiftedModuleMilli ? IntgPatternDistance : IntgPatternDistanceShifted;
  if (!IntgMatchPatternTable(run, table, list, distance)) return -1;
  if (!t.valuesOut.empty()) t.valuesOut[0] = -1;

  IntgMatchRecord best = list[0];
  IntgMatchRecord runnerUp = list[1];
  if (best.Empty() || (!runnerUp.Empty() && best.distance >= runnerUp.distance)) return -1;
  if (best.distance < limits.accept) {
    IntgTrackerSetWidths(t, std::span(best.reference).first(code128::kCharacterElements));
    return best.value;
  }
  if (best.distance >= limits.reject) return -1;
  // Close to two patterns: the element weights decide.
  const auto weightsFit = [&](IntgMatchRecord& rec) {
    return IntgPatternWeightDistance(rec, run, table[static_cast<size_t>(rec.index)].refWeights) &&
           rec.weightDistance == 0;
  };
  if (weightsFit(best)) return best.value;
  if (!runnerUp.Empty() && runnerUp.distance - best.distance < kCloseRunnerUp && weightsFit(runnerUp)) {
    return runnerUp.value;
  }
  return -1;
}

int IntgCode128CellHook(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgCode128State& s = StateOf(t);
  if (s.codablockMode) {
    // A row of a stack is followed only where it shows its own selector and indicator; the cell leaves the queue.
    constexpr int kSelectorColumn = 1, kIndicatorColumn = 2;
    const int value = t.lattice.At(row, col).value;
    if ((col == kSelectorColumn && value != s.codablock.expectedSelector) ||
        (col == kIndicatorColumn && value != s.codablock.expectedIndicator)) {
      --t.lattice.queueCount;
      --t.lattice.columnCounts[static_cast<size_t>(col - 1)];
      return 0;
    }
  }
  entry.priority = static_cast<int16_t>(std::abs(s.initialColumn - col));
  if (EndsTheReading(s, t.lattice.At(row, col).value, col)) s.rowEnds[static_cast<size_t>(row)] = col;
  return 0;
}

int IntgCode128IsTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k) {
  const IntgCode128State& s = StateOf(t);
  if (k == kIntgNextColumn) {
    return value == code128::kStop || (s.ShortVariant() && entry.col == kIntgCode128ShortCheckColumn) ? 1 : 0;
  }
  if (k == kIntgPreviousColumn) return code128::IsStart(value) ? 1 : 0;
  return 0;
}

void IntgCode128ResetLattice(IntgCode128State& s) {
  IntgTrackerResetLattice(s.tracker);
  s.rowEnds.fill(kIntgCode128NoEnd);
}

}  // namespace kestro
