/*
 * Reads a symbol outwards from the one digit the scan found, the first or the last, and reports it
 * when all seven digits are read and pass the checksum. IntgDecodeXc prepares a static work
 * record, reads the seed digit and walks the lattice in one or two rounds. During the walk the
 * tracker calls back into the functions here to choose a decoder, lengthen a line and turn pair
 * widths into a digit. After a round, IntgXcAssemble finds the end columns, marks the chains
 * between them and takes one digit from each column. The callbacks reach the record through the
 * tracker's user pointer, which must be set before they run.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/korea_post/korea_post.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/symbology/linear/korea_post.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kModifier = 'C';

// A part: the space before the digit and the digit, nine edges. The first digit is its own seven elements.
constexpr int kPartEdges = 9;
constexpr int kFirstDigitEdges = 7;
// A part's 18 modules at 5 samples each make 90 samples, hence the step of 1/90 of the line. The
// 140 samples leave 25 before the part and 25 after it. IntgXcState's tracker buffers are sized
// for the same 140, so the two have to change together.
constexpr IntgLineShape kShape{1.0f / 90, 25, 140, 5, 130, 20, 45, kPartEdges, korea_post::kPartModules, 0.5f};
// Edges of even index end a bar: a part opens with the space before its digit.
constexpr int kFirstEdge = 0;
constexpr float kFirstReadTolerance = 1.0f;  // the found digit's line reaches into the quiet zone
constexpr int kFirstRoundRows = 5;
// Has to differ from the first round's budget, since Report tells the rounds apart by this value.
constexpr int kSecondRoundRows = 20;
constexpr int kLeastColumnVotes = 2;
constexpr float kFoundRegionMargin = 0.5625f;
constexpr int kFarCorners = 2;

// ---- Digit keys ----

// A digit's six pair widths after the space before it, bar and space in turn, each 3, 6 or 9 modules less two, as
// octal digits, the first pair most significant.
constexpr int KeyOf(const std::array<uint8_t, korea_post::kSpaces>& classes) {
  // Bars are one module wide, so a space of s modules makes a pair of s + 1 with the bar before it
  // and again with the bar after it; the same octal digit is therefore appended twice. Digit 0 has
  // spaces of 2, 2 and 8 modules: pairs of 3, 3 and 9, less two 1, 1 and 7, key 0111177.
  int key = 0;
  for (const uint8_t c : classes) {
    const int pair = 1 + korea_post::kSpaceModules[c] - 2;
    key = 64 * key + 8 * pair + pair;
  }
  return key;
}
constexpr auto kKeys = [] {
  std::array<int, 10> keys{};
  for (size_t d = 0; d < keys.size(); ++d) keys[d] = KeyOf(korea_post::kSpaceClasses[d]);
  return keys;
}();
static_assert(kKeys[0] == 0111177 && kKeys[2] == 0441111 && kKeys[9] == 0114444, "the keys of 0, 2 and 9");

// The match is exact: a key that is no digit's gives -1, not the nearest digit.
int DigitOfKey(int key) {
  const auto* found = std::find(kKeys.begin(), kKeys.end(), key);
  return found == kKeys.end() ? -1 : static_cast<int>(found - kKeys.begin());
}

// One record serves all decodes, so IntgDecodeXc has to reset what the previous one left. The text
// a result points to lives here too and lasts until a later decode writes its own.
IntgXcState& Work() {
  static IntgXcState work;  // about 40 KB
  return work;
}

IntgXcState& StateOf(IntgScanTracker& t) { return *static_cast<IntgXcState*>(t.user); }

// The first digit has the quiet zone in front of it, not a space between bars, so its line covers
// seven edges, from the end of its first bar to the end of its last, and the left end is not
// searched for.
void UsePart(IntgScanTracker& t, bool first) {
  t.decode = first ? IntgXcDecodeFirst : IntgXcDecodePart;
  t.edgesPerChar = first ? kFirstDigitEdges : kPartEdges;
  t.endSearch = first ? kIntgFindRightEnd : (kIntgFindLeftEnd | kIntgFindRightEnd);
}

// IntgConfigureLineTracker replaces the whole tracker, so the buffers, the user pointer and the
// callbacks are set after it. IntgAttachLattice turns keepEdgePoints on, so switching it off has
// to follow that call.
void ConfigureTracker(IntgXcState& s, IntgDecodeContext& ctx, bool fromStart) {
  IntgScanTracker& t = s.tracker;
  IntgConfigureLineTracker(t, ctx, kShape);
  s.trackerBuffers.Attach(t);
  t.user = &s;
  t.lastResortAllowed = false;
  t.reset = IntgXcSetPart;
  t.defaultFirstEdge = kFirstEdge;
  if (fromStart) t.tolerance = kFirstReadTolerance;
  IntgAttachLattice(t, {kIntgXcRows, kIntgXcColumns, s.cells, s.queue, s.columnCounts}, IntgXcCellDone,
                    IntgXcIsEndColumn);
  t.lattice.preDecode = IntgXcNextPart;
  t.lattice.keepEdgePoints = false;  // parts abut: the next one starts where a part's line ends
  t.lattice.curCol = s.seedColumn;
  UsePart(t, fromStart);
  t.line = ctx.refined.cross;
}

// Passes no row ends, because IntgXcAssemble finds the symbol's ends by vote from the cells.
bool Round(IntgXcState& s, int rows, IntgLatticeSeed seed) {
  IntgRunLatticeRound(s.tracker, s.seedColumn, {}, rows, seed);
  return IntgXcAssemble(s);
}

// ---- Assembly ----

// Marks the chain from each row's cell in the column away from the seed back to the seed's column; a chain that
// arrives at another value there, or breaks off, is left unmarked.
void MarkChains(IntgXcState& s, const IntgXcEnd& far, const IntgXcEnd& seed) {
  IntgTrackLattice& lattice = s.Lattice();
  struct Saved {
    IntgTrackCell* cell;
    int32_t state;
  };
  // Keeps the state of the visited cells, so that a failed chain can be undone without losing
  // marks set by a chain from an earlier row. Its size also bounds the walk should the links run
  // in a circle.
  std::array<Saved, kIntgXcRows * kIntgXcColumns> saved{};
  const auto inner = [](int row, int col) {
    return row >= 0 && row < kIntgXcRows && col >= kIntgXcFirstColumn && col <= kIntgXcLastColumn;
  };
  for (int row = 0; row < kIntgXcRows; ++row) {
    const IntgTrackCell& start = lattice.At(row, far.column);
    if (start.state < kIntgCellDecoded || start.value != far.value) continue;
    size_t count = 0;
    bool reached = false;
    for (int r = row, c = far.column; count < saved.size();) {
      IntgTrackCell& cell = lattice.At(r, c);
      saved[count++] = {&cell, cell.state};
      cell.state = kIntgCellMarked;
      // The chain stops at the first cell it meets in the seed's column, whatever the row, and
      // stays marked if that cell holds the voted value.
      if (c == seed.column) {
        reached = cell.value == seed.value;
        break;
      }
      if (!inner(cell.fromRow, cell.fromCol)) break;
      r = cell.fromRow;
      c = cell.fromCol;
    }
    if (reached) continue;
    // Undone last to first, so a cell saved twice gets back its oldest state and not the mark.
    while (count > 0) {
      --count;
      saved[count].cell->state = saved[count].state;
    }
  }
}

// The check digit comes last: 1 2 3 4 5 6 sum to 21, so a 9 must follow to make 30, and the text
// is ]XC1234569 with length 10. Reversal moves the six data digits alone and gives ]XC6543219;
// without the check digit the length is 9.
bool WriteText(IntgXcState& s, const std::array<int, kIntgXcDigits>& digits) {
  int sum = 0;
  for (const int d : digits) sum += d;
  if (sum % korea_post::kCheckModulus != 0) return false;
  // The assignment also zeroes the rest of the array. At most 10 of its 11 bytes are then filled,
  // so a zero follows the text.
  s.text = {']', kLetter, kModifier};
  int n = IntgXcState::kIdentifierLength;
  constexpr int kData = kIntgXcDigits - 1;
  for (int i = 0; i < kData; ++i) {
    const int d = digits[static_cast<size_t>(s.Option(korea_post_option::kReversedBit) ? kData - 1 - i : i)];
    s.text[static_cast<size_t>(n++)] = static_cast<uint8_t>('0' + d);
  }
  if (!s.Option(korea_post_option::kNoCheckDigitBit)) s.text[static_cast<size_t>(n++)] = '0' + digits[kData];
  s.textLength = n;
  return true;
}

// Takes the line of the column opposite the seed for the far corners, so the columns must have
// been evaluated before this runs.
void Report(IntgXcState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgScanTracker& t = s.tracker;
  const int farColumn = s.FromStart() ? kIntgXcLastColumn : kIntgXcFirstColumn;
  IntgResult result;
  result.letter = kLetter;
  result.modifier = kModifier;
  result.data = s.text.data();
  result.length = s.textLength;
  IntgScanSegment search;
  IntgMapModuleToImage(ctx, s.Lattice().Result(farColumn).line, search, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  IntgSymbolCornersToResult(ctx, result, s.FromStart() ? 0 : 1);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  // IntgRunLatticeRound stores its row budget in maxPerColumn, so 20 there means the second round.
  const int agreement =
      IntgLatticeAgreement(kIntgXcFirstColumn, kIntgXcLastColumn, t.lattice.cells, kIntgXcRows, kIntgXcColumns,
                           t.lattice.maxPerColumn == kSecondRoundRows, t.lattice.rowSpan);
  result.details = IntgResultDetails::Sized({agreement});
  IntgReportResult(ctx, result);
}

}  // namespace

std::optional<int> IntgXcDigitOfSpaces(const std::array<int, 3>& classes) {
  for (size_t d = 0; d < korea_post::kSpaceClasses.size(); ++d) {
    const auto& c = korea_post::kSpaceClasses[d];
    if (classes[0] == c[0] && classes[1] == c[1] && classes[2] == c[2]) return static_cast<int>(d);
  }
  return std::nullopt;
}

// The digit's line leaves out its first bar. Digit 0 is four bars and spaces of 2, 2 and 8, 16
// modules in all, so its factor is 18 / 15 = 1.2; digit 2, with spaces of 5, 2 and 2, has 18 / 12
// = 1.5.
float IntgXcPartPerDigitLine(int digit) {
  return static_cast<float>(korea_post::kPartModules) / static_cast<float>(korea_post::DigitModules(digit) - 1);
}

// Picks the decoder by the lattice's current column, then uses up the digit that IntgXcNextPart
// left. Clearing it at the end keeps a repeated reset from lengthening the same line twice.
void IntgXcSetPart(IntgScanTracker& t) {
  const bool first = t.lattice.curCol == kIntgXcFirstColumn;
  UsePart(t, first);
  IntgXcState& s = StateOf(t);
  if (s.stretchDigit < 0) return;
  // The line was placed from a first digit's: lengthen it to a whole part ending where the digit ends, the line of
  // the same digit a row away (its start moves) or of the part after it (its end moves).
  const float factor = IntgXcPartPerDigitLine(s.stretchDigit);
  IntgLineF& line = t.line;
  if (first) {
    line.start = TrackPointSum(line.end, TrackPointScaled(TrackPointDifference(line.start, line.end), factor));
  } else {
    line.end = TrackPointSum(line.start, TrackPointScaled(TrackPointDifference(line.end, line.start), factor));
  }
  s.stretchDigit = -1;
}

// Entries 2 to 7 become the key's six octal digits, 3, 6 and 9 modules giving 1, 4 and 7. A value
// outside 0..7 is refused at once because it would spill into the neighbouring octal digit and
// could imitate another key; a wrong one inside the range, such as 2, matches no key.
int IntgXcDecodePart(IntgScanTracker& t) {
  if (IntgTrackerModuleSizeAny(t) < 0) return -1;
  int key = 0;
  for (int i = 2; i <= 7; ++i) {
    const int v = t.widthsOut[static_cast<size_t>(i)] - 2;
    if (v < 0 || v > 7) return -1;
    key = 8 * key + v;
  }
  return DigitOfKey(key);
}

int IntgXcDecodeFirst(IntgScanTracker& t) {
  const int f = t.firstEdge;
  // Edge f ends the digit's first bar, so f - 1, where that bar starts, must exist, and so must f
  // + 6, the end of its last bar.
  if (f < 1 || f + 6 >= t.edgeCount) return -1;
  struct Band {
    int32_t low, high;  // whole samples, bounds included
    int key;
  };
  // At 5 samples a module, pairs of 3, 6 and 9 modules measure 15, 30 and 45 samples, accepted
  // with 4 to either side. A pair of 20 to 25 samples lies between two bands and fails the digit.
  constexpr std::array<Band, 3> kBands{{{11, 19, 1}, {26, 34, 4}, {41, 49, 7}}};
  int key = 0;
  for (int i = f - 1; i <= f + 4; ++i) {
    // Edges are in 1/64 sample and the shift drops the fraction: 1279 units count as 19 samples,
    // still in the first band.
    const int32_t pair = (t.edges[static_cast<size_t>(i + 2)] - t.edges[static_cast<size_t>(i)]) >> 6;
    const auto* band =
        std::find_if(kBands.begin(), kBands.end(), [pair](const Band& b) { return pair >= b.low && pair <= b.high; });
    if (band == kBands.end()) return -1;
    key = 8 * key + band->key;
  }
  return DigitOfKey(key);
}

// Overwrites the previous digit in either case, so a cell outside column 1, or one without a
// digit, leaves -1 and the next line stays as placed.
void IntgXcNextPart(IntgScanTracker& t, IntgQueueEntry& entry) {
  IntgXcState& s = StateOf(t);
  const int value = s.Lattice().At(entry.row, entry.col).value;
  s.stretchDigit = entry.col == kIntgXcFirstColumn && value >= 0 && value <= 9 ? value : -1;
}

// The priority depends on the distance from the seed column alone: 31 in that column, 95 two
// columns away and 31 + 32 * 6 = 223 at the far end, well within int16_t.
int IntgXcCellDone(IntgScanTracker& t, IntgQueueEntry& entry, int, int col) {
  constexpr int kBase = 31;
  constexpr int kPerColumn = 32;
  entry.priority = static_cast<int16_t>(kBase + kPerColumn * std::abs(col - StateOf(t).seedColumn));
  return 0;
}

// Answers 1 for the two steps that would lead onto a border column, from 7 to 8 and from 1 to 0.
int IntgXcIsEndColumn(IntgScanTracker&, const IntgQueueEntry& entry, int, int k) {
  if (k == kIntgNextColumn && entry.col == kIntgXcLastColumn) return 1;
  if (k == kIntgPreviousColumn && entry.col == kIntgXcFirstColumn) return 1;
  return 0;
}

std::optional<IntgXcEnd> IntgXcFindEnd(IntgXcState& s, int from, int to) {
  const int step = from < to ? 1 : -1;
  for (int col = from; col != to + step; col += step) {
    if (s.columnCounts[static_cast<size_t>(col - 1)] == 0) continue;
    std::array<int, kIntgXcRows> values{};
    std::array<int, kIntgXcRows> counts{};
    int distinct = 0;
    for (int row = 0; row < kIntgXcRows; ++row) {
      const IntgTrackCell& cell = s.Lattice().At(row, col);
      if (cell.state == kIntgCellUnvisited) continue;
      int k = 0;
      while (k < distinct && values[static_cast<size_t>(k)] != cell.value) ++k;
      if (k == distinct) values[static_cast<size_t>(distinct++)] = cell.value;
      ++counts[static_cast<size_t>(k)];
    }
    // A column with a count but no visited cell ends the search; the next column is not tried.
    if (distinct == 0) return std::nullopt;
    // Between the first two values a tie goes to the second; a later one needs more cells.
    int winner = 0;
    // Counts of 3, 3 and 3 pick the second value; 3, 3 and 4 pick the third.
    if (distinct > 1 && counts[1] >= counts[0]) winner = 1;
    for (int k = 2; k < distinct; ++k) {
      if (counts[static_cast<size_t>(k)] > counts[static_cast<size_t>(winner)]) winner = k;
    }
    return IntgXcEnd{col, values[static_cast<size_t>(winner)]};
  }
  return std::nullopt;
}

// The ends must lie six columns apart, which leaves just columns 1 and 7, so a partly read symbol
// is refused. Chains are marked before the columns are evaluated. A false return means nothing was
// reported, and the caller may try a larger budget.
bool IntgXcAssemble(IntgXcState& s) {
  const auto low = IntgXcFindEnd(s, kIntgXcFirstColumn, kIntgXcLastColumn);
  const auto high = IntgXcFindEnd(s, kIntgXcLastColumn, kIntgXcFirstColumn);
  if (!low || !high || high->column - low->column != kIntgXcDigits - 1) return false;
  s.low = *low;
  s.high = *high;
  const IntgXcEnd& far = s.FromStart() ? s.high : s.low;
  const IntgXcEnd& seed = s.FromStart() ? s.low : s.high;
  MarkChains(s, far, seed);
  std::array<int, kIntgXcDigits> digits{};
  for (int col = kIntgXcFirstColumn; col <= kIntgXcLastColumn; ++col) {
    if (IntgLatticeEvalColumn(s.tracker, col) < kLeastColumnVotes) return false;
    const int v = s.Lattice().Result(col).value;
    if (v < 0 || v > 9) return false;
    digits[static_cast<size_t>(col - 1)] = v;
  }
  if (!WriteText(s, digits)) return false;
  Report(s);
  return true;
}

// The corners are refined first because ConfigureTracker takes its line from them; the seed column
// is set before that call because the lattice starts there.
void IntgDecodeXc(IntgDecodeContext& ctx, bool fromStart) {
  IntgRefineCorners(ctx, false, 0.0f);
  IntgXcState& s = Work();
  s.ctx = &ctx;
  s.options = ctx.params->xcOptions;
  s.seedColumn = fromStart ? kIntgXcFirstColumn : kIntgXcLastColumn;
  s.stretchDigit = -1;
  s.textLength = 0;
  ConfigureTracker(s, ctx, fromStart);
  IntgScanTracker& t = s.tracker;
  if (IntgTrackerDecode(t) < 0) return;
  // The wider tolerance was for the seed digit alone; the walk uses the shape's 0.5.
  t.tolerance = kShape.tolerance;
  if (Round(s, kFirstRoundRows, IntgLatticeSeed::Record)) return;
  // Reloading relies on the seed the first round recorded, so the rounds cannot be swapped.
  Round(s, kSecondRoundRows, IntgLatticeSeed::Reload);
}

}  // namespace kestro
