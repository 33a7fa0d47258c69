/*
 * Finds Code 93 start/stop characters in a list of edges and drives the template pass that reads
 * the symbol from them. The two scan functions measure six elements against their common width,
 * test the light outside, and hand a fitting place to Register, which may start the decode at
 * once. During the pass the callbacks share IntgTemplateState: CellHook notes where a row met
 * another end character, and FindEnds proves those rows before it votes the columns, finds the far
 * column and checks the side there. Report comes last, since it reads the voted results.
 */
#include "decoders/integrated/linear/code93/code93.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code93/text.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/linear/template/pass.h"
#include "decoders/symbology/linear/code93.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'G';
constexpr int kModules = code93::kCharacterModules;
constexpr int kEdges = code93::kCharacterElements + 1;
constexpr int kPairs = 5;
constexpr int kColumns = 70;
constexpr int kLastDataValue = 52;  // above it, a start/stop character

constexpr int kShortQuietBit = 30;
constexpr int kLatticeCornersCode93Bit = 18;
constexpr int kSecondRoundPerColumn = 20;
constexpr int kShortAcceptances = 5;

bool EndCharacter(int value) { return value > kLastDataValue; }

// ---- Pair widths to values ----

constexpr int kShortestPair = 2, kPairRange = 4;

// Packs five pair widths as base-4 digits after taking 2 off each. Widths 2, 2, 2, 5, 5 become
// digits 0, 0, 0, 3, 3 and key 15; the 1024 keys cover every combination of widths 2 to 5.
constexpr int KeyOfPairs(const std::array<int, kPairs>& pairs) {
  int key = 0;
  for (const int t : pairs) key = key * kPairRange + (t - kShortestPair);
  return key;
}

// Every value by the key of its five pair widths, the first pair most significant.
constexpr std::array<int8_t, 1 << (2 * kPairs)> kValueByKey = [] {
  std::array<int8_t, 1 << (2 * kPairs)> table{};
  table.fill(-1);
  for (size_t v = 0; v < code93::kPatterns.size(); ++v) {
    const auto& p = code93::kPatterns[v];
    std::array<int, kPairs> pairs{};
    // Two neighbouring elements are summed, so a bar that prints wider and a space that shrinks by
    // the same amount leave the pair unchanged.
    for (size_t j = 0; j < kPairs; ++j) pairs[j] = p[j] + p[j + 1];
    table[static_cast<size_t>(KeyOfPairs(pairs))] = static_cast<int8_t>(v);
  }
  return table;
}();
// If two patterns shared a key, the later would overwrite the earlier and the count would fall
// short, stopping the build.
static_assert(std::ranges::count_if(kValueByKey, [](int8_t v) { return v >= 0; }) == code93::kSecondStart + 1,
              "the pair widths tell every value apart");

}  // namespace

int IntgCode93ValueOfPairs(std::span<const int32_t, 5> pairs) {
  std::array<int, kPairs> t{};
  for (size_t j = 0; j < kPairs; ++j) {
    // The range test must come before the key: a width of 6 would give digit 4 and spill into the
    // neighbouring digit, or index past the table when it is the first pair.
    if (pairs[j] < kShortestPair || pairs[j] >= kShortestPair + kPairRange) return -1;
    t[j] = pairs[j];
  }
  return kValueByKey[static_cast<size_t>(KeyOfPairs(t))];
}

int IntgCode93ReadChar(IntgScanTracker& t) {
  if (IntgTrackerModuleSizeAny(t) < 0) return -1;
  return IntgCode93ValueOfPairs(std::span<const int32_t, 5>(t.widthsOut.subspan(1, kPairs)));
}

// Recomputes both sums from right to left. C weighs the data 1 to 20 and starts over; K weighs C
// as 1 and the data from 2, starting over after 15. For data 1, 2 with modulus 47 and extra 0, C
// is 2 x 1 + 1 x 2 = 4 and K is 4 + 2 x 2 + 1 x 3 = 11.
bool IntgCode93CheckChars(std::span<const int32_t> values, int modulus, int extra) {
  // values end with C and K; the data run leftwards until a start/stop character or the front.
  if (values.size() < 2) return false;
  const size_t n = values.size() - 2;
  const int32_t c = values[n], k = values[n + 1];
  int64_t s1 = 0, s2 = c;
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = values[n - 1 - i];
    if (EndCharacter(v)) break;
    s1 += int64_t{v} * static_cast<int64_t>(i % 20 + 1);
    s2 += int64_t{v} * static_cast<int64_t>((i + 1) % 15 + 1);
  }
  return c == s1 % modulus && k == (s2 + extra) % modulus;
}

