#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/codabar/codabar.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/integrated/linear/lattice/span_split.h"
#include "decoders/symbology/linear/codabar.h"

namespace kestro {
namespace {

constexpr int kCharacterModules = 13;  // seven elements and the gap, at a wide-to-narrow ratio of 3
constexpr int kFirstPassRows = 3;
constexpr int kSecondPassRows = 20;

// Bits of the Codabar reader settings word.
constexpr int kTightSpansBit = 0;
constexpr int kNoWidthReaderBit = 1;
constexpr int kUndecodableCodabarBit = 6;

constexpr int kQuietSamples = 30;
constexpr int kShortQuietSamples = 10;

// Five samples a module; the sampler only samples, so its span tolerance lets everything pass.
constexpr IntgLineShape kTrackerShape{1.0f / 65, 50, 165, 5, 155, 45, 32, 8, kCharacterModules, 0.5f};
constexpr float kTightSpanTolerance = 0.2f;
constexpr IntgLineShape kSamplerShape{1.0f / 65, 50, 140, 5, 130, 0, 65, 8, kCharacterModules, 100.0f};

IntgCodabarState& Work() {
  // A few hundred KB: kept once in static storage, rather than on the scan thread's stack or the heap.
  static IntgCodabarState work;
  return work;
}

void ConfigureTracker(IntgCodabarState& s, IntgDecodeContext& ctx) {
  const IntgSettings& settings = IntgEngineSettings();
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kTrackerShape);
  if (settings.Bit(IntgSetting::CodabarReaderOptions, kTightSpansBit)) t.tolerance = kTightSpanTolerance;
  s.trackerBuffers.Attach(t);
  t.user = &s;
  t.decode = IntgCodabarReadCharacter;

  IntgAttachLattice(t, {kIntgCodabarRows, kIntgCodabarColumns, s.cells, s.queue, s.columnCounts}, IntgCodabarCellKey,
                    IntgCodabarTerminal);
  t.line = ctx.refined.cross;

