// Codablock F: a stack of Code 128 rows, each opened by start A, a code set selector and a row indicator. The start
// column is first followed over the whole stack, which shows where the rows lie and which way they are numbered; then
// every symbol row is read as a Code 128 row, rows that were missed are searched for from their neighbours, and the
// message is checked by its two modulo 86 characters (ISO/IEC 15417 for the rows, the Codablock F standard for
// the stack).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code128/decode.h"

namespace kestro {
namespace {

using code128::CodeSet;

// The locating pass follows the start over the whole stack: start A, selector and indicator between border columns.
constexpr int kLocateColumns = 5;
constexpr int kLocateStartColumn = 1;
constexpr int kLocateSelectorColumn = 2;
constexpr int kLocateIndicatorColumn = 3;
constexpr int kLocateRowBudget = kIntgCodablockTrackerRows;
constexpr int kPositionOffset = 2;

// A symbol row is read with start A as column 0, the border.
constexpr int kRowSelectorColumn = 1;
constexpr int kRowIndicatorColumn = 2;
constexpr int kRowFirstDataColumn = 3;

constexpr int kFirstRowHighestNumber = 42;  // the first row's indicator: the row count less 2
constexpr int kRowNumberBase = 42;          // a later row's indicator: its number plus 42
constexpr int kSetCIndicators = 86;
constexpr int kLastSymbolRow = kIntgCodablockFRows - 1;

constexpr float kStopCellStretch = 13.0f / 11;
constexpr int kCellsBeforeIndicator = 2;  // start A and the selector
constexpr int32_t kDetailsKind = 20;
constexpr int32_t kFullScore = 100;
constexpr uint8_t kLetter = 'O';
constexpr uint8_t kModifier = '4';  // plus 1 when the data are GS1

using Rows = IntgCodablockFRows;

bool Recorded(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

bool IsSelector(int value) { return value >= code128::kShift && value <= code128::kCodeB; }

int StartOfSelector(int selector) {
  switch (selector) {
    case code128::kCodeC:
      return code128::kStartC;
    case code128::kCodeB:
      return code128::kStartB;
    default:
      return code128::kStartA;
  }
}

Point Rounded(IntgPointF p) { return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }

// ---- Locating the rows ----

void FollowStart(IntgCode128State& s) {
  IntgScanTracker& t = s.tracker;
  t.lattice.columns = kLocateColumns;
  t.lattice.maxPerColumn = kLocateRowBudget;
  IntgCode128ResetLattice(s);
  IntgTrackerRecordCell(t, 0, kLocateStartColumn, -1, -1);
  s.codablockFirstPass = true;
  IntgTrackerDecodeLattice(t);
  s.codablockFirstPass = false;
}

// An indicator reached along its own column, not from its row's selector, is read again from one character before
// it; the rows that keep an indicator after that are counted.
int SelectorsBeforeIndicators(IntgCode128State& s) {
  IntgScanTracker& t = s.tracker;
  IntgTrackLattice& lattice = t.lattice;
  int kept = 0;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    IntgTrackCell& indicator = lattice.At(row, kLocateIndicatorColumn);
    if (!Recorded(indicator)) continue;
    if (indicator.fromRow != row || indicator.fromCol != kLocateSelectorColumn) {
      IntgTrackerFromCell(t, indicator);
      t.line = IntgCodablockCharacterBefore(indicator.line);
      t.endSearch = kIntgFindRightEnd;
      const int value = IntgTrackerDecode(t);
      if (!IsSelector(value)) {
        indicator.state = kIntgCellUnvisited;
        continue;
      }
      IntgTrackCell& selector = lattice.At(row, kLocateSelectorColumn);
      selector.value = value;
      selector.state = kIntgCellDecoded;
      selector.line = t.line;
    }
    ++kept;
  }
  return kept;
}

// Where the stack begins and ends in the ring of tracker rows: after a row that read a selector but neither a start
// nor an indicator, or else across the widest jump between the indicators of neighbouring rows.
void FindRing(IntgCode128State& s) {
  const IntgTrackLattice& lattice = s.Lattice();
  IntgCodablockStack& stack = s.codablock.stack;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    if (!Recorded(lattice.At(row, kLocateStartColumn)) && Recorded(lattice.At(row, kLocateSelectorColumn)) &&
        !Recorded(lattice.At(row, kLocateIndicatorColumn))) {
      stack.firstTrackerRow = row;
      stack.lastTrackerRow = IntgCodablockWrapRow(row - 1);
      return;
    }
  }
  IntgCodablockRingByWidestGap(lattice, kLocateIndicatorColumn, stack);
}

// Row numbers from the indicators read in the ring, against their tracker rows; the first row's count as 0.
bool FitRows(IntgCode128State& s) {
  const IntgTrackLattice& lattice = s.Lattice();
  IntgCodablockStack& stack = s.codablock.stack;
  std::array<int32_t, kIntgCode128Rows> positions{};
  std::array<int32_t, kIntgCode128Rows> numbers{};
  size_t n = 0;
  const int span = IntgCodablockWrapRow(stack.lastTrackerRow - stack.firstTrackerRow);
  for (int offset = 0; offset <= span; ++offset) {
    const int row = IntgCodablockWrapRow(stack.firstTrackerRow + offset);
    const IntgTrackCell& indicator = lattice.At(row, kLocateIndicatorColumn);
    const IntgTrackCell& selector = lattice.At(row, kLocateSelectorColumn);
    if (!Recorded(indicator) || !Recorded(selector)) continue;
    const int number = IntgCodablockRowIndicator(selector.value, indicator.value);
    if (number < 0) continue;
    positions[n] = offset + kPositionOffset;
    numbers[n++] = number - kRowNumberBase;
  }
  constexpr auto settle = [](int32_t number) { return std::max(number, 0); };
  return IntgCodablockFitRows(std::span(positions).first(n), std::span(numbers).first(n), settle, kLastSymbolRow,
                              stack);
}

void PlanRows(IntgCode128State& s) {
  IntgCodablockFRows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  IntgCodablockPlanRows(t.lattice.rowStep.start, s.ctx->quad, rows.stack);
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    IntgCodablockStack::TrackerRow& stored = rows.stack.trackerRows[static_cast<size_t>(row)];
    const IntgTrackCell& indicator = t.lattice.At(row, kLocateIndicatorColumn);
    const IntgTrackCell& selector = t.lattice.At(row, kLocateSelectorColumn);
    stored.hasIndicator = Recorded(indicator);
    stored.cell = indicator;
    stored.selector = Recorded(selector) ? selector.value : -1;
  }
  for (Rows::Row& row : rows.rows) row.decoded = false;
  rows.rowLength = -1;
  rows.rowCount = -1;