namespace {

// ---- Scan wrappers ----

// lo x s <= 36 t <= hi x s for each pair.
struct PairBounds {
  std::array<int, kPairs> lo;
  std::array<int, kPairs> hi;
};
// Bounds count 1/36 of the character, a quarter module. The first pair is nominally two modules,
// 8, with 3 either way, and the fourth is five modules, 20. With s = 90 a pair of 20 gives 720,
// inside 450 to 990.
constexpr PairBounds kStartStop{{5, 5, 5, 17, 17}, {11, 11, 11, 23, 23}};
// Nominal pairs of 3, 4, 4, 2 and 2 modules, with the same tolerance of three quarters of a
// module.
constexpr PairBounds kSecondStartStop{{9, 13, 13, 5, 5}, {15, 19, 19, 11, 11}};

bool PairsFit(const std::array<int32_t, kPairs>& t, int32_t s, const PairBounds& b) {
  for (size_t j = 0; j < kPairs; ++j) {
    const int64_t v = 36 * int64_t{t[j]};
    if (v < int64_t{b.lo[j]} * s || v > int64_t{b.hi[j]} * s) return false;
  }
  return true;
}

// The light must reach two thirds of the character, six of its nine modules; with s = 90 that is
// 60.
bool QuietFor(int32_t quiet, int32_t s) { return 9 * int64_t{quiet} >= 6 * int64_t{s}; }

bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

// Registration decides first: a refused candidate is not decoded, and a nonzero RegisterOnly
// setting ends the work after registering. The backward scan passes a start greater than its end.
void Register(IntgDecodeContext& ctx, int32_t start, int32_t end, bool fromStart) {
  if (IntgRegisterLinearCandidate(ctx, start, end, kLetter, 0) && DecodeAllowed()) IntgDecodeCode93(ctx, fromStart);
}

constexpr int kForwardWindow = 7;
constexpr int kBackwardWindow = 8;

}  // namespace

// The six elements lie between p[-7] and p[-1]. One place can be registered twice, as a start if
// light precedes it and as a stop if a termination bar and light follow, because the shape alone
// does not tell the two apart.
void IntgScanCode93Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  const int16_t* const listEnd = edgesEnd;
  IntgWalkEdges(edgesEnd, pairs, kForwardWindow, [&](const int16_t* p) {
    const int32_t s = p[-1] - p[-7];
    if (s < 12) return;
    std::array<int32_t, kPairs> t{};
    for (int j = 0; j < kPairs; ++j) t[static_cast<size_t>(j)] = p[-5 + j] - p[-7 + j];
    const bool plain = PairsFit(t, s, kStartStop);
    if (!plain && !PairsFit(t, s, kSecondStartStop)) return;
    if (p[-8] != kIntgEdgeSentinel && QuietFor(p[-7] - p[-8], s)) Register(ctx, p[-7], p[-1], true);
    // The stop's termination bar and the light after it, when the list goes on that far.
    if (p + 1 < listEnd) {
      // The character's last element plus the termination bar: nominally two modules after the
      // first shape (5 to 11) and three after the second (9 to 15).
      const int64_t u = 36 * int64_t{p[0] - p[-2]};
      const int lo = plain ? 5 : 9, hi = plain ? 11 : 15;
      if (u >= lo * int64_t{s} && u <= hi * int64_t{s} && QuietFor(p[1] - p[0], s)) {
        Register(ctx, p[-7], p[-1], false);
      }
    }
  });
}

// Mirrors the forward walk: the character runs from p[-2] down to p[-8], so pairs are taken from
// the right and the light before it is p[-1] - p[-2]. That light needs an edge of its own, hence
// the longer window.
void IntgScanCode93Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kBackwardWindow, [&](const int16_t* p) {
    const int32_t s = p[-2] - p[-8];
    if (s < 12) return;
    std::array<int32_t, kPairs> t{};
    for (int j = 0; j < kPairs; ++j) t[static_cast<size_t>(j)] = p[-2 - j] - p[-4 - j];
    if (!PairsFit(t, s, kStartStop)) return;
    if (QuietFor(p[-1] - p[-2], s)) Register(ctx, p[-2], p[-8], true);
    // The termination bar and the light after it lie at lower positions here, beyond p[-8], so
    // either edge may be the sentinel instead of a position.
    if (p[-10] != kIntgEdgeSentinel && p[-9] != kIntgEdgeSentinel) {
      const int64_t u = 36 * int64_t{p[-7] - p[-9]};
      if (u >= 5 * int64_t{s} && u <= 11 * int64_t{s} && QuietFor(p[-9] - p[-10], s)) {
        Register(ctx, p[-2], p[-8], false);
      }
    }
  });
}

