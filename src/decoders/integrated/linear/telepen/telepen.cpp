/*
 * Finds Telepen start and stop patterns in a scan line's crossings, then reads the symbol behind
 * them and reports its text. The scan wrappers test windows of crossings and pass a match to
 * Register, which starts IntgDecodeTelepen when decoding is on. That runs the shared template pass
 * with kFromStart or kFromStop, whose hooks lead back here: IntgTelepenReadChar reads a character,
 * the side checks measure quiet zones, and FindEnds settles the columns and calls Report. The
 * hooks work on one IntgTemplateState, so they need a pass that has been prepared.
 */
#include "decoders/integrated/linear/telepen/telepen.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/symbology/linear/telepen.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'B';
constexpr int kModules = telepen::kCharacterModules;
constexpr int kStopModules = 15;  // the stop patterns have an odd number of elements and end in a one-module bar
// Columns 1 to 67 take characters, with start, check character and stop among them; the pass
// leaves the first and the last index unused.
constexpr int kColumns = 69;
// An edge count is one more than its element count: 12 elements for a start, 11 for a stop, whose
// last space runs into the quiet zone.
constexpr int kStartEdges = 13;
constexpr int kStopEdges = 12;
constexpr int kUndecodableTelepenBit = 1;
constexpr int kLatticeCornersTelepenBit = 1;
constexpr int kNumericBit = 0;

bool IsStart(int value) { return value >= telepen::kAsciiStart && value <= telepen::kMixedStart; }
// A stop's value is that of its start plus kStopOffset, which lets FindEnds check that the two
// ends belong together.
bool IsStop(int value) {
  return value >= telepen::kAsciiStart + telepen::kStopOffset && value <= telepen::kMixedStart + telepen::kStopOffset;
}
bool IsEnd(int value) { return IsStart(value) || IsStop(value); }

// ---- Scan wrappers ----

constexpr int kWindow = 14;
constexpr int32_t kLeastQuiet = 7;  // exclusive

// Limits in percent of a reference width, both inclusive.
struct Band {
  int32_t lo;
  int32_t hi;
};
// Multiplies instead of dividing, so nothing is rounded away: with s = 160 and the band 8 to 17, a
// pair of 20 gives 2000, which lies between 1280 and 2720.
bool Within(int32_t pair, int32_t s, Band b) { return 100 * pair >= b.lo * s && 100 * pair <= b.hi * s; }

// The six last pairs of a start (or the first six of a stop, read backwards) as a base-3 code of 2, 4 and 6 modules.
int BandedCode(const IntgEdgeWindow& e, std::span<const int> ends, int32_t s, const std::array<Band, 3>& bands) {
  int code = 0;
  for (const int end : ends) {
    const int32_t pair = e.Width(end - 2, end);
    int digit = -1;
    for (int d = 0; d < 3; ++d) {
      if (Within(pair, s, bands[static_cast<size_t>(d)])) digit = d;
    }
    // The bands leave gaps between them, and a pair in a gap, such as one of 19% in TestStart,
    // rejects the whole window.
    if (digit < 0) return -1;
    code = 3 * code + digit;
  }
  return code;
}

// The digits 0, 1 and 2 stand for pairs of 2, 4 and 6 modules, so 5 (000012) is the pairs 2 2 2 2
// 4 6, 37 (001101) is 2 2 4 4 2 4, and 325 (110001) is 4 4 2 2 2 4.
constexpr bool StartCode(int code) { return code == 5 || code == 37 || code == 325; }

bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

void Register(IntgDecodeContext& ctx, int32_t start, int32_t end, bool fromStart) {
  // Registration comes first in the condition, so candidates are still recorded when RegisterOnly
  // keeps the decoder from running.
  if (IntgRegisterLinearCandidate(ctx, start, end, kLetter, 0) && DecodeAllowed()) IntgDecodeTelepen(ctx, fromStart);
}

