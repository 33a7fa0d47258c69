/*
 * Decides whether the Code 128 characters tracked in a lattice form one consistent reading, and
 * reports it unless it belongs to a stack. Each row's chain is checked on its own and its cells
 * marked; then the columns are put to the vote, and the tests of the ends, the quiet zone and the
 * text work from the column results in the shared state. The steps hand endColumn, flags and text
 * to one another, so their order matters. A second entry point skips the chains and the quiet
 * zone, takes a plain vote per column and flags its result accordingly.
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
#include "decoders/integrated/linear/code128/decode.h"

namespace kestro {
namespace {

constexpr int kSecondPassRows = 20;
constexpr int kLeastPathSpan = 3;  // columns from the first to the last: start, two characters, end
constexpr int kLeastVotingRows = 2;
constexpr int kThoroughAdvancedCells = 3;
constexpr int kShortQuietRowsNeeded = 5;
// Serves both as the least distance from start to stop for a linkage and as the span that
// PrepareComposite centres its searches on, so a change here moves those searches too.
constexpr int kLinkageColumns = 8;
constexpr float kFoundRegionMargin = 0.5625f;
constexpr int kFarCorners = 2;  // the quad's corners c2 and c3
constexpr int kLatticeCornersBit = 4;
constexpr int32_t kDetailsKind = 20;
constexpr int kShortVariantModules = 59;
constexpr int kStopModules = 13;
constexpr uint32_t kColumnVoteRead = kIntgLetterFlagB;
constexpr uint8_t kLetter = 'C';
constexpr uint8_t kShortModifier = 'F';
constexpr char kHexDigits[] = "0123456789ABCDEF";

// What a row's chain says about one column.
struct ColumnTally {
  // Stays -1 in a column that the chain never visits; count is then 0, and that is what the code
  // tests.
  int value = -1;
  int count = 0;  // 1 while every visit agreed
};

struct PathCell {
  int row;
  int col;
};

// Tells whether a chain has arrived where the tracking began. A stop or a start is known by its
// value in whatever column it lies; stacked rows and the short variant have no such character in
// their first column, so there the column number decides.
bool IsInitialPattern(const IntgCode128State& s, const IntgTrackCell& cell, int col) {
  if (s.codablockMode) return col == kIntgCode128FirstColumn;  // the selector: start A stands in the border column
  switch (s.mode) {
    case IntgCode128Mode::FromStop:
      return cell.value == code128::kStop;
    case IntgCode128Mode::FromStart:
      return code128::IsStart(cell.value);
    case IntgCode128Mode::ShortVariant:
      return col == kIntgCode128FirstColumn;
  }
  return false;
}

// Recomputes the check character from one row's values. The start counts once and the character
// after it has weight 1: start C (105) followed by 10 and 20 gives 105 + 10 + 40 = 155, and 155
// mod 103 = 52 must stand just before the stop.
bool CheckCharacterFits(const IntgCode128State& s, const std::array<ColumnTally, kIntgCode128Columns>& tally, int lo,
                        int hi) {
  const auto value = [&](int col) { return tally[static_cast<size_t>(col)].value; };
  if (s.ShortVariant()) {
    // The start is not among the tracked columns here, so its value is put in by hand and column
    // lo itself has weight 1.
    int sum = code128::kStartC;
    for (int col = lo; col < kIntgCode128ShortCheckColumn; ++col) sum += value(col) * (col - lo + 1);
    return value(kIntgCode128ShortCheckColumn) == sum % code128::kCheckModulus;
  }
  // lo holds the start, hi the stop, hi - 1 the check character.
  int sum = value(lo);
  for (int col = lo + 1; col < hi - 1; ++col) sum += value(col) * (col - lo);
  return value(hi - 1) == sum % code128::kCheckModulus;
}

// Follows one row's chain from its end cell back to the initial pattern and, when its check character is right,
// marks its cells as validated.
void ValidateRow(IntgCode128State& s, int row, int endCol) {
  IntgTrackLattice& lattice = s.Lattice();
  std::array<ColumnTally, kIntgCode128Columns> tally{};
  // The cells are remembered and marked only after the last test, so a rejected chain leaves the
  // lattice as it was.
  std::array<PathCell, kIntgCode128Rows * kIntgCode128Columns> path{};
  size_t length = 0;
  int r = row, c = endCol;
  bool reached = false;
  // A chain with more steps than the lattice has cells must run in a circle; the walk then ends
  // with reached still false.
  while (length < path.size()) {
    const IntgTrackCell& cell = lattice.At(r, c);
    if (cell.state == kIntgCellUnvisited || cell.state == kIntgCellBorder) return;
    ColumnTally& t = tally[static_cast<size_t>(c)];
    // A chain may pass through several rows of one column, but must find the same value in each.
    // Values 17, 17, 18 leave count at 2, which rejects the row below.
    if (t.count == 0) {
      t = {cell.value, 1};
    } else if (t.value != cell.value) {
      ++t.count;
    }
    path[length++] = {r, c};
    if (IsInitialPattern(s, cell, c)) {
      reached = true;
      break;
    }
    // The link is checked before it is used as an index; one that leaves the lattice, such as -1,
    // ends the chain short of its initial pattern.
    if (cell.fromRow < 0 || cell.fromRow >= kIntgCode128Rows || cell.fromCol < kIntgCode128FirstColumn ||
        cell.fromCol > kIntgCode128LastColumn) {
      return;
    }
    r = cell.fromRow;
    c = cell.fromCol;
  }
  if (!reached) return;
  int lo = std::min(c, endCol);
  const int hi = std::max(c, endCol);
  // Measured before the stacked form's border column is added, so a stacked row needs four tracked
  // columns as well.
  if (hi - lo < kLeastPathSpan) return;
  // A count of 0 is a column the chain jumped over, whose -1 would spoil the check sum; a count
  // above 1 is a column with conflicting values.
  for (int col = lo; col <= hi; ++col) {
    if (tally[static_cast<size_t>(col)].count != 1) return;
  }
  if (s.codablockMode) {
    // With lo at 0 the start A enters the sum, and columns 1 and 2 get the weights 1 and 2.
    lo = 0;
    tally[0] = {code128::kStartA, 1};
  }
  if (!CheckCharacterFits(s, tally, lo, hi)) return;
  for (size_t i = 0; i < length; ++i) {
    IntgTrackCell& cell = lattice.At(path[i].row, path[i].col);
    cell.state = kIntgCellMarked;
    // Cells reached by a column move carry the advance mark, and so does the path's last, its initial pattern,
    // which was reached along the initial column.
    cell.mark = (i + 1 == length || (cell.fromRow >= 0 && cell.fromCol != path[i].col)) ? 1 : 0;
  }
}

// Evaluates the columns after the rows are validated, so that the chains' marks are in place. A
// column with a single vote rejects the whole reading. An empty one passes, as a symbol may fill
// only part of the lattice; a gap inside the symbol is caught by FindEndColumn.
bool ColumnsAgree(IntgCode128State& s) {
  const bool thorough = IntgEngineSettings()[IntgSetting::ThoroughCode128] > 0;
  for (int col = kIntgCode128FirstColumn; col <= kIntgCode128LastColumn; ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    if (votes == 0) continue;  // no cell read there
    if (votes < kLeastVotingRows) return false;
    if (thorough && s.Lattice().winnerMarked < kThoroughAdvancedCells) return false;
  }
  return true;
}

// Checks the end where the reading began, before the far end is looked for. A stacked row must
// instead show the expected row indicator, which keeps a neighbouring row from being taken for the
// wanted one.
bool EndsDecided(IntgCode128State& s) {
  if (s.codablockMode) {
    constexpr int kIndicatorColumn = 2;
    const IntgTrackCell& indicator = s.Result(kIndicatorColumn);
    return indicator.state == kIntgCellColumnResult && indicator.value == s.codablock.expectedIndicator;
  }
  switch (s.mode) {
    case IntgCode128Mode::FromStop:
      return s.Result(kIntgCode128LastColumn).value == code128::kStop;
    case IntgCode128Mode::FromStart:
      return code128::IsStart(s.Result(kIntgCode128FirstColumn).value);
    case IntgCode128Mode::ShortVariant:
      // Values up to 99 are digit pairs in code set C; the higher ones are code changes, function
      // characters, starts and the stop.
      return s.Result(kIntgCode128FirstColumn).value <= code128::kCodeC;
  }
  return false;
}

// From the initial column to the end pattern over decided columns only; the end column, or kIntgCode128NoEnd.
int FindEndColumn(IntgCode128State& s) {
  const bool fromStop = s.mode == IntgCode128Mode::FromStop;
  const int step = fromStop ? -1 : 1;
  for (int col = s.initialColumn; col >= kIntgCode128FirstColumn && col <= kIntgCode128LastColumn; col += step) {
    const IntgTrackCell& result = s.Result(col);
    // An undecided column before the end would leave a hole in the text, so the search gives up
    // here.
    if (result.state != kIntgCellColumnResult) return kIntgCode128NoEnd;
    const bool end = fromStop
                         ? code128::IsStart(result.value)
                         : (s.ShortVariant() ? col == kIntgCode128ShortCheckColumn : result.value == code128::kStop);
    if (end) return col;
  }
  return kIntgCode128NoEnd;
}

// Looks for the quiet zone beyond the end pattern, using only rows whose end cell has the decided
// value. One fully accepted row is enough; otherwise five rows with a short zone are needed, not
// necessarily adjacent ones.
bool FarQuietZone(IntgCode128State& s) {
  const int decided = s.Result(s.endColumn).value;
  int shortOnes = 0;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, s.endColumn);
    if (cell.state == kIntgCellUnvisited || cell.value != decided) continue;
    // The quiet zone tests receive only the state, so the tracker has to be set to this row's cell
    // first.
    IntgTrackerFromCell(s.tracker, cell);
    const IntgCode128Quiet quiet =
        s.mode == IntgCode128Mode::FromStop ? IntgCode128QuietBefore(s) : IntgCode128QuietAfter(s);
    if (quiet == IntgCode128Quiet::Accepted) return true;
    if (quiet == IntgCode128Quiet::ShortAccepted && ++shortOnes == kShortQuietRowsNeeded) return true;
  }
  return false;
}

// Needs endColumn. A reading from the stop fills the lattice from its last column downwards, so in
// either direction the start has the lower column number and the text runs upwards.
int StartColumn(const IntgCode128State& s) {
  return s.mode == IntgCode128Mode::FromStop ? s.endColumn : kIntgCode128FirstColumn;
}
int StopColumn(const IntgCode128State& s) {
  return s.mode == IntgCode128Mode::FromStop ? kIntgCode128LastColumn : s.endColumn;
}

// A row of the stacked form: start A, the row's code set choice and a valid row indicator.
bool LooksLikeCodablockRow(IntgCode128State& s) {
  const int start = StartColumn(s);
  // Makes sure that the selector and indicator columns exist before their results are read.
  if (start + 2 > kIntgCode128LastColumn) return false;
  const int selector = s.Result(start + 1).value;
  const int indicator = s.Result(start + 2).value;
  if (s.Result(start).value != code128::kStartA || selector < code128::kShift || selector > code128::kCodeB) {
    return false;
  }
  constexpr int kDigitRowsIndicators = 86;
  constexpr int kIndicators = 96;
  constexpr int kReservedFrom = 16, kReservedTo = 25;
  if (selector == code128::kCodeC) return indicator < kDigitRowsIndicators;
  // With a selector other than code C, indicators 15 and 26 are valid, while 16 to 25 are not.
  return indicator < kIndicators && (indicator < kReservedFrom || indicator > kReservedTo);
}

// The component a GS1-128 symbol announces by the code set change before its check character.
int32_t Linkage(IntgCode128State& s) {
  // The number of characters, start and stop included, less one: columns 1 to 9 give 8, the
  // shortest symbol that passes.
  const int n = std::abs(s.endColumn - s.initialColumn);
  const int start = StartColumn(s);
  if (n < kLinkageColumns || s.Result(start + 1).value != code128::kFnc1) return -1;
  // The check character stands just before the stop, so the code set change is two columns before
  // it.
  const int change = s.Result(StopColumn(s) - 2).value;
  using code128::CodeSet;
  // The meaning of a change depends on the set it leaves: a change to C gives 1 after set A but 0
  // after set B. Any other character here means no linkage.
  switch (s.setAtLastData) {
    case CodeSet::A:
      return change == code128::kCodeC ? 1 : (change == code128::kCodeB ? 0 : -1);
    case CodeSet::B:
      return change == code128::kCodeC ? 0 : (change == code128::kCodeA ? 1 : -1);
    case CodeSet::C:
      return change == code128::kCodeB ? 1 : (change == code128::kCodeA ? 0 : -1);
  }
  return -1;
}

// Where the search for the announced 2D component starts: the symbol's outline, then one record per search, each
// placed at a column of the symbol and moved by offsets in modules along it and in rows across it.
void PrepareComposite(IntgCode128State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  constexpr float kRowsAcross = 1.5f;
  const int start = StartColumn(s), stop = StopColumn(s);
  IntgOutlineState outline{.phase = IntgOutlinePhase::TraceFromLattice,
                           .letter = kLetter,
                           .ctx = &ctx,
                           .layout = ctx.params->layout != 0,
                           .lattice = s.cells,
                           .rowStride = kIntgCode128Columns,
                           .rowCount = kIntgCode128Rows,
                           .secondOffset = kRowsAcross,
                           .firstColumn = start,
                           .lastColumn = stop,
                           .firstColumnValue = s.Result(start).value,
                           .lastColumnValue = s.Result(stop).value,
                           .moduleCount = code128::kCharacterModules};
  // Without a fitted outline no search is set up, but the symbol itself is still reported.
  if (!IntgFitQuadSides(outline)) return;
  struct Search {
    int column;
    float offset;  // modules along the symbol
  };
  // All searches reuse the outline fitted above and overwrite only its placing fields, so that
  // first fit has to come before them.
  const auto place = [&](const Search& search, IntgCompositeRecord& record) {
    outline.column = search.column;
    outline.expectedValue = s.Result(search.column).value;
    outline.firstOffset = search.offset;
    // The component stands on the side that the outline was traced from, offsets count from a character's start.
    outline.sideFlag = true;
    outline.endFlag = true;
    outline.output = &record;
    return IntgFitQuadSides(outline);
  };
  IntgCompositeSearch& composite = ctx.composite;
  if (s.linkage == 0) {
    // A wide component over the middle of the symbol: three searches.
    const int n = std::abs(s.endColumn - s.initialColumn);
    // The stop's column, moved back by half of what the symbol has beyond eight columns. From the
    // start with n = 12 this is 13 - 2 = 11, which puts the searches at columns 4, 8 and 9.
    const int base =
        (s.mode == IntgCode128Mode::FromStop ? kIntgCode128LastColumn : n + 1) - ((n - kLinkageColumns) >> 1);
    const Search searches[] = {{base - 7, -2.0f}, {base - 3, -2.0f}, {base - 2, 4.0f}};
    // The records are paired with the searches by index, so there must not be more than three of
    // them.
    for (size_t i = 0; i < composite.records.size(); ++i) {
      const int col = std::clamp(searches[i].column, kIntgCode128FirstColumn, kIntgCode128LastColumn);
      place({col, searches[i].offset}, composite.records[i]);
    }
    composite.level = 4;
    composite.flags = 3;
  } else {
    // A component that begins over the first data character: one search.
    place({start + 1, -1.0f}, composite.records[0]);
    composite.level = 0;
    composite.flags = 4;
  }
}

// The identifier takes the first three bytes of the text buffer, ahead of the characters, as in
// "]C1".
void WriteIdentifier(IntgCode128State& s, uint8_t modifier) {
  s.text.bytes[0] = ']';
  s.text.bytes[1] = kLetter;
  s.text.bytes[2] = modifier;
}

// The masked flag bits serve directly as the index of a hexadecimal digit, so the mask must not
// reach beyond 15.
uint8_t ModifierOf(const IntgCode128State& s) {
  return s.ShortVariant() ? kShortModifier : static_cast<uint8_t>(kHexDigits[s.flags & code128_flag::kFnc1Positions]);
}

// The result points into the state's text buffer, so the text must stay unchanged until the result
// has been reported.
void FillData(IntgCode128State& s, IntgResult& result) {
  result.data = s.text.bytes.data();
  result.length = IntgCode128Text::kIdentifierLength + s.text.length;
}

// The stop is wider than the other characters and is added apart: start in column 1 and stop in
// column 5 give 4 * 11 + 13 = 57 modules.
int WidthInModules(const IntgCode128State& s) {
  if (s.ShortVariant()) return kShortVariantModules;
  return code128::kCharacterModules * (StopColumn(s) - StartColumn(s)) + kStopModules;
}

// Without the lattice setting the corners come from the quad as it stands and centre keeps the
// caller's value. Otherwise the edges at the initial and end columns are traced into slots 0 and
// 2, and the centre is taken again from the quad.
void PlaceCorners(IntgCode128State& s, IntgResult& result, Point& centre) {
  IntgDecodeContext& ctx = *s.ctx;
  const IntgSettings& settings = IntgEngineSettings();
  const bool fromStop = s.mode == IntgCode128Mode::FromStop;
  if (!settings.Bit(IntgSetting::LatticeCorners, kLatticeCornersBit)) {
    const bool backward = fromStop && !settings.On(IntgSetting::Code128BackwardCorners);
    IntgSymbolCornersToResult(ctx, result, backward ? 1 : 0);
    return;
  }
  IntgEdgeTraceSpec first{.slot = 0};
  IntgEdgeTraceSpec last{.slot = kFarCorners};
  IntgLatticeRows(s.tracker, s.initialColumn, first);
  IntgLatticeRows(s.tracker, s.endColumn, last);
  centre = IntgQuadCentre(ctx);
  IntgSymbolCornersToResult(ctx, result, 0);
}

void Report(IntgCode128State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const uint8_t modifier = ModifierOf(s);
  WriteIdentifier(s, modifier);
  IntgResult result;
  result.letter = kLetter;
  // The low byte holds the identifier's character, and the reported flags are packed in from bit
  // 26 upwards.
  result.modifier = static_cast<int32_t>(modifier | ((s.flags & code128_flag::kReported) << 26));
  FillData(s, result);

  IntgScanSegment search;
  // The far corners are set before the quad is grown and entered as a found region; PlaceCorners
  // comes after that and may replace the centre.
  IntgMapModuleToImage(ctx, s.Result(s.endColumn).line, search, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  Point centre = IntgAddFoundRegion(ctx, 0);
  PlaceCorners(s, result, centre);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  const int rowBudget = s.Lattice().maxPerColumn;
  const int score = IntgLatticeAgreement(s.initialColumn, s.endColumn, s.cells, kIntgCode128Rows, kIntgCode128Columns,
                                         rowBudget == kSecondPassRows, rowBudget);
  result.details = IntgResultDetails({kDetailsKind, s.linkage != -1 ? 1 : 0, score, s.codablockLike ? 1 : 0,
                                      WidthInModules(s), static_cast<int32_t>(s.flags)});
  IntgReportResult(ctx, result);
}

}  // namespace

// A true result means that the symbol is settled, not that something was reported: stacked rows,
// and some that merely look stacked, return true without a report.
bool IntgCode128ValidateRows(IntgCode128State& s) {
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    const int end = s.rowEnds[static_cast<size_t>(row)];
    if (end != kIntgCode128NoEnd) ValidateRow(s, row, end);
  }
  // The order counts: the votes are evaluated before the ends are read from the column results.
  if (!ColumnsAgree(s) || !EndsDecided(s)) return false;
  s.endColumn = FindEndColumn(s);
  if (s.endColumn == kIntgCode128NoEnd) return false;
  if (!s.Option(code128_option::kNoQuietZonesBit) && !FarQuietZone(s)) return false;
  if (s.codablockMode) return true;  // one row of a stack: the stack is assembled once all rows are read

  // Cleared before the text is assembled, because the identifier and the details are built from
  // these flags afterwards.
  s.flags = 0;
  if (!IntgCode128AssembleText(s)) return false;
  if (s.Option(code128_option::kCodablockBit) && LooksLikeCodablockRow(s)) {
    s.codablockLike = true;
    if (s.mode == IntgCode128Mode::FromStop || IntgEngineSettings().On(IntgSetting::DropCodablockFLike)) return true;
  }
  s.linkage = Linkage(s);
  constexpr int kNoCompositeBit = 0;
  // A set bit suppresses only the search for the component; the details still tell that a linkage
  // was found.
  if (s.linkage != -1 && ((static_cast<uint32_t>(s.ctx->params->compositeOptions) >> kNoCompositeBit) & 1) == 0) {
    PrepareComposite(s);
  }
  Report(s);
  return true;
}

// Reads a symbol by majority vote alone, upwards from the first column to the first one without
// enough hits or a clear winner. It checks no chains and no quiet zone, which is why the letter
// carries an extra flag and the score goes out as 0.
bool IntgCode128ColumnVoteRead(IntgCode128State& s) {
  constexpr int kLeastHits = 5;
  constexpr int kLeastVotedColumns = 4;
  static constexpr auto kLimits = IntgColumnVoteLimits<kIntgCode128Rows>(kLeastHits);
  const IntgTrackLattice& lattice = s.Lattice();
  int col = kIntgCode128FirstColumn;
  for (; col < kIntgCode128LastColumn; ++col) {
    if (s.columnCounts[static_cast<size_t>(col - 1)] < kLeastHits) break;
    const auto vote = IntgVoteColumn<kIntgCode128Rows>(lattice, col, kLimits);
    if (!vote) break;
    IntgTrackCell& result = s.Result(col);
    result.value = vote->value;
    result.state = kIntgCellColumnResult;
    result.line = vote->line;
  }
  const int lastVoted = col - 1;
  // At least three columns must have been voted. If columns 1 to 5 succeed and 6 fails, col is 6
  // and lastVoted is 5.
  if (col < kLeastVotedColumns) return false;
  // A stop is put into the first column without a vote, so that the text has an end pattern to run
  // up to.
  s.Result(col).value = code128::kStop;
  s.Result(col).state = kIntgCellColumnResult;
  s.endColumn = col;
  s.flags = 0;
  IntgCode128AssembleText(s);  // a text cut short by an invalid value is still used
  if (s.text.length < IntgEngineSettings()[IntgSetting::Code128MinPartialLength]) return false;

  IntgDecodeContext& ctx = *s.ctx;
  IntgScanSegment search;
  // The stop put in above has no line of its own, so the outline reaches only to the last voted
  // column.
  IntgMapModuleToImage(ctx, s.Result(lastVoted).line, search, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  const Point centre = IntgAddFoundRegion(ctx, 0);
  const auto modifier = static_cast<uint8_t>(kHexDigits[s.flags & code128_flag::kFnc1Positions]);
  WriteIdentifier(s, modifier);
  IntgResult result;
  result.letter = kLetter | kColumnVoteRead;
  result.modifier = modifier;
  FillData(s, result);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  IntgSymbolCornersToResult(ctx, result, 0);
  result.details = IntgResultDetails({kDetailsKind, 0, 0});
  IntgReportResult(ctx, result);
  return true;
}

}  // namespace kestro