namespace {

// ---- Side tests ----

// Quarter modules of a width against the character's width W (nine modules).
int32_t QuarterModules(int32_t w, int32_t character) {
  // Zero ends as NotFound in both side tests, and the division below is avoided.
  if (character <= 0) return 0;
  // 589824 is 36 x 2^14, so the shift leaves about 36 w / character, rounded down. For a character
  // of 72 a width of 16 gives 16 x 8192 >> 14 = 8, two modules.
  return static_cast<int32_t>((int64_t{w} * (589824 / character)) >> 14);
}

bool ShortAllowed(const IntgTemplateState& s) {
  return s.Option(kShortQuietBit) && s.Lattice().maxPerColumn == kSecondRoundPerColumn;
}

// z is in quarter modules. From 20, five modules, the side is confirmed; from 8 to 19 it counts as
// short if ShortAllowed agrees and is otherwise not found.
IntgSideCheck JudgeQuiet(const IntgTemplateState& s, int32_t z) {
  const bool shortOk = ShortAllowed(s);
  if (shortOk && z < 8) return IntgSideCheck::NotFound;
  if (z < 20) return shortOk ? IntgSideCheck::ShortQuietZone : IntgSideCheck::NotFound;
  return IntgSideCheck::Confirmed;
}

// The side tracker on the main tracker's line, read at one threshold level.
bool ReadAtLevel(IntgTemplateState& s, IntgScanTracker& side, int level) {
  IntgTrackerCopyLine(side, s.tracker);
  if (!IntgTrackerStep(side, true)) return false;
  // Index and count are set one apart, so the second step ends at the level the caller named. A
  // level of -1 becomes 0.
  side.levelIndex = std::max(level, 0);
  side.levelCount = side.levelIndex + 1;
  return IntgTrackerStep(side, false);
}

IntgSideCheck CheckStart(IntgTemplateState& s, int level) {
  IntgScanTracker& side = s.startSide;
  if (!ReadAtLevel(s, side, level)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  // Edge k - 1 bounds the light before the character and edge k + 6 its far side, so both must
  // exist before they are read.
  if (k < 1 || k + kEdges > side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  return JudgeQuiet(s, QuarterModules(e(0) - e(-1), e(6) - e(0)));
}

IntgSideCheck CheckStop(IntgTemplateState& s, int level, int endValue) {
  IntgScanTracker& side = s.stopSide;
  if (!ReadAtLevel(s, side, level)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  // The termination bar's two edges after the character, and the light beyond it.
  if (k < 0 || k + kEdges + 2 > side.edgeCount) return IntgSideCheck::NotFound;
  if (endValue != code93::kStart && endValue != code93::kSecondStart) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const int32_t w = e(6) - e(0);
  const int32_t termination = QuarterModules(e(7) - e(5), w);
  // The last element plus the bar is nominally 8 quarter modules after kStart and 12 after
  // kSecondStart, with 2 either way, tighter than the 3 the scan allows.
  const int lo = endValue == code93::kStart ? 6 : 10;
  if (termination < lo || termination > lo + 4) return IntgSideCheck::NotFound;
  return JudgeQuiet(s, QuarterModules(e(8) - e(7), w));
}

IntgSideCheck FirstCheckStart(IntgTemplateState& s, IntgScanTracker&) {
  return CheckStart(s, s.tracker.levelIndex - 1);
}
IntgSideCheck FirstCheckStop(IntgTemplateState& s, IntgScanTracker&) {
  return CheckStop(s, s.tracker.levelIndex - 1, s.tracker.lastValue);
}

// ---- Callbacks ----

IntgTemplateState& StateOf(IntgScanTracker& t) { return *static_cast<IntgTemplateState*>(t.user); }

int CellHook(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgTemplateDistancePriority(t, entry, row, col);
  IntgTemplateState& s = StateOf(t);
  // The initial column holds an end character itself, so it is left out; rowEnds has to name the
  // other end. A later cell in the same row replaces an earlier one.
  if (col != s.initialColumn && EndCharacter(t.lattice.At(row, col).value)) s.rowEnds[static_cast<size_t>(row)] = col;
  return 0;
}

// Singles out the neighbour beyond an end character in reading direction: the next column when
// reading from the start, the previous one from the stop. The initial column is exempt, since the
// reading sets out from there.
int IsTerminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k) {
  const IntgTemplateState& s = StateOf(t);
  if (!EndCharacter(value) || entry.col == s.initialColumn) return 0;
  return k == (s.fromStart ? kIntgNextColumn : kIntgPreviousColumn) ? 1 : 0;
}

bool FirstFits(const IntgTemplateState&, int value) { return EndCharacter(value); }

float CutReach(const IntgTemplateState&, const IntgTrackCell& cell) {
  return EndCharacter(cell.value) ? 5.0f / 9 : 1.0f;
}

// ---- Rows proved by their check characters ----

enum class Variant { Standard = 0, SecondStop = 1, SecondStart = 2, SecondBoth = 3 };

// The sum must match the enumerators' numbers: kSecondStart at the low end adds 2 and at the high
// end 1, so both give 3, SecondBoth.
Variant VariantOf(int low, int high) {
  const bool secondLow = low == code93::kSecondStart, secondHigh = high == code93::kSecondStart;
  return static_cast<Variant>((secondLow ? 2 : 0) + (secondHigh ? 1 : 0));
}

bool RowChecks(std::span<const int32_t> values, Variant variant) {
  // values run from the low end character to the high one; the checks read up to the one before it.
  const auto checked = values.first(values.size() - 1);
  switch (variant) {
    case Variant::Standard:
      return IntgCode93CheckChars(checked, code93::kStandardValues, 0);
    case Variant::SecondStop:
      return IntgCode93CheckChars(checked, code93::kExtendedValues, 0);
    case Variant::SecondStart:
      return true;  // corrected instead
    case Variant::SecondBoth:
      return IntgCode93CheckChars(checked, code93::kExtendedValues, 1);
  }
  return false;
}

// Follows one row's chain from its end character back to the other end; marks it when it proves.
void ProveRow(IntgTemplateState& s, int row) {
  const auto otherEnd = [](const IntgTemplateState&, int endColumn, int col, int value) {
    return col != endColumn && EndCharacter(value);
  };
  auto chain = IntgTemplateFollowRow(s, row, otherEnd);
  // At least five columns are needed: two end characters, one data value and the two checks. With
  // low 1 and high 4 the difference is 3 and the row is dropped.
  if (!chain || chain->high - chain->low <= 3 || !chain->Agrees()) return;
  const int lowValue = chain->Value(chain->low), highValue = chain->Value(chain->high);
  if (!EndCharacter(lowValue) || !EndCharacter(highValue)) return;
  const auto rowValues =
      std::span<const int32_t>(chain->values)
          .subspan(static_cast<size_t>(chain->low), static_cast<size_t>(chain->high - chain->low + 1));
  if (!RowChecks(rowValues, VariantOf(lowValue, highValue))) return;
  chain->Mark();
}

// The far column: the first end character after the initial column in reading order, every column before it decided.
int FarColumn(IntgTemplateState& s) {
  IntgTrackLattice& lattice = s.Lattice();
  const IntgTrackCell& initial = lattice.Result(s.initialColumn);
  if (initial.state != kIntgCellColumnResult || !EndCharacter(initial.value)) return -1;
  const int step = s.fromStart ? 1 : -1;
  for (int col = s.initialColumn + step; col >= 1 && col <= s.LastColumn(); col += step) {
    const IntgTrackCell& result = lattice.Result(col);
    // An undecided column before the far end would leave a gap in the values, so the search gives
    // up.
    if (result.state != kIntgCellColumnResult) return -1;
    if (EndCharacter(result.value)) return col;
  }
  return -1;
}

// Maps the flag sum to a printable character: 1 gives '2', 8 gives '9', 9 gives 'A' and 32 gives
// 'P'. ModifierValid has to be asked first, because 24 would give 'H', the same as 16.
uint8_t ModifierOf(const IntgCode93Flags& f) {
  const int m = f.Value();
  if (m == 0) return '0';
  if (m <= 8) return static_cast<uint8_t>(m + 0x31);
  if (m <= 23) return static_cast<uint8_t>(m + 0x38);
  if (m <= 42) return static_cast<uint8_t>(m + 0x30);
  return static_cast<uint8_t>(m + 0x37);
}

// Refuses sums with both FNC1 flags set: 16 + 8 starts the range 24 to 31, and adding 32 moves it
// to 56 to 63.
bool ModifierValid(const IntgCode93Flags& f) {
  const int m = f.Value();
  return !(m >= 24 && m <= 31) && m <= 55;
}

bool Report(IntgTemplateState& s, int farColumn) {
  IntgTrackLattice& lattice = s.Lattice();
  s.farColumn = farColumn;
  // The columns are put in low-to-high order whichever end the pass began from, so the text code
  // finds the start character first.
  s.startColumn = std::min(s.initialColumn, farColumn);
  s.stopColumn = std::max(s.initialColumn, farColumn);
  const int lowValue = lattice.Result(s.startColumn).value, highValue = lattice.Result(s.stopColumn).value;
  std::array<int32_t, kColumns> values{};
  const int count = s.stopColumn - s.startColumn + 1;
  for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = lattice.Result(s.startColumn + i).value;
  const auto symbol = std::span<int32_t>(values).first(static_cast<size_t>(count));

  IntgCode93Flags flags;
  const Variant variant = VariantOf(lowValue, highValue);
  s.textLength = 0;
  IntgCode93Output out{s};
  bool done = false;
  switch (variant) {
    case Variant::Standard:
      done = IntgCode93TextStandard(symbol, out);
      break;
    case Variant::SecondStop:
    case Variant::SecondBoth:
      done = IntgCode93TextExtended(symbol, flags, out);
      break;
    case Variant::SecondStart:
      done = IntgCode93TextCorrected(symbol, flags, out);
      break;
  }
  if (!done) return false;
  if (variant == Variant::SecondBoth) flags.bothSecond = true;
  if (!ModifierValid(flags)) return false;
  if (!out.Finish(flags.wide)) return false;

  IntgTemplateReport report;
  report.letter = kLetter;
  report.modifier = ModifierOf(flags);
  report.exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersCode93Bit);
  report.first = {.slot = 0, .moduleCount = kModules, .traceSteps = 2 * kModules, .sameValueOnly = true};
  report.last = {.slot = 2,
                 .moduleCount = kModules,
                 .useEnd = true,
                 .extendEnd = true,
                 .extendBy = 1,
                 .traceSteps = 2 * kModules,
                 .sameValueOnly = true};
  IntgTemplateReportText(s, report);
  return true;
}

// Rows are proved before the columns are evaluated, so that their marks are in place for the vote.
bool FindEnds(IntgTemplateState& s) {
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    if (s.rowEnds[static_cast<size_t>(row)] != kIntgTemplateNoColumn) ProveRow(s, row);
  }
  for (int col = 1; col <= s.LastColumn(); ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    // A single vote fails the symbol. A column with no votes passes here, and FarColumn gives up
    // if it is left undecided before the far end.
    if (votes != 0 && votes < 2) return false;
  }
  const int farColumn = FarColumn(s);
  if (farColumn < 0) return false;
  int shortAccepted = 0;
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, farColumn);
    if (cell.state == kIntgCellUnvisited || !EndCharacter(cell.value)) continue;
    // The side checks copy their line from the main tracker, so it must first be set to this row's
    // cell.
    IntgTrackerFromCell(s.tracker, cell);
    const IntgSideCheck check = s.fromStart ? CheckStop(s, cell.levelUsed, cell.value) : CheckStart(s, cell.levelUsed);
    if (check == IntgSideCheck::ShortQuietZone) ++shortAccepted;
    // One confirmed row is enough, while short quiet zones need five rows to agree. Report's
    // answer is final: if it fails, no further row is tried.
    if (check == IntgSideCheck::Confirmed || shortAccepted == kShortAcceptances) return Report(s, farColumn);
  }
  return false;
}