// Quiet zone At(-14)..At(-13), then a start character At(-13)..At(-1).
void TestStart(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const int32_t q = e.Width(-14, -13);
  const int32_t s = e.Width(-13, -1);
  // The quiet zone must be at least one and a half times the first four elements. These are one
  // module each, which makes it about six modules.
  if (q <= kLeastQuiet || s <= 20 || 6 * e.Width(-13, -9) > 4 * q) return;
  for (const int end : {-11, -10, -9, -8, -7}) {
    if (!Within(e.Width(end - 2, end), s, {8, 17})) return;
  }
  constexpr std::array<int, 6> kEnds{-6, -5, -4, -3, -2, -1};
  // A start is 16 modules wide, so pairs of 2, 4 and 6 modules are nominally 12.5, 25 and 37.5
  // percent of s, near the middle of each band.
  if (!StartCode(BandedCode(e, kEnds, s, {{{8, 17}, {21, 29}, {31, 43}}}))) return;
  Register(ctx, e.Position(-13), e.Position(-1), true);
}

// A stop character At(-13)..At(-3), its closing bar, then the quiet zone At(-2)..At(-1).
// Read forwards the candidate ends where the quiet zone begins; read backwards it ends at the inner edge of the stop's
// last bar, the one next to the quiet zone.
void TestStop(const IntgEdgeWindow& e, IntgDecodeContext& ctx, bool backwards) {
  const int32_t q = e.Width(-2, -1);
  // The closing bar stays out of s, which leaves ten elements of 14 modules. That is why the bands
  // here sit higher than in TestStart: 2, 4 and 6 modules are about 14, 29 and 43 percent.
  const int32_t s = e.Width(-13, -3);
  if (q <= kLeastQuiet || s <= 17 || 6 * e.Width(-6, -2) > 4 * q) return;
  for (const int end : {-2, -3, -4, -5}) {
    if (!Within(e.Width(end - 2, end), s, {10, 19})) return;
  }
  // Read backwards, the stop's first six pairs are a start's last six.
  constexpr std::array<int, 6> kEnds{-6, -7, -8, -9, -10, -11};
  if (!StartCode(BandedCode(e, kEnds, s, {{{10, 19}, {23, 33}, {36, 49}}}))) return;
  // Position undoes the mirroring, so both directions register places on the real line.
  Register(ctx, e.Position(-13), e.Position(backwards ? -3 : -2), false);
}

// ---- Reading a character ----

constexpr int PairDigit(char modules) { return (modules - '2') / 2; }

// Packs a table entry the way IntgTelepenReadChar packs its measured pairs, so that the two can be
// compared: "222246" gives 5.
constexpr int CodeOf(std::string_view pairs) {
  int code = 0;
  for (const char c : pairs) code = 3 * code + PairDigit(c);
  return code;
}

// The element count has to match as well as the code, because leading pairs of 2 modules add only
// zeros: "22" and "222" both pack to 0.
int LookUp(int elements, int code) {
  for (const telepen::Character& c : telepen::kCharacters) {
    if (c.elements == elements && CodeOf(c.pairs) == code) return c.value;
  }
  return -1;
}

// Pair units of 2 modules in whole samples at 5 samples a module; 0 for a width that is no pair.
int PairUnits(int32_t samples) {
  // Two modules are 10 samples, four are 20 and six are 30, each with 4 samples of play. Widths of
  // 15 and 25 fall between the classes and end the count.
  if (samples >= 6 && samples <= 14) return 1;
  if (samples >= 16 && samples <= 24) return 2;
  if (samples >= 26 && samples <= 34) return 3;
  return 0;
}

// Edge indices of one character. In the short form of the stop, widthEnd lies one edge before
// last, because the final bar is not part of the measured 14 modules.
struct Extent {
  int first;
  int last;
  int modules;
  int widthEnd;  // the edge up to which the width is measured
};