  t.lattice.columns = kIntgCode128Columns;
  t.lattice.maxPerColumn = kIntgCodablockRowBudget;
  s.initialColumn = kIntgCode128FirstColumn;
  s.codablockMode = true;
}

bool Locate(IntgCode128State& s) {
  FollowStart(s);
  if (SelectorsBeforeIndicators(s) < kIntgCodablockFewestSamples) return false;
  FindRing(s);
  if (!FitRows(s)) return false;
  PlanRows(s);
  return true;
}

// ---- Reading the rows ----

IntgCodablockRowRead ReadRowNearExpected(IntgCode128State& s, int r) {
  IntgCodablockRowRead read = IntgCodablockRowRead::Missed;
  IntgCodablockVisitNear(s.codablock.stack, r, [&](const IntgCodablockStack::TrackerRow& stored) {
    if (!stored.hasIndicator ||
        !IntgCodablockIndicatorFits(IntgCodablockRowIndicator(stored.selector, stored.cell.value), r)) {
      return false;
    }
    IntgTrackerFromCell(s.tracker, stored.cell);
    s.tracker.lastValue = stored.cell.value;
    read = IntgCodablockDecodeRow(s, r);
    return read != IntgCodablockRowRead::Missed;
  });
  return read;
}

void StoreRow(IntgCode128State& s, int r, int indicatorNumber) {
  Rows& rows = s.codablock;
  Rows::Row& row = rows.rows[static_cast<size_t>(r)];
  if (r == 0) rows.rowCount = indicatorNumber + 2;
  row.bytes[0] = static_cast<uint8_t>(StartOfSelector(rows.expectedSelector));
  for (int col = kRowFirstDataColumn; col <= s.endColumn - 2; ++col) {
    row.bytes[static_cast<size_t>(col - kRowFirstDataColumn + 1)] = static_cast<uint8_t>(s.Result(col).value);
  }
  row.selector = rows.expectedSelector;
  row.indicator = rows.expectedIndicator;
  const bool rising = rows.stack.Rising();
  row.indicatorCells = IntgCodablockBoundingCells(s.Lattice(), kRowIndicatorColumn, rows.expectedIndicator, rising);
  row.stopCells = IntgCodablockBoundingCells(s.Lattice(), s.endColumn, code128::kStop, rising);
  row.decoded = true;
}