constexpr IntgTemplateLine kMainLine{25, 95, 20, 22, kModules, kEdges, 1.0f / kModules, false};

const IntgTemplateMember kCode93{
    .columns = kColumns,
    .stepFraction = 1.0f / (5 * kModules),
    .main = kMainLine,
    .startSide = {55, 125, 55, 22, kModules, kEdges, 1.0f / kModules, false},
    .stopSide = {25, 125, 0, 57, kModules, kEdges, 1.0f / kModules, false},
    .firstRoundPerColumn = 3,
    .read = IntgCode93ReadChar,
    .cell = CellHook,
    .neighbourFilter = IsTerminal,
    .firstFits = FirstFits,
    .checkStart = FirstCheckStart,
    .checkStop = FirstCheckStop,
    .findEnds = FindEnds,
    .cutReach = CutReach,
};

}  // namespace

// fromStart tells the pass which end its first character is, and with it the direction in which
// columns are followed.
void IntgDecodeCode93(IntgDecodeContext& ctx, bool fromStart) {
  IntgTemplateDecode(ctx, kCode93, fromStart, ctx.params->code93Options);
}

void IntgInstallCode93(IntgLinearScanWrappers& wrappers) {
  wrappers.code93 = {IntgScanCode93Forward, IntgScanCode93Backward};
}

}  // namespace kestro