// Adds up bar-space pairs from the known edge until they make the 8 units of a 16-module
// character. The left edge is used whenever the search allows it, otherwise the right one. A sum
// that jumps past 8, say from 7 to 9, yields no extent.
std::optional<Extent> FindExtent(const IntgScanTracker& t) {
  const auto e = [&](int i) { return t.edges[static_cast<size_t>(i)]; };
  // Edges carry six fractional bits; the shift leaves whole samples.
  const auto whole = [&](int a, int b) { return (e(b) - e(a)) >> 6; };
  constexpr int kFullCount = kModules / 2;
  if ((t.endSearch & kIntgFindLeftEnd) != 0) {
    const int f = t.firstEdge;
    if (f < 0) return std::nullopt;
    int count = 0, j = f;
    while (count < kFullCount && j + 2 < t.edgeCount) {
      const int units = PairUnits(whole(j, j + 2));
      if (units == 0) break;
      count += units;
      j += 2;
    }
    if (count == kFullCount) return Extent{f, j, kModules, j};
    // The short form: the last counted space and the final bar make a pair, and the quiet zone follows.
    if (count == kFullCount - 1 && j + 2 < t.edgeCount && j >= 1) {
      // Reaching this point with 7 units means that the next bar and the space after it made no
      // pair, as a 5-sample bar and a 40-sample quiet zone would. The space must then be at least
      // twice the closing pair, or the character is merely damaged.
      const int32_t pair = whole(j - 1, j + 1);
      if (pair >= 7 && pair <= 13 && whole(j + 1, j + 2) >= 2 * pair) return Extent{f, j + 1, kModules - 2, j};
    }
    return std::nullopt;
  }
  const int l = t.lastEdge;
  if (l <= 0 || l >= t.edgeCount) return std::nullopt;
  int count = 0, j = l;
  while (count < kFullCount && j - 2 >= 0) {
    const int units = PairUnits(whole(j - 2, j));
    if (units == 0) break;
    count += units;
    j -= 2;
  }
  // Backwards there is no short form: the walk has to end on exactly 16 modules.
  if (count != kFullCount) return std::nullopt;
  return Extent{j, l, kModules, l};
}

}  // namespace

// Measures each pair of neighbouring elements from an edge to the next edge of the same kind, so
// bars that are evenly too wide or too narrow do not change the widths. The pairs overlap, which
// gives one digit fewer than there are elements. The tracker's edge fields are written only once a
// value has been settled.
int IntgTelepenReadChar(IntgScanTracker& t) {
  const auto extent = FindExtent(t);
  if (!extent) return -1;
  const auto e = [&](int i) { return t.edges[static_cast<size_t>(i)]; };
  const int32_t width = (e(extent->widthEnd) - e(extent->first)) >> 6;
  if (width <= 0) return -1;
  // Modules in 256ths per sample. For 16 modules over 80 samples this is 51, so pairs of 10, 20
  // and 30 samples become 510, 1020 and 1530.
  const int32_t scale = 256 * extent->modules / width;
  const int elements = extent->last - extent->first;
  int code = 0;
  for (int i = extent->first; i + 2 <= extent->last; ++i) {
    const int32_t w = scale * ((e(i + 2) - e(i)) >> 6);
    int digit = -1;
    // Each class allows 192 to either side of 512, 1024 or 1536, which is three quarters of a
    // module; anything in between rejects the character.
    if (w >= 320 && w <= 704) digit = 0;
    if (w >= 832 && w <= 1216) digit = 1;
    if (w >= 1344 && w <= 1728) digit = 2;
    if (digit < 0) return -1;
    code = 3 * code + digit;
  }
  int value = LookUp(elements, code);
  if (value == 0) {
    // NUL and 'f' share a pattern: the spaces outweigh the bars in 'f'.
    int32_t bars = 0, spaces = 0;
    for (int i = extent->first; i < extent->last; ++i)
      ((i - extent->first) % 2 == 0 ? bars : spaces) += e(i + 1) - e(i);
    // A ratio below 2:3 either way decides. Bars of 30 against spaces of 50 give 'f', 50 against
    // 30 leave NUL, and 40 against 40 is refused as undecided.
    if (3 * bars < 2 * spaces) {
      value = 102;
    } else if (3 * spaces >= 2 * bars) {
      value = -1;
    }
  } else if (value == telepen::kUnderscore && extent->first >= 1 &&
             e(extent->first) - e(extent->first - 1) > 2 * (e(extent->first + 2) - e(extent->first))) {
    // The ASCII start has the same pairs as the underscore. A space in front of more than twice
    // the first pair, about four modules, can only be a quiet zone, so the character is taken as
    // the start.
    value = telepen::kAsciiStart;
  }
  if (value < 0) return value;
  // Hands the extent back to the tracker, since the number of edges differs from one character to
  // the next.
  t.firstEdge = extent->first;
  t.lastEdge = extent->last;
  t.edgesPerChar = elements + 1;
  return value;
}