  IntgConfigureLineTracker(s.quietSampler, ctx, kSamplerShape);
  s.quietBuffers.Attach(s.quietSampler);
}

IntgCodabarState& StateOf(IntgScanTracker& t) { return *static_cast<IntgCodabarState*>(t.user); }

bool EndsTheReading(const IntgCodabarState& s, int value, int col) {
  return value >= kIntgCodabarFirstLetter && col != s.initialColumn;
}

bool TrackAndAssemble(IntgCodabarState& s, int rowBudget, IntgLatticeSeed seed) {
  IntgRunLatticeRound(s.tracker, s.initialColumn, s.rowEnds, rowBudget, seed);
  return IntgCodabarAssemble(s);
}

// ---- Reading a character ----

// The element widths of each character, and the classes of its six two-element spans: 0 both narrow, 1 one wide, 2
// both wide. The code weighs span j by 4^j.
constexpr bool Wide(uint8_t pattern, int element) {
  return ((pattern >> (codabar::kCharacterElements - 1 - element)) & 1) != 0;
}
constexpr int SpanCode(uint8_t pattern) {
  int code = 0;
  for (int j = 5; j >= 0; --j) code = 4 * code + (Wide(pattern, j) ? 1 : 0) + (Wide(pattern, j + 1) ? 1 : 0);
  return code;
}
constexpr auto kSpanCodes = [] {
  std::array<int, codabar::kPatterns.size()> codes{};
  for (size_t v = 0; v < codes.size(); ++v) codes[v] = SpanCode(codabar::kPatterns[v]);
  return codes;
}();
static_assert(kSpanCodes[0] == 2304 && kSpanCodes[19] == 1680, "span classes of '0' and 'D'");

int ValueOfCode(int code) {
  for (size_t v = 0; v < kSpanCodes.size(); ++v) {
    if (kSpanCodes[v] == code) return static_cast<int>(v);
  }
  return -1;
}

constexpr int kSpans = 6;
constexpr int kCodeBase = 4;

// Every character's spans fall into one of these cuts, so a code formed by a cut only meets characters of that cut.
constexpr std::array<IntgSpanSplit, 8> kSplits{{
    {3, 4, 5},
    {2, 4, 5},
    {2, 5, -1},
    {1, 5, -1},
    {0, 5, -1},
    {1, 4, 5},
    {1, 3, 5},
    {0, 4, 5},
}};

int ReadBySpans(IntgScanTracker& t) {
  const int f = t.firstEdge;
  if (f < 0 || f + kSpans + 1 >= t.edgeCount) return -1;
  const auto sorted = IntgSortSpans<kSpans>(t.edges, f, 0);
  const IntgBestSplit best = IntgChooseSplit(sorted, kSplits);
  if (best.split == nullptr || best.score.Margin() <= 0) return -1;
  const int value = ValueOfCode(IntgSplitCode(sorted, *best.split, kCodeBase));
  if (value >= 0) t.decodeMargin = best.score.Margin();
  return value;
}

// Bars and spaces judged apart by their widths, when no split of the spans stood out. The widths are whole samples,
// five to a narrow module: the scores' leads and the one-module allowance of three narrow spaces are in those units,
// so that elements of nearly one width are not taken for a wide and a narrow one.
int ReadByWidths(IntgScanTracker& t, const IntgCodabarState& s) {
  constexpr int kFirst = 1;
  constexpr int kEdgeShift = 6;  // edges are in 1/64 sample
  std::copy(s.savedEdges.begin(), s.savedEdges.end(), t.edges.begin());
  t.edgeCount = kIntgCodabarSavedEdges;
  t.firstEdge = kFirst;
  t.lastEdge = kFirst + codabar::kCharacterElements;
  const auto width = [&](int element) {
    return (t.edges[static_cast<size_t>(kFirst + element + 1)] - t.edges[static_cast<size_t>(kFirst + element)]) >>
           kEdgeShift;
  };
  std::array<std::pair<int32_t, int>, 4> bars{};
  std::array<std::pair<int32_t, int>, 3> spaces{};
  for (int k = 0; k < 4; ++k) bars[static_cast<size_t>(k)] = {width(2 * k), 2 * k};
  for (int k = 0; k < 3; ++k) spaces[static_cast<size_t>(k)] = {width(2 * k + 1), 2 * k + 1};
  std::sort(bars.begin(), bars.end());
  std::sort(spaces.begin(), spaces.end());
  const int32_t b0 = bars[0].first, b1 = bars[1].first, b2 = bars[2].first, b3 = bars[3].first;
  const int32_t s0 = spaces[0].first, s1 = spaces[1].first, s2 = spaces[2].first;

  constexpr int32_t kLeastLead = 2;
  const int32_t oneWideBar = (b3 - b2) - (b2 - b0);
  const int32_t threeWideBars = (b1 - b0) - (b3 - b1);
  if (std::abs(oneWideBar - threeWideBars) <= kLeastLead) return -1;
  const bool threeBars = threeWideBars > oneWideBar;
  constexpr int32_t kNarrowAllowance = 5;  // samples: a module
  const std::array<int32_t, 3> spaceScores{s0 - s2 + kNarrowAllowance, (s2 - s1) - (s1 - s0), (s1 - s0) - (s2 - s1)};
  const int wideSpaces =
      static_cast<int>(std::max_element(spaceScores.begin(), spaceScores.end()) - spaceScores.begin());
  for (int k = 0; k < 3; ++k) {
    if (k != wideSpaces &&
        spaceScores[static_cast<size_t>(wideSpaces)] - spaceScores[static_cast<size_t>(k)] <= kLeastLead) {
      return -1;
    }
  }
  int spacesWide = 0;
  if (threeBars) {
    if (wideSpaces != 0) return -1;
  } else {
    spacesWide = wideSpaces == 1 ? 1 : 2;
  }
  uint8_t pattern = 0;
  const auto setWide = [&](int element) {
    pattern |= static_cast<uint8_t>(1U << (codabar::kCharacterElements - 1 - element));
  };
  for (int k = 0; k < (threeBars ? 3 : 1); ++k) setWide(bars[static_cast<size_t>(3 - k)].second);
  for (int k = 0; k < spacesWide; ++k) setWide(spaces[static_cast<size_t>(2 - k)].second);
  t.decodeMargin = 0;
  return ValueOfCode(SpanCode(pattern));
}

}  // namespace