// Steps across the rows from a decoded row towards the target, reading indicators until the target row reads.
IntgCodablockRowRead SearchFrom(IntgCode128State& s, int fromRow, int targetRow) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  const IntgCodablockSearch search(rows.rows[static_cast<size_t>(fromRow)].indicatorCells, fromRow < targetRow,
                                   rows.stack.rowStep);
  for (int i = 1; i <= search.Steps(); ++i) {
    IntgTrackerFromCell(t, search.From());
    t.line = search.Line(i);
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    const int value = IntgTrackerDecode(t);
    if (value < 0) continue;
    const bool asSetA = IntgCodablockIndicatorFits(IntgCodablockRowIndicator(code128::kShift, value), targetRow);
    const bool asSetC = value < kSetCIndicators && IntgCodablockIndicatorFits(value, targetRow);
    if (!asSetA && !asSetC) continue;
    const IntgCodablockRowRead read = IntgCodablockDecodeRow(s, targetRow);
    if (read != IntgCodablockRowRead::Missed) return read;
  }
  return IntgCodablockRowRead::Missed;
}

// Every row of the stack: those found where the fit expects them, then the missing ones from their neighbours.
// Missed when a row stays missing.
IntgCodablockRowRead ReadRows(IntgCode128State& s) {
  Rows& rows = s.codablock;
  for (int r = rows.stack.lowestRow; r <= rows.stack.highestRow; ++r) {
    const IntgCodablockRowRead read = ReadRowNearExpected(s, r);
    if (read == IntgCodablockRowRead::SymbolCut) return read;
  }
  return IntgCodablockSearchMissingRows(
      kLastSymbolRow, [&](int r) { return rows.rows[static_cast<size_t>(r)].decoded; },
      [&](int from, int to) { return SearchFrom(s, from, to); }, [&] { return rows.rowCount; });
}

// ---- The message ----

// A check character as the number it stands for, in the code set that the last row ends in.
int CheckNumber(int value, CodeSet set) {
  if (set == CodeSet::C) return value;
  constexpr int kFirstDigit = 16, kFirstControl = 64;
  if (value < kFirstDigit) return value + 32;
  if (value < kFirstControl) return value + 22;
  return value - kFirstControl;
}

// The rows' values one after the other as the text of one message, checked by K1 and K2.
bool AssembleMessage(IntgCode128State& s) {
  Rows& rows = s.codablock;
  const int length = rows.rowLength;
  // The last row ends its data with K1 and K2.
  if (rows.rowCount < 1 || length - 1 < 2) return false;
  s.text.length = 0;
  s.flags = 0;
  for (int r = 0; r < rows.rowCount; ++r) {
    const Rows::Row& row = rows.rows[static_cast<size_t>(r)];
    if (!row.decoded) return false;
    for (int col = kIntgCode128FirstColumn; col <= kIntgCode128LastColumn; ++col) {
      IntgTrackCell& result = s.Result(col);
      result.value = col <= length ? row.bytes[static_cast<size_t>(col - 1)] : -1;
      result.state = kIntgCellColumnResult;
    }
    const bool last = r == rows.rowCount - 1;
    s.Result(last ? length : length + 2).value = code128::kStop;
    rows.firstRow = r == 0;
    if (!IntgCode128AssembleText(s)) return false;
  }
  const Rows::Row& last = rows.rows[static_cast<size_t>(rows.rowCount - 1)];
  const code128::CodablockChecks checks =
      code128::CodablockCheckValues(ByteView(s.text.Data(), static_cast<size_t>(s.text.length)));
  return CheckNumber(last.bytes[static_cast<size_t>(length - 2)], rows.setInForce) == checks.first &&
         CheckNumber(last.bytes[static_cast<size_t>(length - 1)], rows.setInForce) == checks.second;
}

// The outline from the outermost cells of the first and the last row: the indicator cells reach back over start A
// and the selector, the stop cells on over the stop's last bar.
void PlaceQuad(IntgCode128State& s) {
  const Rows& rows = s.codablock;
  const Rows::Row& first = rows.rows[0];
  const Rows::Row& last = rows.rows[static_cast<size_t>(rows.rowCount - 1)];
  const auto startSide = [](const IntgTrackCell& cell) {
    const IntgPointF back = TrackPointDifference(cell.line.start, cell.line.end);
    return Rounded(TrackPointSum(cell.line.start, TrackPointScaled(back, kCellsBeforeIndicator)));
  };
  const auto stopSide = [](const IntgTrackCell& cell) {
    return Rounded(TrackPointSum(cell.line.start, TrackPointScaled(TrackLineVector(cell.line), kStopCellStretch)));
  };
  CandidateQuad& quad = s.ctx->quad;
  quad[0] = startSide(last.indicatorCells[0]);
  quad[1] = startSide(first.indicatorCells[1]);
  quad[2] = stopSide(last.stopCells[0]);
  quad[3] = stopSide(first.stopCells[1]);
}