namespace {

// ---- Side tests ----

bool ReadAtLevel(IntgTemplateState& s, IntgScanTracker& side, int level) {
  IntgTrackerCopyLine(side, s.tracker);
  if (!IntgTrackerStep(side, true)) return false;
  // The callers pass levelIndex - 1 or a cell's level, and the former is -1 when the index is 0,
  // hence the clamp.
  side.levelIndex = std::max(level, 0);
  side.levelCount = side.levelIndex + 1;
  return IntgTrackerStep(side, false);
}

int32_t QuarterModules(int32_t w, int32_t modules, int32_t width) {
  if (width <= 0) return 0;
  // The result is 4 * w * modules / width, rounded down. With 16 modules over 4096 units, a gap of
  // 1280 gives 20 quarters, or five modules.
  const int64_t k = (int64_t{modules} << 16) / width;
  return static_cast<int32_t>((w * k) >> 14);
}

constexpr int32_t kQuietQuarters = 20;

IntgSideCheck CheckStart(IntgTemplateState& s, int level) {
  IntgScanTracker& side = s.startSide;
  if (!ReadAtLevel(s, side, level)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  // The test reads one edge before the start and twelve after its first, so both must exist before
  // e is used.
  if (k < 1 || k + 12 >= side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  return QuarterModules(e(0) - e(-1), kModules, e(12) - e(0)) >= kQuietQuarters ? IntgSideCheck::Confirmed
                                                                                : IntgSideCheck::NotFound;
}

IntgSideCheck CheckStop(IntgTemplateState& s, int level) {
  IntgScanTracker& side = s.stopSide;
  if (!ReadAtLevel(s, side, level)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  if (k < 0 || k + 12 >= side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  constexpr int kShortModules = kModules - 2;
  const int32_t w = e(10) - e(0);
  // The last space and the closing bar are two modules, 8 quarters, and 5 to 11 are accepted. The
  // pair is checked by itself because the closing bar lies outside the ten elements that set the
  // scale.
  const int32_t lastPair = QuarterModules(e(11) - e(9), kShortModules, w);
  if (lastPair < 5 || lastPair > 11) return IntgSideCheck::NotFound;
  return QuarterModules(e(12) - e(11), kShortModules, w) >= kQuietQuarters ? IntgSideCheck::Confirmed
                                                                           : IntgSideCheck::NotFound;
}

IntgSideCheck FirstCheckStart(IntgTemplateState& s, IntgScanTracker&) {
  return CheckStart(s, s.tracker.levelIndex - 1);
}
IntgSideCheck FirstCheckStop(IntgTemplateState& s, IntgScanTracker&) { return CheckStop(s, s.tracker.levelIndex - 1); }

// ---- Callbacks ----

IntgTemplateState& StateOf(IntgScanTracker& t) { return *static_cast<IntgTemplateState*>(t.user); }

bool FarKind(const IntgTemplateState& s, int value) { return s.fromStart ? IsStop(value) : IsStart(value); }
bool InitialKind(const IntgTemplateState& s, int value) { return s.fromStart ? IsStart(value) : IsStop(value); }

int CellHook(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col) {
  IntgTemplateDistancePriority(t, entry, row, col);
  IntgTemplateState& s = StateOf(t);
  // Remembers where the row met the opposite end. A later hit in the same row replaces the earlier
  // one, and ProveRow starts from what is left here.
  if (FarKind(s, t.lattice.At(row, col).value)) s.rowEnds[static_cast<size_t>(row)] = col;
  return 0;
}

int IsTerminal(IntgScanTracker&, const IntgQueueEntry&, int value, int k) {
  // Nothing of the symbol follows a stop or precedes a start. Other neighbours, such as those in
  // the next row, are not filtered.
  if (k == kIntgNextColumn) return IsStop(value) ? 1 : 0;
  if (k == kIntgPreviousColumn) return IsStart(value) ? 1 : 0;
  return 0;
}

bool FirstFits(const IntgTemplateState& s, int value) { return InitialKind(s, value); }

// IntgTemplateMarkCutSymbol looks this fraction of the cell's line further out: a start or stop
// has little beyond it but its quiet zone, while a data character must have another character.
float CutReach(const IntgTemplateState&, const IntgTrackCell& cell) { return IsEnd(cell.value) ? 0.312f : 1.0f; }

// ---- Rows proved by their check character ----

void ProveRow(IntgTemplateState& s, int row) {
  const auto otherEnd = [](const IntgTemplateState& state, int, int, int value) { return InitialKind(state, value); };
  auto chain = IntgTemplateFollowRow(s, row, otherEnd);
  // The chain needs at least two columns between its ends, one for data and one for the check
  // character.
  if (!chain || chain->high - chain->low <= 2 || !chain->Agrees()) return;
  int sum = 0;
  for (int col = chain->low + 1; col < chain->high; ++col) sum += chain->Value(col);
  // The check character is part of the sum, so a good row comes to a multiple of the modulus. Data
  // 65 and 66 make 131; with a check of 123 the sum is 254, twice 127.
  if (sum % telepen::kCheckModulus != 0) return;
  chain->Mark();
}

// Walks outwards from the initial column to the first column whose result is the opposite end. A
// column without a result on the way gives -1, so no character can be missing from the text.
int FarColumn(IntgTemplateState& s) {
  IntgTrackLattice& lattice = s.Lattice();
  const IntgTrackCell& initial = lattice.Result(s.initialColumn);
  if (initial.state != kIntgCellColumnResult || !InitialKind(s, initial.value)) return -1;
  const int step = s.fromStart ? 1 : -1;
  for (int col = s.initialColumn + step; col >= 1 && col <= s.LastColumn(); col += step) {
    const IntgTrackCell& result = lattice.Result(col);
    if (result.state != kIntgCellColumnResult) return -1;
    if (FarKind(s, result.value)) return col;
  }
  return -1;
}

enum class Reading { Ascii = 0, Numeric = 1, AsciiThenNumeric = 2 };

// Values 17 to 26 are a digit followed by X, so 20 gives "3X". From 27 on they are digit pairs: 27
// is "00", 69 is "42" and 126 is "99". The rest go out as they are.
bool PutNumeric(IntgTemplateState& s, int v) {
  if (v <= telepen::kDle || v == 127) return s.Put(static_cast<uint8_t>(v));
  if (v <= 26) return s.Put(static_cast<uint8_t>('0' + v - 17)) && s.Put('X');
  const int pair = v - 27;
  return s.Put(static_cast<uint8_t>('0' + pair / 10)) && s.Put(static_cast<uint8_t>('0' + pair % 10));
}

bool Report(IntgTemplateState& s, int farColumn) {
  IntgTrackLattice& lattice = s.Lattice();
  s.farColumn = farColumn;
  s.startColumn = std::min(s.initialColumn, farColumn);
  s.stopColumn = std::max(s.initialColumn, farColumn);
  const int mode = lattice.Result(s.startColumn).value - telepen::kAsciiStart;
  // The option overrides how the data is read, but the modifier below still follows the mode of
  // the printed start.
  Reading reading = s.Option(kNumericBit) ? Reading::Numeric : static_cast<Reading>(mode);
  bool dleSeen = false, asciiOut = false, numericOut = false;
  s.textLength = 0;
  // Stops before the column next to the stop, which holds the check character and is not text.
  for (int col = s.startColumn + 1; col < s.stopColumn - 1; ++col) {
    const int v = lattice.Result(col).value;
    if (v < 0 || v > 127) return false;
    // Only the first DLE can switch the reading; a later one is output as data, as is any DLE in
    // plain ASCII reading.
    const bool dle = v == telepen::kDle && !dleSeen;
    switch (reading) {
      case Reading::Ascii:
        if (!s.Put(static_cast<uint8_t>(v))) return false;
        asciiOut = true;
        break;
      case Reading::AsciiThenNumeric:
        if (dle) {
          dleSeen = true;
          reading = Reading::Numeric;
          break;
        }
        if (!s.Put(static_cast<uint8_t>(v))) return false;
        asciiOut = true;
        break;
      case Reading::Numeric:
        if (dle) {
          dleSeen = true;
          reading = Reading::Ascii;
          break;
        }
        if (!PutNumeric(s, v)) return false;
        numericOut = true;
        break;
    }
  }
  uint8_t modifier = '0';
  if (mode == 1) modifier = asciiOut ? '2' : '1';
  if (mode == 2 && numericOut) modifier = '4';

  IntgTemplateReport report;
  report.letter = kLetter;
  report.modifier = modifier;
  report.exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCornersOther, kLatticeCornersTelepenBit);
  report.first = {.slot = 0, .moduleCount = kModules, .traceSteps = 2 * kModules, .sameValueOnly = true};
  report.last = {.slot = 2, .moduleCount = kModules, .useEnd = true, .traceSteps = 2 * kModules, .sameValueOnly = true};
  IntgTemplateReportText(s, report);
  return true;
}

bool FindEnds(IntgTemplateState& s) {
  // Rows must be proved before the columns are evaluated, so that the marks are in place when the
  // cells vote.
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    if (s.rowEnds[static_cast<size_t>(row)] != kIntgTemplateNoColumn) ProveRow(s, row);
  }
  for (int col = 1; col <= s.LastColumn(); ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    // Zero is tolerated because columns beyond the far end may be empty; FarColumn still insists
    // on results all the way between the ends.
    if (votes != 0 && votes < 2) return false;
  }
  const int farColumn = FarColumn(s);
  if (farColumn < 0) return false;
  const int farValue = s.Lattice().Result(farColumn).value;
  const int initialValue = s.Lattice().Result(s.initialColumn).value;
  const int startValue = s.fromStart ? initialValue : farValue;
  const int stopValue = s.fromStart ? farValue : initialValue;
  if (stopValue != startValue + telepen::kStopOffset) return false;
  for (int row = 0; row < kIntgTemplateRows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, farColumn);
    if (cell.state == kIntgCellUnvisited || cell.value != farValue) continue;
    // The side checks copy their line from the main tracker, so it is moved onto this cell first.
    // The initial end needs no such test here, having been confirmed before the lattice was built.
    IntgTrackerFromCell(s.tracker, cell);
    const IntgSideCheck check = s.fromStart ? CheckStop(s, cell.levelUsed) : CheckStart(s, cell.levelUsed);
    // The first confirmed row settles the matter: if Report fails, no further row is tried.
    if (check == IntgSideCheck::Confirmed) return Report(s, farColumn);
  }
  return false;
}

constexpr IntgTemplateMember Member(int edges) {
  return {
      .columns = kColumns,
      .stepFraction = 1.0f / (5 * kModules),
      .main = {40, 170, 35, 40, kModules, edges, 1.0f / kModules, true},
      .startSide = {55, 175, 55, 40, kModules, kStartEdges, 1.0f / kModules, false},
      .stopSide = {15, 150, 0, 70, kStopModules, kStopEdges, 1.0f / kStopModules, false},
      .mainTolerance = 100.0f,
      .firstRoundPerColumn = 3,
      .storeEdgeCount = 7,
      .read = IntgTelepenReadChar,
      .cell = CellHook,
      .neighbourFilter = IsTerminal,
      .firstFits = FirstFits,
      .checkStart = FirstCheckStart,
      .checkStop = FirstCheckStop,
      .findEnds = FindEnds,
      .cutReach = CutReach,
  };
}
// Both members read with the same function, and the edge count is just the opening value that
// IntgTelepenReadChar replaces with each character it reads.
const IntgTemplateMember kFromStart = Member(kStartEdges);
const IntgTemplateMember kFromStop = Member(kStopEdges);

}  // namespace

// Walks the list once for starts and then again for stops, so every start candidate on the line is
// handled before the first stop.
void IntgScanTelepenForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { TestStart(IntgEdgeWindow::Forward(p), ctx); });
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { TestStop(IntgEdgeWindow::Forward(p), ctx, false); });
}

void IntgScanTelepenBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestStart(IntgEdgeWindow::Mirrored(p, kWindow), ctx); });
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestStop(IntgEdgeWindow::Mirrored(p, kWindow), ctx, true); });
}

void IntgDecodeTelepen(IntgDecodeContext& ctx, bool fromStart) {
  const IntgTemplateOutcome outcome =
      IntgTemplateDecode(ctx, fromStart ? kFromStart : kFromStop, fromStart, ctx.params->telepenOptions);
  // The shared work state is read only if this call tracked something; after an early return it
  // would still hold the lattice of an earlier symbol.
  if (!outcome.reported && outcome.tracked &&
      IntgEngineSettings().Bit(IntgSetting::UndecodableReportsOther, kUndecodableTelepenBit)) {
    IntgLatticeToQuad(ctx, IntgTemplateWork().tracker, fromStart ? 0 : 1);
  }
}

void IntgInstallTelepen(IntgLinearScanWrappers& wrappers) {
  wrappers.telepen = {IntgScanTelepenForward, IntgScanTelepenBackward};
}

}  // namespace kestro
