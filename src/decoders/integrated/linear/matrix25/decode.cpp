/*
 * Decodes one symbol, starting from a start/stop character that a scan has found. IntgDecodeX2
 * fills a shared state, reads that character and its quiet zone, then follows the symbol over
 * parallel rows and hands the lattice to IntgX2Assemble, with a second round if the first fails.
 * The tracker's hooks read characters, switch the line's width between the initial and the other
 * columns, rank cells and stop a row at its far end. They reach the state through the tracker's
 * user pointer, so that must be set before tracking.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/integrated/linear/lattice/two_wide.h"
#include "decoders/integrated/linear/matrix25/matrix25.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

// Five samples a module; set up with the data unit, which the reset hook exchanges in the initial column.
constexpr IntgLineShape kTrackerShape{kIntgX2DataUnit.stepFraction, 45,   140, 5, 130, 40, 20, 6,
                                      kIntgX2DataUnit.modules,      0.65f};
constexpr int kFirstPassRows = 5;
// SecondAttempt() knows the second round by this number alone, so it must differ from
// kFirstPassRows.
constexpr int kSecondPassRows = 20;
constexpr int kUndecodableX2Bit = 0;  // of IntgSetting::UndecodableReportsOther

IntgX2State& Work() {
  // Several hundred KB: kept once in static storage, rather than on the scan thread's stack or the heap.
  static IntgX2State work;
  return work;
}

IntgX2State& StateOf(IntgScanTracker& t) { return *static_cast<IntgX2State*>(t.user); }
const IntgX2State& StateOf(const IntgScanTracker& t) { return *static_cast<const IntgX2State*>(t.user); }

void LoadUnit(IntgScanTracker& t, const IntgX2Unit& unit) {
  t.modulesPerChar = unit.modules;
  t.moduleFraction = unit.moduleFraction;
  t.stepFraction = unit.stepFraction;
}

void ConfigureTracker(IntgX2State& s, IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kTrackerShape);
  s.trackerBuffers.Attach(t);
  t.user = &s;
  t.decode = IntgX2ReadCharacter;
  t.reset = IntgX2SelectUnit;
  // Must match the unit in kTrackerShape: the first reset in the initial column sees the flag and
  // exchanges the unit.
  s.dataUnit = true;
  IntgAttachLattice(t, {kIntgX2Rows, kIntgX2Columns, s.cells, s.queue, s.columnCounts}, IntgX2CellKey, IntgX2Terminal);
  t.lattice.curCol = s.initialColumn;
  t.line = ctx.refined.cross;
}

bool EndsTheReading(const IntgX2State& s, int value, int col) {
  return value == kIntgX2StartStop && col != s.initialColumn;
}

bool TrackAndAssemble(IntgX2State& s, int rowBudget, IntgLatticeSeed seed) {
  IntgRunLatticeRound(s.tracker, s.initialColumn, s.rowEnds, rowBudget, seed);
  return IntgX2Assemble(s);
}

// ---- Reading a character ----

constexpr unsigned kStartStopPattern = 0b10000;  // a wide bar, then narrow elements
// The index is the character's value, 0 to 9 for digits and 10 for the start/stop, so
// IntgX2ReadCharacter returns a match's position.
constexpr auto kSpanCodes = [] {
  std::array<int, two_of_five::kPatterns.size() + 1> codes{};
  for (size_t v = 0; v < two_of_five::kPatterns.size(); ++v) codes[v] = IntgTwoWideCode(two_of_five::kPatterns[v]);
  codes[kIntgX2StartStop] = IntgTwoWideCode(kStartStopPattern);
  return codes;
}();
static_assert(kSpanCodes[0] == 48 && kSpanCodes[9] == 40 && kSpanCodes[kIntgX2StartStop] == 1,
              "span classes of '0', '9' and the start/stop");

// Every character has two wide elements, so at most one span is both wide.
constexpr std::array<IntgTwoWideCut, 6> kCuts{{{3, 1}, {2, 2}, {2, 1}, {1, 3}, {1, 2}, {0, 4}}};

// In edge units, 1/64 sample: a character stands between narrow elements, its outer side excepted.
constexpr int32_t kMostNeighbour = 640;

// The character's edges are f to f + 5. A digit needs an element on both sides, each under 10
// samples (640 / 64), or two modules. The initial start/stop is tested on its inner side only, as
// its quiet zone lies on the other. A start/stop in another column passes untested; assembly
// checks its quiet zone.
bool NeighboursNarrow(const IntgScanTracker& t, int value) {
  const IntgX2State& s = StateOf(t);
  const int f = t.firstEdge;
  const bool isStartStop = value == kIntgX2StartStop;
  if (isStartStop && t.lattice.curCol != s.initialColumn) return true;
  const auto edge = [&](int i) { return static_cast<int32_t>(t.edges[static_cast<size_t>(i)]); };
  const bool beforeNarrow = f >= 1 && edge(f) - edge(f - 1) < kMostNeighbour;
  const bool afterNarrow = f + 6 < t.edgeCount && edge(f + 6) - edge(f + 5) < kMostNeighbour;
  if (!isStartStop) return beforeNarrow && afterNarrow;
  return s.initialColumn == kIntgX2FirstColumn ? afterNarrow : beforeNarrow;
}

}  // namespace

bool IntgX2State::SecondAttempt() const { return tracker.lattice.maxPerColumn == kSecondPassRows; }

int IntgX2ReadCharacter(IntgScanTracker& t) {
  const int f = t.firstEdge;
  const auto read = IntgReadTwoWide(std::span(t.edges).first(static_cast<size_t>(t.edgeCount)), f, kCuts);
  if (!read) return -1;
  t.decodeMargin = read->margin;
  const auto* found = std::find(kSpanCodes.begin(), kSpanCodes.end(), read->code);
  if (found == kSpanCodes.end()) return -1;
  const int value = static_cast<int>(found - kSpanCodes.begin());
  return NeighboursNarrow(t, value) ? value : -1;
}

uint32_t IntgX2QuietMeasure(const IntgScanTracker& t) {
  constexpr uint32_t kFieldMax = 1023;
  constexpr int kWholeSamples = 6;
  const int f = t.firstEdge;
  const auto edge = [&](int i) { return static_cast<int32_t>(t.edges[static_cast<size_t>(i)]); };
  const auto field = [&](int from, int to) -> uint32_t {
    if (from < 0 || to >= t.edgeCount) return 0;  // no element there to measure
    // Clamping keeps a wide element from spilling into the next field. The top field ends at bit
    // 29, so the value also fits a signed cell word.
    return std::min(kFieldMax, static_cast<uint32_t>(std::max(0, (edge(to) - edge(from)) >> kWholeSamples)));
  };
  return field(f - 1, f) << 20 | field(f + 5, f + 6) << 10 | field(f + 1, f + 5);
}

// A span of 20 gives 260, so a side of 33 samples passes (264) and one of 32 fails (256). A side
// of 0, as for a missing element, cannot pass.
bool IntgX2QuietOk(bool fromStartSide, uint32_t measure) {
  constexpr uint32_t kField = 1023;
  const uint32_t before = (measure >> 20) & kField;
  const uint32_t after = (measure >> 10) & kField;
  const uint32_t span = measure & kField;
  return 13 * span < 8 * (fromStartSide ? before : after);
}

// Both units take five samples a module: 6 modules in 30 steps, 8 in 40. A far start/stop is read
// with the data unit, since only the initial column gets the other.
void IntgX2SelectUnit(IntgScanTracker& t) {
  IntgX2State& s = StateOf(t);
  const bool initial = t.lattice.curCol == s.initialColumn;
  if (!initial && !s.dataUnit) {
    LoadUnit(t, kIntgX2DataUnit);
    s.dataUnit = true;
  } else if (initial && s.dataUnit) {
    LoadUnit(t, kIntgX2StartStopUnit);
    s.dataUnit = false;
  }
}

int IntgX2CellKey(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgX2State& s = StateOf(t);
  constexpr int kMarginBase = 31;
  constexpr int kColumnWeight = 32;
  // Each step away from the initial column adds a band of 32, which margins 0 to 31 cannot leave:
  // margin 5 three columns away gives 31 - 5 + 96 = 122.
  entry.priority = static_cast<int16_t>(kMarginBase - t.decodeMargin + kColumnWeight * std::abs(col - s.initialColumn));
  IntgTrackCell& cell = t.lattice.At(row, col);
  if (cell.value == kIntgX2StartStop) {
    // The cell's edge-count word is free: the lattice keeps no edge counts here.
    cell.edgeCount = static_cast<int32_t>(IntgX2QuietMeasure(t));
    // IntgX2Assemble votes on these ends; a later find in the same row replaces the earlier one.
    if (col != s.initialColumn) s.rowEnds[static_cast<size_t>(row)] = col;
  }
  return 0;
}

// Past a far start/stop only the direction leading further outward gives 1; the way back and the
// neighbouring rows give 0.
int IntgX2Terminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k) {
  const IntgX2State& s = StateOf(t);
  if (!EndsTheReading(s, value, entry.col)) return 0;
  return k == (s.FromStart() ? kIntgNextColumn : kIntgPreviousColumn) ? 1 : 0;
}

void IntgDecodeX2(IntgDecodeContext& ctx, IntgX2End end) {
  IntgRefineCorners(ctx, false, 0.0f);
  IntgX2State& s = Work();
  s.ctx = &ctx;
  s.end = end;
  s.options = ctx.params->x2Options;
  s.initialColumn = s.FromStart() ? kIntgX2FirstColumn : kIntgX2LastColumn;
  // The state is reused between decodes, so the last symbol's far column and text are cleared
  // first.
  s.farColumn = kIntgX2NoEnd;
  s.text = {};
  s.textLength = 0;
  ConfigureTracker(s, ctx);

  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) != kIntgX2StartStop) return;
  if (!IntgX2QuietOk(s.FromStart(), IntgX2QuietMeasure(t))) return;
  if (TrackAndAssemble(s, kFirstPassRows, IntgLatticeSeed::Record)) return;
  // Reloads the seed that the first round recorded, so the two rounds cannot change places.
  if (TrackAndAssemble(s, kSecondPassRows, IntgLatticeSeed::Reload)) return;
  if (!IntgLatticeFewMisses(t)) {
    constexpr float kStartStopReach = 0.928f;  // of the character's line
    const IntgCutSymbolTest test{kIntgX2FirstColumn,
                                 kIntgX2LastColumn,
                                 s.initialColumn,
                                 s.FromStart(),
                                 [](int value) { return value == kIntgX2StartStop; },
                                 kStartStopReach};
    IntgMarkCutSymbol(ctx, t, s.columnCounts, test);
  }
  if (IntgEngineSettings().Bit(IntgSetting::UndecodableReportsOther, kUndecodableX2Bit)) {
    IntgLatticeToQuad(ctx, t, s.FromStart() ? 0 : 1);
  }
}

}  // namespace kestro