void Report(IntgCode128State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const auto modifier = static_cast<uint8_t>(kModifier + (s.flags & code128_flag::kFnc1First));
  s.text.bytes[0] = ']';
  s.text.bytes[1] = kLetter;
  s.text.bytes[2] = modifier;
  IntgResult result;
  result.letter = kLetter;
  result.modifier = static_cast<int32_t>(modifier | ((s.flags & code128_flag::kReported) << 26));
  result.data = s.text.bytes.data();
  result.length = IntgCode128Text::kIdentifierLength + s.text.length;

  PlaceQuad(s);
  IntgStretchQuad(ctx, 0.5f / static_cast<float>(s.codablock.rowCount));
  const Point centre = IntgAddFoundRegion(ctx, 0);
  IntgSymbolCornersToResult(ctx, result, 0);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  result.details = IntgResultDetails({kDetailsKind, 0, kFullScore});
  IntgReportResult(ctx, result);
}

}  // namespace

int IntgCodablockRowIndicator(int selector, int value) {
  if (value < 0) return -1;
  if (selector == code128::kCodeC) return value < kSetCIndicators ? value : -1;
  if (selector != code128::kShift && selector != code128::kCodeB) return -1;
  // Read as a set A character: the space to '/' give 32 to 47, ':' to '_' 48 to 85 and the controls 0 to 31; the
  // digits give none.
  constexpr int kFirstDigit = 16, kAfterDigits = 26, kFirstControl = 64, kSetAValues = 96;
  if (value < kFirstDigit) return value + 32;
  if (value < kAfterDigits) return -1;
  if (value < kFirstControl) return value + 22;
  if (value < kSetAValues) return value - kFirstControl;
  return -1;
}

bool IntgCodablockIndicatorFits(int number, int row) {
  return row == 0 ? number >= 0 && number <= kFirstRowHighestNumber : number == row + kRowNumberBase;
}

IntgCodablockRowRead IntgCodablockDecodeRow(IntgCode128State& s, int row) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  rows.expectedIndicator = t.lastValue;
  t.line = IntgCodablockCharacterBefore(t.line);
  t.endSearch = kIntgFindRightEnd;
  const int selector = IntgTrackerDecode(t);
  if (!IsSelector(selector)) return IntgCodablockRowRead::Missed;
  const int number = IntgCodablockRowIndicator(selector, rows.expectedIndicator);
  if (!IntgCodablockIndicatorFits(number, row)) return IntgCodablockRowRead::Missed;
  rows.expectedSelector = selector;
  IntgCode128ResetLattice(s);
  IntgTrackerRecordCell(t, 0, kRowSelectorColumn, -1, -1);
  IntgTrackerDecodeLattice(t);
  if (!IntgCode128ValidateRows(s)) {
    if (!IntgLatticeFewMisses(t) && IntgCode128MarkCutSymbol(s)) return IntgCodablockRowRead::SymbolCut;
    return IntgCodablockRowRead::Missed;
  }
  const int length = s.endColumn - kRowFirstDataColumn;
  if (rows.rowLength < 0) rows.rowLength = length;
  if (length != rows.rowLength) return IntgCodablockRowRead::Missed;
  StoreRow(s, row, number);
  return IntgCodablockRowRead::Decoded;
}

bool IntgCodablockSearchRow(IntgCode128State& s, int fromRow, int targetRow) {
  return SearchFrom(s, fromRow, targetRow) == IntgCodablockRowRead::Decoded;
}

IntgCodablockOutcome IntgDecodeCodablockF(IntgCode128State& s) {
  IntgScanTracker& t = s.tracker;
  const IntgLineF line = t.line;
  const int value = t.lastValue;
  const int rowBudget = t.lattice.maxPerColumn;
  const Point corner = s.ctx->quad[0];
  if (Locate(s)) {
    const IntgCodablockRowRead read = ReadRows(s);
    if (read == IntgCodablockRowRead::SymbolCut) return IntgCodablockOutcome::Finished;
    if (read == IntgCodablockRowRead::Decoded && AssembleMessage(s)) {
      Report(s);
      return IntgCodablockOutcome::Finished;
    }
  }
  // Read as one row of plain Code 128.
  s.codablockMode = false;
  s.ctx->quad[0] = corner;
  t.line = line;
  t.lastValue = value;
  t.lattice.columns = kIntgCode128Columns;
  t.lattice.maxPerColumn = rowBudget;
  s.initialColumn = kIntgCode128FirstColumn;
  return IntgCodablockOutcome::NotStack;
}

}  // namespace kestro
