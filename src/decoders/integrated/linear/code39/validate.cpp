/*
 * Turns the cells tracked for one Code 39 candidate into a reported result or a rejection. The
 * main path validates the row chains, lets the columns vote, finds the stop, tests the margins,
 * then builds the text and reports it. The order matters, because the steps hand their findings on
 * through IntgCode39State: cell states, column results, endColumn, then text. A row of a stack
 * leaves after the margin test, with endColumn set and no text built. A second entry reports a
 * reading from column votes alone and needs neither a stop nor a quiet zone. A true return can
 * also mean that the candidate was consumed without a report here.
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
#include "decoders/integrated/core/track/outline.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code39/decode.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro {
namespace {

constexpr int kLastPassRows = 20;
constexpr int kLeastAdvancingCells = 2;
constexpr int kLeastVotingRows = 2;
constexpr int kStrictVotingRows = 3;
constexpr int kStrictLastPassVotingRows = 5;
constexpr int kShortMarginLeastData = 4;
constexpr int kShortQuietRowsNeeded = 5;
constexpr int kMarginSamples = 32;
constexpr float kFoundRegionMargin = 0.5625f;
constexpr int kFarCorners = 2;
constexpr int kLatticeCornersBit = 5;
constexpr int kStrictBit = 0;  // Code39ReaderOptionsB
constexpr int32_t kDetailsKind = 20;
constexpr int32_t kDollarDetailsKind = 8;
constexpr int kModulesPerColumn = 16;
constexpr int kStopModules = 15;
constexpr uint8_t kLetter = 'A';
constexpr uint8_t kDollarLetter = 'X';
constexpr uint8_t kDollarModifier = '8';
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr uint32_t kForwardColumnVote = kIntgLetterFlagB;
constexpr uint32_t kBackwardColumnVote = kIntgLetterFlagA;

// Characters that one misplaced edge turns into each other, and the partner of each.
constexpr std::string_view kConfusables = "M/C$+-%7";
// The partners sit side by side in kConfusables, so flipping the lowest bit of a position gives
// the other one: '7' is at position 7, 7 ^ 1 is 6, and that is '%'. Returns -1 for a character
// without a partner. The value must be a valid alphabet index, as it is not checked here.
int PartnerOf(int value) {
  const size_t at = kConfusables.find(code39::kAlphabet[static_cast<size_t>(value)]);
  if (at == std::string_view::npos) return -1;
  return static_cast<int>(code39::kAlphabet.find(kConfusables[at ^ 1]));
}

// Cells already marked or turned into a column result count as recorded too, not just freshly
// decoded ones.
bool Recorded(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

// The dollar variant's border is column 11 (2 + 6 + 1, then 2 more), so its scans end at column
// 10; plain Code 39 goes on to column 67.
int LastInnerColumn(const IntgCode39State& s) {
  return s.variant ? kIntgCode39DollarBorderColumn - 1 : kIntgCode39LastColumn;
}

// Follows one row's chain from its end cell back to the start column, marking its cells as validated; a chain that
// does not get there gives its marks back.
void ValidateRow(IntgCode39State& s, int row, int endCol) {
  IntgTrackLattice& lattice = s.Lattice();
  // Holds the cells this call itself marked. Cells marked earlier by another row's chain are not
  // entered, so undoing this chain leaves that row's marks alone.
  std::array<IntgTrackCell*, kIntgCode39Columns * 2> marked{};
  size_t count = 0;
  int r = row, c = endCol;
  bool reached = false;
  // A row of a Codablock A stack shows its indicator at both ends, inside its stars.
  const int secondIndicator = endCol + (s.backward ? 1 : -1);
  // A stack row starts at its indicator instead of a star, so the chain has to arrive at that
  // value there.
  const int expectedStart = s.codablockRowMode ? s.codablock.expectedIndicator : s.expectedEnd;
  // The links between cells are followed as found, and a chain can stay in one column for several
  // steps; the bound makes the walk end even if links form a loop.
  for (int steps = 0; steps < kIntgCode39Rows * kIntgCode39Columns; ++steps) {
    IntgTrackCell& cell = lattice.At(r, c);
    if (!Recorded(cell)) break;
    // Both indicator columns must show the expected value. With a forward row ending in column 20
    // these are the start column and column 19; read backward with the end in column 5, the second
    // is column 6.
    if (s.codablockRowMode && (c == s.startColumn || c == secondIndicator) &&
        cell.value != s.codablock.expectedIndicator) {
      break;
    }
    if (c == s.startColumn) {
      reached = cell.value == expectedStart;
      if (reached) {
        if (cell.state != kIntgCellMarked && count < marked.size()) marked[count++] = &cell;
        cell.state = kIntgCellMarked;
        cell.mark = 1;
      }
      break;
    }
    // An already marked cell keeps its mark but does not stop the walk: this row still has to
    // reach the start column on its own account.
    if (cell.state != kIntgCellMarked) {
      if (count == marked.size()) break;
      marked[count++] = &cell;
      cell.state = kIntgCellMarked;
      // The mark is 1 where the chain steps in from another column, and 0 where it merely came
      // from another row of the same column or has no predecessor.
      cell.mark = cell.fromRow >= 0 && cell.fromCol != c ? 1 : 0;
    }
    // Checked before the link is followed, since it becomes the next lattice index. A cell without
    // a valid predecessor outside the start column ends the walk as a failure.
    if (cell.fromRow < 0 || cell.fromRow >= kIntgCode39Rows || cell.fromCol < kIntgCode39FirstColumn ||
        cell.fromCol > kIntgCode39LastColumn) {
      break;
    }
    r = cell.fromRow;
    c = cell.fromCol;
  }
  if (reached) return;
  // The row also loses its end, so a later look at rowEnds no longer sees it as complete.
  for (size_t i = 0; i < count; ++i) marked[i]->state = kIntgCellDecoded;
  s.rowEnds[static_cast<size_t>(row)] = kIntgCode39NoEnd;
}

// Requires the votes of the columns to be clear enough, with limits that depend on the mode. The
// evaluation leaves the winner's marked count and the runner-up in the lattice, so they have to be
// read before the next column is evaluated.
bool ColumnsAgree(IntgCode39State& s) {
  const IntgSettings& settings = IntgEngineSettings();
  const bool strict = settings.Bit(IntgSetting::Code39ReaderOptionsB, kStrictBit);
  const bool lastPass = s.Lattice().maxPerColumn == kLastPassRows;
  int leastRows = kLeastVotingRows;
  // The sub-engine mode keeps the limit of two rows even under the strict setting. Otherwise a
  // strict reading, or a candidate from the sub-engine, needs three rows, and five on the last
  // pass.
  if (!s.subEngineMode && (s.fromSubEngine || strict))
    leastRows = lastPass ? kStrictLastPassVotingRows : kStrictVotingRows;
  bool toleratedOnce = false;
  const IntgTrackLattice& lattice = s.Lattice();
  for (int col = kIntgCode39FirstColumn; col <= LastInnerColumn(s); ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    // A gap is passed over here because columns beyond the stop may be empty. A gap before the
    // stop is caught later, when the stop is searched over decided columns.
    if (votes == 0) continue;  // no cell read there
    if (votes < 0 || lattice.winnerMarked < kLeastAdvancingCells || votes < leastRows) return false;
    if (lattice.runnerUpVotes >= 2 * votes) return false;
    if (s.subEngineMode) {
      // One vote tighter than the test above: against 3 winning votes a runner-up with 5 fails
      // here, while the normal mode goes on to the next test and fails outright only at 6.
      if (lattice.runnerUpVotes >= 2 * votes - 1) return false;
      continue;
    }
    // The runner-up can outnumber the winner. Strict reading forgives this in one column, and only
    // if a check character can back up the result. Otherwise it is fatal just for a confusable
    // pair: '7' winning with 3 votes against 4 for '%' fails, against 4 for 'A' it passes.
    if (lattice.runnerUpVotes > votes) {
      if (strict) {
        if (!s.CheckInUse() || toleratedOnce) return false;
        toleratedOnce = true;
      } else if (lattice.runnerUpValue >= 0 && lattice.runnerUpValue == PartnerOf(s.Result(col).value)) {
        return false;
      }
    }
  }
  return true;
}

// From the start column towards the end over decided columns only, to the stop; kIntgCode39NoEnd when it is not met.
int FindStopColumn(IntgCode39State& s) {
  const int expectedStart = s.codablockRowMode ? s.codablock.expectedIndicator : s.expectedEnd;
  if (s.Result(s.startColumn).value != expectedStart) return kIntgCode39NoEnd;
  const int step = s.backward ? -1 : 1;
  for (int col = s.startColumn + step; col >= kIntgCode39FirstColumn && col <= LastInnerColumn(s); col += step) {
    const IntgTrackCell& result = s.Result(col);
    if (result.state != kIntgCellColumnResult) return kIntgCode39NoEnd;
    // The first stop character met ends the symbol, so none can lie within the data. An undecided
    // column before it gives no stop at all.
    if (result.value == s.expectedEnd) return col;
  }
  return kIntgCode39NoEnd;
}

// The sub-engine mode's stop: one column short of the first without votes, where a validated cell holds the start or
// stop character, whose geometry the column then takes.
int StopFromVotes(IntgCode39State& s) {
  // The start column is judged by its result value; the walk over the votes begins one column
  // further on.
  if (s.Result(s.startColumn).value != s.expectedEnd) return kIntgCode39NoEnd;
  constexpr int kLeastSpan = 2;
  const int step = s.backward ? -1 : 1;
  int col = s.startColumn + step;
  const auto hasVotes = [&](int c) {
    for (const uint32_t v : s.filtered.votes[static_cast<size_t>(c)]) {
      if (v != 0) return true;
    }
    return false;
  };
  while (col >= kIntgCode39FirstColumn && col <= LastInnerColumn(s) && hasVotes(col)) col += step;
  // The walk ends on the first column without votes, or just outside the range, so the stop is one
  // step back. From start column 1 with votes in columns 2 to 8, col ends at 9 and the stop is 8.
  const int stop = col - step;
  if (std::abs(stop - s.startColumn) < kLeastSpan) return kIntgCode39NoEnd;
  if (!IntgCode39VoteTableCheck(s, std::min(s.startColumn, stop), std::max(s.startColumn, stop))) {
    return kIntgCode39NoEnd;
  }
  // The votes give no position, so the first validated row that holds the expected character in
  // this column supplies the line. Without such a row there is no stop.
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, stop);
    if (cell.state != kIntgCellMarked || cell.value != s.expectedEnd) continue;
    IntgTrackCell& result = s.Result(stop);
    result.value = s.expectedEnd;
    result.state = kIntgCellColumnResult;
    result.line = cell.line;
    return stop;
  }
  return kIntgCode39NoEnd;
}

// One row with an accepted quiet zone is enough. Failing that, five rows with a short one are
// taken together; they need not be adjacent.
bool FarQuietZone(IntgCode39State& s, int stopColumn) {
  int shortOnes = 0;
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, stopColumn);
    if (!Recorded(cell) || cell.value != s.expectedEnd) continue;
    const IntgCode39Quiet quiet = IntgCode39QuietTest(s, cell.line, s.backward);
    if (quiet == IntgCode39Quiet::Accepted) return true;
    if (quiet == IntgCode39Quiet::Short && ++shortOnes == kShortQuietRowsNeeded) return true;
  }
  return false;
}

// The light margins beyond both ends of the symbol, over the rows.
bool MarginsAreLight(IntgCode39State& s) {
  const bool lastPass = s.Lattice().maxPerColumn == kLastPassRows;
  const int shortBit = s.variant ? code39_option::kDollarShortQuietBit : code39_option::kShortQuietBit;
  // The conditional binds weaker than the ||, so shortMargin grants the allowance to plain symbols
  // as well. The sum is only tested against zero below, so two allowances weigh no more than one.
  const int allowance = ((s.variant && s.Option(code39_option::kDollarNoQuietZoneBit)) || s.shortMargin ? 1 : 0) +
                        (lastPass && s.Option(shortBit) ? 1 : 0);
  const int left = std::min(s.startColumn, s.endColumn);
  const int right = std::max(s.startColumn, s.endColumn);
  constexpr int kLeftEnd = 1, kRightEnd = 0;
  const auto light = [&](int mode, int col) {
    return IntgScanProfileEdges(s.tracker, s.cells, mode, col, kIntgCode39Rows, kIntgCode39Columns, s.expectedEnd,
                                kMarginSamples, allowance != 0);
  };
  // A row of a stack starts at its indicator, with its star and no margin before it: only its far end has one.
  if (s.codablockRowMode) return s.backward ? light(kLeftEnd, left) : light(kRightEnd, right);
  return light(kLeftEnd, left) && light(kRightEnd, right);
}

// The data between the two end characters, in message order.
int DataLength(const IntgCode39State& s) { return std::abs(s.endColumn - s.startColumn) - 1; }
// Counts from the lower column whichever way the symbol was read, so backward readings need no
// reversal. With ends in columns 1 and 8 there are six values, in columns 2 to 7. Both ends must
// be set first.
int DataValue(IntgCode39State& s, int i) { return s.Result(std::min(s.startColumn, s.endColumn) + 1 + i).value; }

// The last value must equal the sum of the others modulo 43. For CODE39 the sum is 12 + 24 + 13 +
// 14 + 3 + 9 = 75, and 75 % 43 = 32 calls for 'W'. A lone character is taken as the check of empty
// data and fits only if it is '0'.
bool CheckCharacterFits(IntgCode39State& s) {
  const int n = DataLength(s);
  int sum = 0;
  for (int i = 0; i + 1 < n; ++i) sum += DataValue(s, i);
  return sum % code39::kCheckModulus == DataValue(s, n - 1);
}

// The three lowest option bits form the digit. Removing the check character implies checking it,
// so option value 2 is reported as '3' and 6 as '7'.
uint8_t ModifierOf(const IntgCode39State& s) {
  if (s.variant) return kDollarModifier;
  uint32_t o = static_cast<uint32_t>(s.options);
  if ((o & (1U << code39_option::kCheckRemovedBit)) != 0) o |= 1U << code39_option::kCheckBit;
  return static_cast<uint8_t>(kHexDigits[o & 7]);
}

// Fills the three bytes kept free before the data, so it can run after the text has been
// assembled.
void WriteIdentifier(IntgCode39State& s, uint8_t letter, uint8_t modifier) {
  s.text.bytes[0] = ']';
  s.text.bytes[1] = letter;
  s.text.bytes[2] = modifier;
}

// Changes centre only on the lattice path, where both end columns are traced first and the centre
// is then taken anew from the context. The caller must therefore copy the centre into the result
// after this call.
void PlaceCorners(IntgCode39State& s, IntgResult& result, Point& centre) {
  IntgDecodeContext& ctx = *s.ctx;
  if (!IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersBit)) {
    IntgSymbolCornersToResult(ctx, result, s.backward ? 1 : 0);
    return;
  }
  IntgEdgeTraceSpec first{.slot = 0};
  IntgEdgeTraceSpec last{.slot = kFarCorners};
  IntgLatticeRows(s.tracker, s.startColumn, first);
  IntgLatticeRows(s.tracker, s.endColumn, last);
  centre = IntgQuadCentre(ctx);
  IntgSymbolCornersToResult(ctx, result, 0);
}

// TLC39: a Code 39 symbol of six data characters with a lone 'T' a little beyond its stop announces a MicroPDF417
// component beside it. The 'T' must read on two rows.
bool AnnouncesComponent(IntgCode39State& s) {
  constexpr int kLinkedDataCharacters = 6;
  constexpr int kLinkageValue = 29;  // 'T'
  static_assert(code39::kAlphabet[kLinkageValue] == 'T');
  constexpr float kLinkageGap = 12.5f / 15;  // of the stop's width, after it
  constexpr int kRowsNeeded = 2;
  // Counts the assembled text, so a removed check character is not among the six.
  if (s.variant || s.text.length != kLinkedDataCharacters) return false;
  IntgScanTracker& t = s.tracker;
  // Cell lines run in message order, so the stop's cell is the higher column's and the 'T' lies beyond its end.
  const int stop = std::max(s.startColumn, s.endColumn);
  int rowsWithT = 0;
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, stop);
    if (!Recorded(cell) || cell.value != code39::kStartStop) continue;
    const IntgPointF width = TrackLineVector(cell.line);
    // The window for the 'T' is as wide as the stop and starts 12.5/15 of that width past its end.
    // A stop from x = 300 to 450 puts it from 575 to 725.
    const IntgPointF from = TrackPointSum(cell.line.end, TrackPointScaled(width, kLinkageGap));
    // Loading the cell resets the shared tracker to that row, so the shifted line and the end
    // search must be set after it. The tracker's former line is lost.
    IntgTrackerFromCell(t, cell);
    t.line = {from, TrackPointSum(from, width)};
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    if (IntgTrackerDecode(t) == kLinkageValue && ++rowsWithT == kRowsNeeded) return true;
  }
  return false;
}

// Where the search for the component starts: the symbol's outline, then one record placed over the message's first
// character, eleven modules on.
bool PrepareComposite(IntgCode39State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  constexpr float kRowsAcross = 1.5f;
  constexpr float kModulesAhead = 11.0f;
  constexpr int kCharacterModules = 15;  // at a wide-to-narrow ratio of 3
  constexpr int kMatcherBit = 5;         // PatternReaders
  int moduleRatio = kCharacterModules;
  if (IntgEngineSettings().Bit(IntgSetting::PatternReaders, kMatcherBit) && s.moduleRatioCount > 0) {
    // The mean of the widths the matcher measured, rounded down; the count is tested first, so
    // there is no division by zero.
    moduleRatio = s.moduleRatioSum / s.moduleRatioCount;
  }
  const int first = std::min(s.startColumn, s.endColumn);
  const int last = std::max(s.startColumn, s.endColumn);
  IntgOutlineState outline{.phase = IntgOutlinePhase::TraceFromLattice,
                           .letter = kLetter,
                           .ctx = &ctx,
                           .layout = ctx.params->layout != 0,
                           .lattice = s.cells,
                           .rowStride = kIntgCode39Columns,
                           .rowCount = kIntgCode39Rows,
                           .secondOffset = kRowsAcross,
                           .firstColumn = first,
                           .lastColumn = last,
                           .firstColumnValue = s.Result(first).value,
                           .lastColumnValue = s.Result(last).value,
                           .moduleCount = moduleRatio};
  if (!IntgFitQuadSides(outline)) return false;
  // The second fit reuses the outline of the first and changes only the column, its value, the
  // offset and the output. If either fit fails, the composite level and flags stay as they were.
  outline.column = first;
  outline.expectedValue = s.Result(first).value;
  outline.firstOffset = kModulesAhead;
  outline.output = &ctx.composite.records[0];
  if (!IntgFitQuadSides(outline)) return false;
  constexpr int32_t kLevel = 4;
  constexpr int32_t kFirstSearchOnly = 11;
  ctx.composite.level = kLevel;
  ctx.composite.flags = kFirstSearchOnly;
  return true;
}

// Expects endColumn and the text to be final. The result points into s.text instead of holding its
// own copy, so the state must outlive the use of the result.
void Report(IntgCode39State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const uint8_t letter = s.variant ? kDollarLetter : kLetter;
  const uint8_t modifier = ModifierOf(s);
  WriteIdentifier(s, letter, modifier);
  IntgResult result;
  result.letter = letter;
  result.modifier = modifier;
  result.data = s.text.bytes.data();
  result.length = IntgCode39Text::kIdentifierLength + s.text.length;

  IntgScanSegment search;
  IntgMapModuleToImage(ctx, s.Result(s.endColumn).line, search, kFarCorners);
  constexpr int kNoTlc39Bit = 1;
  bool linked = false;
  if (((static_cast<uint32_t>(ctx.params->compositeOptions) >> kNoTlc39Bit) & 1) == 0 && AnnouncesComponent(s)) {
    PrepareComposite(s);
    // Records that the 'T' was found, whatever came of preparing the search.
    linked = true;
  }
  IntgGrowQuad(ctx, kFoundRegionMargin);
  Point centre = IntgAddFoundRegion(ctx, 0);
  PlaceCorners(s, result, centre);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  const int rowBudget = s.Lattice().maxPerColumn;
  const int score = IntgLatticeAgreement(s.startColumn, s.endColumn, s.cells, kIntgCode39Rows, kIntgCode39Columns,
                                         rowBudget == kLastPassRows, rowBudget);
  if (s.variant) {
    result.details = IntgResultDetails({kDollarDetailsKind, score});
  } else {
    // Each step between columns is a character of 15 modules and its one-module gap; the last
    // character has no gap after it. Eight characters in columns 1 to 8 give 16 * 7 + 15 = 127.
    const int width = kModulesPerColumn * std::abs(s.endColumn - s.startColumn) + kStopModules;
    result.details = IntgResultDetails({kDetailsKind, linked ? 1 : 0, score, s.codablockLike ? 1 : 0, width});
  }
  IntgReportResult(ctx, result);
}

// Full ASCII: which letters each shift character pairs with.
bool FormsPair(uint8_t shift, uint8_t letter) {
  if (!full_ascii::IsShift(shift) || letter < 'A' || letter > 'Z') return false;
  if (shift != '/') return true;
  return letter <= 'L' || letter == 'O' || letter == 'Z';
}

}  // namespace

// Builds the text from the column results between the two ends, so both entries must set endColumn
// first. A value outside the alphabet fails the reading; an empty text does not.
bool IntgCode39AssembleText(IntgCode39State& s) {
  s.text.length = 0;
  int n = DataLength(s);
  // Dropped before pairing, so a shift character at the end of the data cannot pair with the check
  // character.
  if (!s.variant && s.Option(code39_option::kCheckRemovedBit)) --n;
  const bool fullAscii = !s.variant && s.Option(code39_option::kFullAsciiBit);
  const auto character = [&](int i) {
    return static_cast<uint8_t>(code39::kAlphabet[static_cast<size_t>(DataValue(s, i))]);
  };
  for (int i = 0; i < n; ++i) {
    const int value = DataValue(s, i);
    if (value < 0 || value >= static_cast<int>(code39::kAlphabet.size())) return false;
    if (!fullAscii) {
      s.text.Put(character(i));
      continue;
    }
    // A star inside the data is refused in full ASCII only; the plain text takes it as it stands.
    if (value == code39::kStartStop) return false;
    // A pair consumes two values, hence the extra step: '+' and 'A' give one 'a'. A shift without
    // a fitting letter, or in the last place, is kept as itself.
    if (i + 1 < n && FormsPair(character(i), character(i + 1))) {
      s.text.Put(full_ascii::Shifted(character(i), character(i + 1)));
      ++i;
    } else {
      s.text.Put(character(i));
    }
  }
  return true;
}

bool IntgCode39ValidateRows(IntgCode39State& s) {
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    const int end = s.rowEnds[static_cast<size_t>(row)];
    if (end == kIntgCode39NoEnd) continue;
    // An end on the start column or right beside it leaves no room for data, so the row is dropped
    // before its cells can be marked.
    if (std::abs(end - s.startColumn) <= 1) {
      s.rowEnds[static_cast<size_t>(row)] = kIntgCode39NoEnd;
      continue;
    }
    ValidateRow(s, row, end);
  }
  if (!ColumnsAgree(s)) return false;
  const int stop = s.subEngineMode ? StopFromVotes(s) : FindStopColumn(s);
  if (stop == kIntgCode39NoEnd) return false;
  const int between = std::abs(stop - s.startColumn) - 1;
  if (between < 1) return false;
  if (s.variant && between != kIntgCode39DollarData) return false;
  // Fewer characters are too little evidence when the quiet zone is missing. The four include a
  // check character, if there is one.
  if (s.shortMargin && between < kShortMarginLeastData) return false;
  const bool skipFarQuiet = s.shortMargin || (s.variant && s.Option(code39_option::kDollarNoQuietZoneBit));
  if (!skipFarQuiet && !FarQuietZone(s, stop)) return false;
  // Must precede the margin test and everything that reads data, as they take the symbol's extent
  // from endColumn.
  s.endColumn = stop;
  if (!MarginsAreLight(s)) return false;
  if (s.codablockRowMode) return true;  // one row of a stack: the stack is checked once all rows are read
  const bool codablock = !s.variant && s.Option(code39_option::kCodablockBit);
  // Tried before the check character and the text, so a symbol taken here is finished without
  // either.
  if (codablock && IntgCodablockAOneRow(s)) return true;
  if (s.CheckInUse() && !CheckCharacterFits(s)) return false;
  if (!IntgCode39AssembleText(s)) return false;
  if (codablock) {
    const int first = DataValue(s, 0);
    constexpr int kRowIndicatorL = 21;
    // Equal first and last values look like a pair of row indicators, except for 'L' (21). The raw
    // columns are compared, so a check character counts even if the text leaves it out, and a
    // single data character matches itself.
    if (first != kRowIndicatorL && first == DataValue(s, DataLength(s) - 1)) {
      s.codablockLike = true;
      if (IntgEngineSettings().On(IntgSetting::DropCodablockALike)) return true;
    }
  }
  Report(s);
  return true;
}

// Reads column by column from the start until a column is too thin, its vote fails or a star
// follows. Neither the check character nor the margins are tested.
bool IntgCode39ColumnVoteRead(IntgCode39State& s) {
  constexpr int kLeastHits = 5;
  constexpr int kLeastVotedColumns = 4;
  static constexpr auto kLimits = IntgColumnVoteLimits<kIntgCode39Rows>(kLeastHits);
  const IntgTrackLattice& lattice = s.Lattice();
  const int step = s.backward ? -1 : 1;
  int read = 0;
  int col = s.startColumn;
  for (; read < kIntgCode39LastColumn && col >= kIntgCode39FirstColumn && col <= kIntgCode39LastColumn; col += step) {
    // columnCounts leaves out the border columns, so column 1 is entry 0 and column 67 is entry
    // 66.
    if (s.columnCounts[static_cast<size_t>(col - 1)] < kLeastHits) break;
    const auto vote = IntgVoteColumn<kIntgCode39Rows>(lattice, col, kLimits);
    if (!vote) break;
    IntgTrackCell& result = s.Result(col);
    result.value = vote->value;
    result.state = kIntgCellColumnResult;
    result.line = vote->line;
    ++read;
    // The first column read is the start itself, so a star there does not end the reading.
    if (read > 1 && result.value == code39::kStartStop) break;
  }
  if (read < kLeastVotedColumns) return false;
  // One past the last column read, which makes that column data. Five columns read from column 1
  // set the end to 6 and give data in 2 to 5; if column 5 holds a star, the end moves back to 5
  // and the data is 2 to 4.
  s.endColumn = s.startColumn + step * read;
  // A reading that stopped at a star ends there; one cut short ends after its last column read.
  if (s.Result(s.startColumn + step * (read - 1)).value == code39::kStartStop) s.endColumn -= step;
  const int lastRead = s.startColumn + step * (read - 1);
  if (!IntgCode39AssembleText(s)) return false;
  // Equivalent to requiring at least as many data characters as the setting says: with a setting
  // of 5, four give 5 <= 5 and fail, five give 6 and pass.
  if (IntgCode39Text::kIdentifierLength + s.text.length - 2 <=
      IntgEngineSettings()[IntgSetting::Code39MinPartialLength]) {
    return false;
  }
  IntgDecodeContext& ctx = *s.ctx;
  IntgScanSegment search;
  IntgMapModuleToImage(ctx, s.Result(lastRead).line, search, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  const uint8_t modifier = ModifierOf(s);
  WriteIdentifier(s, kLetter, modifier);
  IntgResult result;
  // The direction flag goes into the result's letter only; the identifier in the text keeps the
  // plain letter.
  result.letter = kLetter | (s.backward ? kBackwardColumnVote : kForwardColumnVote);
  result.modifier = modifier;
  result.data = s.text.bytes.data();
  result.length = IntgCode39Text::kIdentifierLength + s.text.length;
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  IntgSymbolCornersToResult(ctx, result, s.backward ? 1 : 0);
  result.details = IntgResultDetails({kDetailsKind, 0});
  IntgReportResult(ctx, result);
  return true;
}

}  // namespace kestro