bool IntgCodabarState::SecondAttempt() const { return tracker.lattice.maxPerColumn == kSecondPassRows; }

int IntgCodabarReadCharacter(IntgScanTracker& t) {
  IntgCodabarState& s = StateOf(t);
  if (t.retryFlag != 2) {
    const int value = ReadBySpans(t);
    if (value >= 0) return value;
    const bool widthReader = !IntgEngineSettings().Bit(IntgSetting::CodabarReaderOptions, kNoWidthReaderBit);
    const int from = t.firstEdge - 1;
    if (t.levelIndex == 1 && widthReader && from >= 0 && from + kIntgCodabarSavedEdges <= t.edgeCount) {
      std::copy_n(t.edges.begin() + from, kIntgCodabarSavedEdges, s.savedEdges.begin());
      t.retryFlag = 1;
    }
  }
  if (t.levelIndex < t.levelCount || t.retryFlag == 0) return -1;
  t.retryFlag = 0;
  return ReadByWidths(t, s);
}

int IntgCodabarCellKey(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgCodabarState& s = StateOf(t);
  constexpr int kMarginBase = 31;
  constexpr int kColumnWeight = 32;
  entry.priority = static_cast<int16_t>(kMarginBase - t.decodeMargin + kColumnWeight * std::abs(col - s.initialColumn));
  if (EndsTheReading(s, t.lattice.At(row, col).value, col)) s.rowEnds[static_cast<size_t>(row)] = col;
  return 0;
}

int IntgCodabarTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k) {
  const IntgCodabarState& s = StateOf(t);
  if (!EndsTheReading(s, value, entry.col)) return 0;
  return k == (s.FromStart() ? kIntgNextColumn : kIntgPreviousColumn) ? 1 : 0;
}

IntgCodabarQuiet IntgCodabarQuietZone(IntgCodabarState& s, bool fromStartSide) {
  // The sampler measures the light before its line's start: beyond the character, the line is turned round.
  const bool shortAllowed = s.SecondAttempt() && s.Option(codabar_option::kShortFarQuietZonesBit);
  const IntgQuietZone zone = IntgTrackerSetLine(s.quietSampler, !fromStartSide, kQuietSamples,
                                                shortAllowed ? kShortQuietSamples : kQuietSamples, s.tracker.line);
  switch (zone) {
    case IntgQuietZone::Long:
      return IntgCodabarQuiet::Accepted;
    case IntgQuietZone::Partial:
      return shortAllowed ? IntgCodabarQuiet::Short : IntgCodabarQuiet::Rejected;
    case IntgQuietZone::Short:
      return IntgCodabarQuiet::Rejected;
  }
  return IntgCodabarQuiet::Rejected;
}

void IntgDecodeCodabar(IntgDecodeContext& ctx, IntgCodabarEnd end) {
  IntgRefineCorners(ctx, false, 0.0f);
  IntgCodabarState& s = Work();
  s.ctx = &ctx;
  s.end = end;
  s.options = ctx.params->codabarOptions;
  s.initialColumn = s.FromStart() ? kIntgCodabarFirstColumn : kIntgCodabarLastColumn;
  s.farColumn = kIntgCodabarNoEnd;
  s.text = {};
  ConfigureTracker(s, ctx);

  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) < kIntgCodabarFirstLetter) return;
  if (IntgCodabarQuietZone(s, s.FromStart()) != IntgCodabarQuiet::Accepted) return;
  if (TrackAndAssemble(s, kFirstPassRows, IntgLatticeSeed::Record)) return;
  if (TrackAndAssemble(s, kSecondPassRows, IntgLatticeSeed::Reload)) return;
  if (!IntgLatticeFewMisses(t)) IntgCodabarMarkCutSymbol(s);
  if (IntgEngineSettings().Bit(IntgSetting::UndecodableReports, kUndecodableCodabarBit)) {
    IntgLatticeToQuad(ctx, t, s.FromStart() ? 0 : 1);
  }
}

}  // namespace kestro
