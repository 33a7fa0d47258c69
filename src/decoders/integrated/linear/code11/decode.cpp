/*
 * Decodes a Code 11 symbol from one start/stop character that a scan has found. The character is
 * read again on the refined line and its quiet zone checked; then the symbol is tracked over a few
 * rows and, if that reports nothing, over more. The tracker calls back here to read each
 * character, to rank the cells waiting in its queue and to learn where a row ends. Characters are
 * told apart by the widths of four overlapping two-element spans, sorted into classes and looked
 * up by a base 3 code. All working data live in one static state, set up anew for each decode.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code11/code11.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/integrated/linear/lattice/span_split.h"
#include "decoders/symbology/linear/code11.h"

namespace kestro {
namespace {

constexpr int kCharacterModules = 7;  // the start/stop character at a wide-to-narrow ratio of 2
// Five samples a module.
constexpr IntgLineShape kTrackerShape{1.0f / 35, 45, 135, 5, 125, 40, 17, 6, kCharacterModules, 0.65f};
// The two budgets must differ: SecondAttempt tells the passes apart by the budget alone.
constexpr int kFirstPassRows = 3;
constexpr int kSecondPassRows = 20;
constexpr int kUndecodableCode11Bit = 28;

// Every call returns the same object, so one decode must end before another begins, and what a
// decode leaves behind stays until it is overwritten.
IntgCode11State& Work() {
  // Several hundred KB: kept once in static storage, rather than on the scan thread's stack or the heap.
  static IntgCode11State work;
  return work;
}

IntgCode11State& StateOf(IntgScanTracker& t) { return *static_cast<IntgCode11State*>(t.user); }

// Takes its line from ctx.refined, so the corners have to be refined before. The callbacks find
// their state through t.user.
void ConfigureTracker(IntgCode11State& s, IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kTrackerShape);
  s.trackerBuffers.Attach(t);
  t.user = &s;
  t.decode = IntgCode11ReadCharacter;
  IntgAttachLattice(t, {kIntgCode11Rows, kIntgCode11Columns, s.cells, s.queue, s.columnCounts}, IntgCode11CellKey,
                    IntgCode11Terminal);
  t.line = ctx.refined.cross;
}

// Start and stop share one value, so only the column tells the far one from the character where
// tracking began.
bool EndsTheReading(const IntgCode11State& s, int value, int col) {
  return value == kIntgCode11StartStop && col != s.initialColumn;
}

bool TrackAndAssemble(IntgCode11State& s, int rowBudget, IntgLatticeSeed seed) {
  IntgRunLatticeRound(s.tracker, s.initialColumn, s.rowEnds, rowBudget, seed);
  return IntgCode11Assemble(s);
}

// ---- Reading a character ----

// The classes of a character's four two-element spans (0 both narrow, 1 one wide, 2 both wide), span j weighed 3^j.
constexpr bool Wide(unsigned pattern, int element) { return ((pattern >> (4 - element)) & 1) != 0; }
// Neighbouring spans share an element, so one wide element inside the character raises two spans.
// With only the last element wide the classes are 0, 0, 0, 1 and the code is 27; with the third
// and fourth wide they are 0, 1, 2, 1, which gives 3 + 18 + 27 = 48.
constexpr int SpanCode(unsigned pattern) {
  int code = 0;
  for (int j = 3; j >= 0; --j) code = 3 * code + (Wide(pattern, j) ? 1 : 0) + (Wide(pattern, j + 1) ? 1 : 0);
  return code;
}
// The index is the character's value, with the start/stop after the data characters. The codes
// must stay distinct, because the lookup takes the first match.
constexpr auto kSpanCodes = [] {
  std::array<int, code11::kPatterns.size() + 1> codes{};
  for (size_t v = 0; v < code11::kPatterns.size(); ++v) codes[v] = SpanCode(code11::kPatterns[v]);
  codes[kIntgCode11StartStop] = SpanCode(code11::kStartStop);
  return codes;
}();
static_assert(kSpanCodes[0] == 27 && kSpanCodes[kIntgCode11StartStop] == 48, "span classes of '0' and the start");

constexpr int kSpans = 4;
constexpr int kCodeBase = 3;
// How the four spans, sorted by width, may fall into classes. The first number is the index of the
// widest class 0 span, and -1 stands where class 2 is empty; the start/stop, with classes 0, 1, 2,
// 1, needs the last split.
constexpr std::array<IntgSpanSplit, 5> kSplits{{
    {2, 3, -1},
    {1, 3, -1},
    {1, 2, 3},
    {0, 3, -1},
    {0, 2, 3},
}};

// In whole samples.
constexpr int32_t kWideGap = 6;  // a gap this wide decides by the spread alone
constexpr int32_t kSpreadAllowance = 5;
constexpr int32_t kLeastMargin = 2;
constexpr int32_t kLeastSpan = 6;
constexpr int32_t kMostNarrowSpan = 14;

// The mean span of each class, times 6, and whether the classes stand as narrow, one wide and two wide should.
bool ClassesInProportion(const std::array<IntgSortedSpan, kSpans>& sorted, const IntgSpanSplit& split) {
  const auto classes = IntgSpanClasses<kSpans>(split);
  std::array<int32_t, 3> sum{};
  std::array<int32_t, 3> count{};
  for (size_t i = 0; i < sorted.size(); ++i) {
    sum[static_cast<size_t>(classes[i])] += sorted[i].width;
    count[static_cast<size_t>(classes[i])] += 1;
  }
  // Counts of 1, 2 and 3 all divide 6, so the means stay exact in integers. Classes 0 and 1 are
  // divided before any test, so a split must put a span in each of them.
  const auto mean6 = [&](int c) { return 6 * sum[static_cast<size_t>(c)] / count[static_cast<size_t>(c)]; };
  const int32_t a = mean6(0);
  const int32_t b = mean6(1);
  if (10 * b < 13 * a || 10 * b > 40 * a) return false;
  if (count[2] == 0) return true;
  const int32_t w = mean6(2);
  if (10 * w < 15 * a || 10 * w > 70 * a) return false;
  // One wide element adds b - a to a narrow span, so two should give 2b - a, which must lie within
  // a quarter of w. Spans of 10, 15 and 20 samples give 60, 90 and 120, and 12000 lies between
  // 9000 and 15000.
  const int32_t twoUnits = 100 * (2 * b - a);
  return 75 * w <= twoUnits && twoUnits <= 125 * w;
}

int32_t LargestOfClass0(const std::array<IntgSortedSpan, kSpans>& sorted, const IntgSpanSplit& split) {
  return sorted[static_cast<size_t>(split[0])].width;
}

}  // namespace

bool IntgCode11State::SecondAttempt() const { return tracker.lattice.maxPerColumn == kSecondPassRows; }

int IntgCode11ReadCharacter(IntgScanTracker& t) {
  const int f = t.firstEdge;
  // Four spans of two elements reach from edge f to edge f + 5, so that edge must exist.
  if (f < 0 || f + kSpans + 1 >= t.edgeCount) return -1;
  constexpr int kWholeSamples = 6;
  const auto sorted = IntgSortSpans<kSpans>(t.edges, f, kWholeSamples);
  const IntgBestSplit best = IntgChooseSplit(sorted, kSplits);
  if (best.split == nullptr) return -1;
  // With a gap of 7 and a spread of 2 the margin is 5 - 2 = 3 and the reading stands; a spread of
  // 4 leaves 1, too little.
  const int32_t margin = best.score.gap < kWideGap ? best.score.Margin() : kSpreadAllowance - best.score.spread;
  if (margin < kLeastMargin || sorted[0].width < kLeastSpan || LargestOfClass0(sorted, *best.split) > kMostNarrowSpan) {
    return -1;
  }
  if (!ClassesInProportion(sorted, *best.split)) return -1;
  // Kept for IntgCode11CellKey, which ranks the cell by it.
  t.decodeMargin = margin;
  const int code = IntgSplitCode(sorted, *best.split, kCodeBase);
  const auto* found = std::find(kSpanCodes.begin(), kSpanCodes.end(), code);
  return found == kSpanCodes.end() ? -1 : static_cast<int>(found - kSpanCodes.begin());
}

int IntgCode11CellKey(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgCode11State& s = StateOf(t);
  constexpr int kMarginBase = 31;
  constexpr int kColumnWeight = 32;
  // Distance from the initial column outweighs the margin while margins stay within 0 to 31: a
  // margin of 3 two columns away gives 31 - 3 + 64 = 92. The farthest column is 67 away, which
  // still fits 16 bits.
  entry.priority = static_cast<int16_t>(kMarginBase - t.decodeMargin + kColumnWeight * std::abs(col - s.initialColumn));
  // The cell's value must already be in the lattice here. IntgMarkRowChains uses these row ends
  // when the symbol is assembled.
  if (EndsTheReading(s, t.lattice.At(row, col).value, col)) s.rowEnds[static_cast<size_t>(row)] = col;
  return 0;
}

// Only the step outwards past the far start/stop is answered with 1; the other directions from
// that cell get 0.
int IntgCode11Terminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k) {
  const IntgCode11State& s = StateOf(t);
  if (!EndsTheReading(s, value, entry.col)) return 0;
  return k == (s.FromStart() ? kIntgNextColumn : kIntgPreviousColumn) ? 1 : 0;
}

bool IntgCode11QuietZone(const IntgLineF& line, IntgPointF point, bool fromStartSide) {
  // The light must reach 0.8125 of the character's length, about 5.7 modules of the start/stop character.
  constexpr float kLeastReachSquared = 42.25f / 64;
  const IntgPointF e = TrackPointDifference(point, fromStartSide ? line.start : line.end);
  const IntgPointF length = TrackLineVector(line);
  return e.x * e.x + e.y * e.y >= (length.x * length.x + length.y * length.y) * kLeastReachSquared;
}

void IntgDecodeCode11(IntgDecodeContext& ctx, IntgCode11End end) {
  IntgRefineCorners(ctx, false, 0.0f);
  IntgCode11State& s = Work();
  s.ctx = &ctx;
  s.end = end;
  s.options = ctx.params->code11Options;
  // A start grows towards higher columns and a stop towards lower ones, so the data stand in
  // reading order either way.
  s.initialColumn = s.FromStart() ? kIntgCode11FirstColumn : kIntgCode11LastColumn;
  s.farColumn = kIntgCode11NoEnd;
  s.text = {};
  s.textLength = 0;
  ConfigureTracker(s, ctx);

  IntgScanTracker& t = s.tracker;
  // This read also sets the edge points and the line that the quiet zone test uses next.
  if (IntgTrackerDecode(t) != kIntgCode11StartStop) return;
  const IntgPointF outside = s.FromStart() ? t.edgePoints.start : t.edgePoints.end;
  if (!IntgCode11QuietZone(t.line, outside, s.FromStart())) return;
  if (TrackAndAssemble(s, kFirstPassRows, IntgLatticeSeed::Record)) return;
  if (TrackAndAssemble(s, kSecondPassRows, IntgLatticeSeed::Reload)) return;
  // Reached only when both passes reported nothing.
  if (!IntgLatticeFewMisses(t)) {
    constexpr float kStartStopReach = 0.928f;  // of the character's line
    const IntgCutSymbolTest test{kIntgCode11FirstColumn,
                                 kIntgCode11LastColumn,
                                 s.initialColumn,
                                 s.FromStart(),
                                 [](int value) { return value == kIntgCode11StartStop; },
                                 kStartStopReach};
    IntgMarkCutSymbol(ctx, t, s.columnCounts, test);
  }
  if (IntgEngineSettings().Bit(IntgSetting::UndecodableReports, kUndecodableCode11Bit)) {
    IntgLatticeToQuad(ctx, t, s.FromStart() ? 0 : 1);
  }
}

}  // namespace kestro
