// The two UPC/EAN character readers and the lattice's callbacks. A tracker reads each character from the side nearer
// the centre of the symbol outwards ("tracker order"), so a first-half character is met from its last printed element.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/match/elements.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/tables.h"

namespace kestro {
namespace {

// Module-size tolerances of the edge-distance reader (16.16), by the tracker's lateral offset.
constexpr int32_t kModuleTolerance = 22937;         // 0.35 module
// The offsets do not run in order of tolerance: 1 gets the tightest limit, 0 the middle one, and
// any other offset the widest.
constexpr int32_t kModuleToleranceOffset1 = 16384;  // 0.25
constexpr int32_t kModuleToleranceOther = 29491;    // 0.45

// Matcher limits on the best key, 1/256 module: a clean reading, and a 4-element reading that its weights confirm.
constexpr int32_t kCleanKey = 153;
constexpr int32_t kWeightedKey = 307;
constexpr int32_t kCleanKeyStrict = 102;
constexpr int32_t kWeightedKeyStrict = 153;
// The test against this is "less than", so 1200 is still matched plainly and 1201 is the first
// size to get the correction.
constexpr int kShiftedAboveMilli = 1201;  // larger modules are matched with a bar-growth correction
constexpr int kMatcherReaderBit = 2;      // of the pattern-reader setting, for UPC/EAN

constexpr int kFullElements = upc::kDigitElements;
constexpr int kFewestElements = 2;

// t.user must point to an IntgUpcEanState, because the cast checks nothing.
IntgUpcEanState& StateOf(IntgScanTracker& t) { return *static_cast<IntgUpcEanState*>(t.user); }

// (k16 x width + 2048) >> 12: a width in 1/16 module. A width reaching beyond the edge list counts 0.
int32_t PairSixteenths(const IntgScanTracker& t, int32_t k16, int from, int to) {
  if (from < 0 || to >= t.edgeCount) return 0;
  // k16 is modules per edge unit in 16.16, so dropping 12 bits leaves sixteenths. With 3 units to
  // the module k16 is 21845, and a width of 6 gives (131070 + 2048) >> 12 = 32, two modules.
  const int64_t w = t.edges[static_cast<size_t>(to)] - t.edges[static_cast<size_t>(from)];
  return static_cast<int32_t>((k16 * w + 2048) >> 12);
}

// Each pair spans the character's outermost element and the element beyond it. The chain decode
// subtracts the neighbour's known width from such a sum to get the character's own first width.
void MeasurePairs(const IntgScanTracker& t, int32_t k16, UpcCharMeasure& m) {
  m.entryPair = PairSixteenths(t, k16, t.firstEdge - 1, t.firstEdge + 1);
  m.exitPair = PairSixteenths(t, k16, t.lastEdge - 1, t.lastEdge + 1);
}

struct MatcherLimits {
  int32_t clean;
  int32_t weighted;
};

MatcherLimits Limits() {
  if (IntgEngineSettings()[IntgSetting::StrictUpcEanColumns] != 0) return {kCleanKeyStrict, kWeightedKeyStrict};
  return {kCleanKey, kWeightedKey};
}

// The record that stands, or nothing.
const IntgMatchRecord* Decide(const IntgMatchList& list, int elements) {
  // Needs a list of two records, best first. A tie in both key and weight distance names no winner
  // and is refused.
  const IntgMatchRecord& best = list[0];
  const IntgMatchRecord& second = list[1];
  if (best.Empty()) return nullptr;
  if (!second.Empty() && best.key == second.key && best.weightDistance == second.weightDistance) return nullptr;
  const MatcherLimits limits = Limits();
  const auto secondIfClean = [&](int32_t limit) -> const IntgMatchRecord* {
    if (second.Empty() || second.key >= limit || second.weightDistance != 0) return nullptr;
    return &second;
  };
  // With the normal limits, a 4-element key of 200 is not clean but is below 307, so it stands if
  // its weight distance is 0; otherwise the second record may replace it on the same terms. A
  // shorter run with that key is refused.
  if (best.key >= limits.clean) {
    if (elements != kFullElements || best.key >= limits.weighted) return nullptr;
    return best.weightDistance == 0 ? &best : secondIfClean(limits.weighted);
  }
  // A short run must agree with its weights even when its key is clean; a full run with a clean
  // key stands without that.
  if (elements < kFullElements && best.weightDistance != 0) return secondIfClean(limits.clean);
  return &best;
}

}  // namespace

int IntgUpcReadCharacterTd(IntgScanTracker& t) {
  IntgUpcEanState& s = StateOf(t);
  const int32_t tolerance = t.lateralOffset == 0   ? kModuleTolerance
                            : t.lateralOffset == 1 ? kModuleToleranceOffset1
                                                   : kModuleToleranceOther;
  const int32_t k16 = IntgTrackerModuleSize(t, tolerance);
  if (k16 < 0 || t.widthsOut.size() < 4) return -1;
  UpcCharMeasure m;
  for (int i = 0; i < 3; ++i) m.distances[static_cast<size_t>(i)] = t.widthsOut[static_cast<size_t>(i + 1)];
  const int value = upc_ean_tables::ValueOfDistances(m.distances);
  if (value < 0) return -1;
  MeasurePairs(t, k16, m);
  // Written only on success. IntgUpcStoreCellMeasure copies it into the cell, so it has to run
  // before another character is read.
  s.lastMeasure = m;
  return value;
}

int IntgUpcReadCharacterMatch(IntgScanTracker& t) {
  IntgUpcEanState& s = StateOf(t);
  const int elements = t.lastEdge - t.firstEdge;
  // The copy loop below reads edges up to lastEdge, so that index must lie inside the edge list.
  if (elements < kFewestElements || elements > kFullElements || t.firstEdge < 0 || t.lastEdge >= t.edgeCount) {
    return -1;
  }
  const bool weighted = !t.edgeValues.empty() && t.edgeValues[0] != kIntgNoEdgeValues;
  // Runs of 2 or 3 elements are accepted only with edge values, since Decide needs their weights
  // to confirm them.
  if (elements < kFullElements && !weighted) return -1;

  std::array<IntgElement, kFullElements> run{};
  for (int i = 0; i < elements; ++i) {
    const size_t e = static_cast<size_t>(t.firstEdge + i);
    run[static_cast<size_t>(i)] = {t.edges[e + 1] - t.edges[e], weighted ? t.edgeValues[e + 1] : 0};
  }
  if (!weighted) run[0].weight = kIntgNoElementWeights;
  const std::span<IntgElement> widths = std::span(run).first(static_cast<size_t>(elements));
  if (!IntgNormalizeWidths(widths, upc::kDigitModules * kIntgWidthUnit)) return -1;
  // Compared from the last element: tracker order is the printed order reversed.
  const IntgElementRun measured{widths, 0, t.extraA};

  IntgMatchList list(2);
  IntgResetMatchList(list);
  const IntgDistanceFn distance = t.moduleMilli < kShiftedAboveMilli ? IntgPatternDistance : IntgPatternDistanceShifted;
  const IntgPatternTable table = upc_ean_tables::PatternTable(elements);
  std::array<IntgPatternEntry, upc_ean_tables::kMostTreeRows> narrowed{};
  IntgPatternTable matched = table;
  // Only full runs are narrowed. If the search returns nothing, matched becomes an empty span and
  // no pattern is compared, rather than falling back to the whole table.
  if (elements == kFullElements && IntgEngineSettings().Bit(IntgSetting::NarrowPatternLists, kMatcherReaderBit)) {
    const auto found =
        IntgMatchCandidateList(measured, 0, upc_ean_tables::PatternTree(), table, narrowed, Limits().clean);
    matched = std::span(narrowed).first(found ? static_cast<size_t>(*found) : 0);
  }
  IntgMatchPatternTable(measured, matched, list, distance);
  for (IntgMatchRecord& rec : list.records) {
    // rec.index counts rows of matched, which may be the narrowed list, so the weights must be
    // looked up there and not in table.
    if (rec.Empty() || rec.index < 0 || static_cast<size_t>(rec.index) >= matched.size()) continue;
    IntgPatternWeightDistance(rec, measured, matched[static_cast<size_t>(rec.index)].refWeights);
  }
  const IntgMatchRecord* chosen = Decide(list, elements);
  if (chosen == nullptr) return -1;

  // Only a clean best record is fed back to the tracker, as extraA goes into the next character's
  // measurement. A full reading with key 200 still returns its value, but resets extraA to 0 and
  // marks valuesOut[0] with -1.
  if (elements == kFullElements && chosen == &list[0] && chosen->key < Limits().clean) {
    std::array<int32_t, kFullElements> reference{};
    std::copy_n(chosen->reference.begin(), kFullElements, reference.begin());
    IntgTrackerSetWidths(t, reference);
    t.extraA = chosen->shift;
  } else {
    if (!t.valuesOut.empty()) t.valuesOut[0] = -1;
    t.extraA = 0;
  }
  // Counts successful matcher readings only; IntgUpcResolveAmbiguous takes the mean module size
  // from these two sums.
  s.moduleSum += t.moduleMilli;
  s.moduleCount += 1;

  UpcCharMeasure m;
  if (elements == kFullElements) {
    // The distances come from the chosen value's table row, not from the measured edges; only the
    // two outer pairs are measured.
    m.distances = upc_ean_tables::DistancesOf(chosen->value);
    const int32_t span = t.edges[static_cast<size_t>(t.lastEdge)] - t.edges[static_cast<size_t>(t.firstEdge)];
    if (span > 0) MeasurePairs(t, (static_cast<int32_t>(t.modulesPerChar) << 16) / span, m);
  }
  s.lastMeasure = m;
  return chosen->value;
}

int IntgUpcStoreCellMeasure(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgUpcEanState& s = StateOf(t);
  entry.priority = static_cast<int16_t>(col);  // the lowest column first
  // On a reload only the priority is set, so the measure already stored for the cell is kept and
  // lastMeasure is not copied over it.
  if (s.reloading) return 0;
  UpcCharMeasure m = s.lastMeasure;
  // With both digits present, the zero also stops a chain from the right at its first digit, where
  // 0 - 2 is no valid width, and leaves the chain from the left to decide.
  if (s.kind == UpcEanSymbolKind::AddOn2 && col == 2) m.entryPair = 0;  // it borders the quiet zone
  s.Measure(row, col) = m;
  return 0;
}

// Returns 1 also when no other row has been visited. A visited cell counts by its value even if it
// is below the decoded state, which is stricter than the column vote.
int IntgUpcColumnAgrees(IntgScanTracker& t, int row, int col) {
  const IntgTrackLattice& lattice = t.lattice;
  const int value = lattice.At(row, col).value;
  for (int r = 0; r < lattice.rows; ++r) {
    const IntgTrackCell& cell = lattice.At(r, col);
    if (r == row || cell.state == kIntgCellUnvisited || cell.state == kIntgCellBorder) continue;
    if (cell.value != value) return 0;
  }
  return 1;
}

void IntgUpcResetHook(IntgScanTracker& t) { t.edgesPerChar = upc::kDigitElements + 1; }

int IntgUpcFoldAmbiguous(int value) { return upc_ean_tables::Folded(value); }

int IntgUpcIdentity(int value) { return value; }

bool IntgUpcMatcherReader() { return IntgEngineSettings().Bit(IntgSetting::PatternReaders, kMatcherReaderBit); }

}  // namespace kestro
