// Codablock F: a stack of Code 128 rows, each opened by start A, a code set selector and a row indicator. The start
// column is first followed over the whole stack, which shows where the rows lie and which way they are numbered; then
// every symbol row is read as a Code 128 row, rows that were missed are searched for from their neighbours, and the
// message is checked by its two modulo 86 characters (ISO/IEC 15417 for the rows, the Codablock F specification for
// the stack).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/math/lines.h"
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
constexpr int kLocateRowBudget = kIntgCode128Rows;
constexpr int kFewestIndicatorRows = 7;  // rows with an indicator, and samples of the row fit
constexpr int kSmoothingWindow = 5;
constexpr int kPositionOffset = 2;
constexpr float kFlattestSlope = 0.025f;  // symbol rows per tracker row: at most 40 tracker rows a symbol row
constexpr float kSteepestSlope = 0.55f;   // at least about 2

// A symbol row is read with start A as column 0, the border.
constexpr int kRowBudget = 10;
constexpr int kRowSelectorColumn = 1;
constexpr int kRowIndicatorColumn = 2;
constexpr int kRowFirstDataColumn = 3;

constexpr int kFirstRowHighestNumber = 42;  // the first row's indicator: the row count less 2
constexpr int kRowNumberBase = 42;          // a later row's indicator: its number plus 42
constexpr int kSetCIndicators = 86;
constexpr int kLastSymbolRow = kIntgCodablockFRows - 1;

constexpr float kSearchStep = 5.0f;            // pixels across the rows per step of a row search
constexpr float kSearchStepsPerPixel = 0.25f;  // of the row step's length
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

int WrapRow(int row) { return ((row % kIntgCode128Rows) + kIntgCode128Rows) % kIntgCode128Rows; }

// The line one character before the given one.
IntgLineF CharacterBefore(const IntgLineF& line) {
  return {TrackPointDifference(TrackPointScaled(line.start, 2.0f), line.end), line.start};
}

IntgPointF Unit(IntgPointF v) {
  const float length = TrackLength(v);
  return length > 0 ? TrackPointScaled(v, 1.0f / length) : IntgPointF{};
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
      t.line = CharacterBefore(indicator.line);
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
  Rows& rows = s.codablock;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    if (!Recorded(lattice.At(row, kLocateStartColumn)) && Recorded(lattice.At(row, kLocateSelectorColumn)) &&
        !Recorded(lattice.At(row, kLocateIndicatorColumn))) {
      rows.firstTrackerRow = row;
      rows.lastTrackerRow = WrapRow(row - 1);
      return;
    }
  }
  std::array<int, kIntgCode128Rows> withIndicator{};
  int n = 0;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    if (Recorded(lattice.At(row, kLocateIndicatorColumn))) withIndicator[static_cast<size_t>(n++)] = row;
  }
  float widest = -1;
  for (int i = 0; i < n; ++i) {
    const int a = withIndicator[static_cast<size_t>(i)];
    const int b = withIndicator[static_cast<size_t>((i + 1) % n)];
    const IntgPointF jump = TrackPointDifference(lattice.At(b, kLocateIndicatorColumn).line.start,
                                                 lattice.At(a, kLocateIndicatorColumn).line.start);
    const float distance2 = jump.x * jump.x + jump.y * jump.y;
    if (distance2 > widest) {
      widest = distance2;
      rows.firstTrackerRow = b;
      rows.lastTrackerRow = a;
    }
  }
}

// The most frequent of a few sorted numbers; of equally frequent ones the smallest.
int MostFrequent(std::array<int32_t, kSmoothingWindow> v) {
  std::sort(v.begin(), v.end());
  int best = v[0], bestRun = 0;
  for (size_t i = 0; i < v.size();) {
    size_t j = i;
    while (j < v.size() && v[j] == v[i]) ++j;
    if (static_cast<int>(j - i) > bestRun) {
      bestRun = static_cast<int>(j - i);
      best = v[i];
    }
    i = j;
  }
  return best;
}

// Fits symbol row numbers to tracker rows over the indicators read in the ring; false when too few were read or
// the rows come out too thin or too thick.
bool FitRows(IntgCode128State& s) {
  const IntgTrackLattice& lattice = s.Lattice();
  Rows& rows = s.codablock;
  std::array<int32_t, kIntgCode128Rows> positions{};
  std::array<int32_t, kIntgCode128Rows> numbers{};
  int n = 0;
  const int span = WrapRow(rows.lastTrackerRow - rows.firstTrackerRow);
  for (int offset = 0; offset <= span; ++offset) {
    const int row = WrapRow(rows.firstTrackerRow + offset);
    const IntgTrackCell& indicator = lattice.At(row, kLocateIndicatorColumn);
    const IntgTrackCell& selector = lattice.At(row, kLocateSelectorColumn);
    if (!Recorded(indicator) || !Recorded(selector)) continue;
    const int number = IntgCodablockRowIndicator(selector.value, indicator.value);
    if (number < 0) continue;
    positions[static_cast<size_t>(n)] = offset + kPositionOffset;
    numbers[static_cast<size_t>(n++)] = number - kRowNumberBase;
  }
  if (n < kFewestIndicatorRows) return false;
  // A misread indicator gives way to its neighbours' majority.
  for (int i = 0; i + kSmoothingWindow <= n; ++i) {
    std::array<int32_t, kSmoothingWindow> window{};
    std::copy_n(numbers.begin() + i, kSmoothingWindow, window.begin());
    numbers[static_cast<size_t>(i)] = MostFrequent(window);
  }
  for (int i = 0; i < n; ++i) numbers[static_cast<size_t>(i)] = std::max(numbers[static_cast<size_t>(i)], 0);
  const int fitted = n - (kSmoothingWindow - 1);
  const auto fit = IntgLeastSquaresLine(positions.data(), numbers.data(), fitted);
  if (!fit || std::abs(fit->slope) < kFlattestSlope || std::abs(fit->slope) >= kSteepestSlope) return false;
  rows.slope = fit->slope;
  rows.intercept = fit->intercept;
  const float far = fit->slope * static_cast<float>(positions[static_cast<size_t>(fitted - 1)]);
  const bool rising = fit->slope > 0;
  rows.lowestRow = static_cast<int>(fit->intercept - 0.5f + (rising ? 0 : far));
  rows.highestRow = static_cast<int>(fit->intercept + 0.5f + (rising ? far : 0));
  rows.lowestRow = std::clamp(rows.lowestRow, 0, kLastSymbolRow);
  rows.highestRow = std::clamp(rows.highestRow, 0, kLastSymbolRow);
  return true;
}

void PlanRows(IntgCode128State& s) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  const float trackerRows = std::abs(1.0f / rows.slope);
  rows.searchRadius = (static_cast<int>(trackerRows + 0.5f) + 1) / 2;
  rows.rowStep = TrackPointScaled(t.lattice.rowStep.start, trackerRows);
  for (int r = 0; r < kIntgCodablockFRows; ++r) {
    const int k = static_cast<int>((static_cast<float>(r) - rows.intercept) / rows.slope + 0.5f);
    rows.expectedTrackerRow[static_cast<size_t>(r)] =
        k >= 0 && k < kIntgCode128Rows ? WrapRow(rows.firstTrackerRow + k) : -1;
  }
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    Rows::TrackerRow& stored = rows.trackerRows[static_cast<size_t>(row)];
    const IntgTrackCell& indicator = t.lattice.At(row, kLocateIndicatorColumn);
    const IntgTrackCell& selector = t.lattice.At(row, kLocateSelectorColumn);
    stored.hasIndicator = Recorded(indicator);
    stored.cell = indicator;
    stored.selector = Recorded(selector) ? selector.value : -1;
  }
  for (Rows::Row& row : rows.rows) row.decoded = false;
  rows.rowLength = -1;
  rows.rowCount = -1;
  // The trackers of one symbol row spread over the row's height, from quad corner 1.
  CandidateQuad& quad = s.ctx->quad;
  rows.savedCorner = quad[0];
  quad[0] = quad[1] + Rounded(rows.rowStep);

  t.lattice.columns = kIntgCode128Columns;
  t.lattice.maxPerColumn = kRowBudget;
  s.initialColumn = kIntgCode128FirstColumn;
  s.codablockMode = true;
}

bool Locate(IntgCode128State& s) {
  FollowStart(s);
  if (SelectorsBeforeIndicators(s) < kFewestIndicatorRows) return false;
  FindRing(s);
  if (!FitRows(s)) return false;
  PlanRows(s);
  return true;
}

// ---- Reading the rows ----

bool StoredIndicatorFits(const Rows::TrackerRow& stored, int row) {
  return stored.hasIndicator &&
         IntgCodablockIndicatorFits(IntgCodablockRowIndicator(stored.selector, stored.cell.value), row);
}

// The tracker rows nearest the one where symbol row r is expected, nearest first, whose indicator fits r.
IntgCodablockRowRead ReadRowNearExpected(IntgCode128State& s, int r) {
  Rows& rows = s.codablock;
  const int expected = rows.expectedTrackerRow[static_cast<size_t>(r)];
  if (expected < 0) return IntgCodablockRowRead::Missed;
  for (int d = 0; d < std::max(rows.searchRadius, 1); ++d) {
    for (const int sign : {-1, 1}) {
      if (d == 0 && sign > 0) continue;
      const Rows::TrackerRow& stored = rows.trackerRows[static_cast<size_t>(WrapRow(expected + sign * d))];
      if (!StoredIndicatorFits(stored, r)) continue;
      IntgTrackerFromCell(s.tracker, stored.cell);
      s.tracker.lastValue = stored.cell.value;
      const IntgCodablockRowRead read = IntgCodablockDecodeRow(s, r);
      if (read != IntgCodablockRowRead::Missed) return read;
    }
  }
  return IntgCodablockRowRead::Missed;
}

// The rows of column col that hold value bound their largest cyclic gap: the rows after and before it, the one
// towards higher symbol row numbers first.
std::array<IntgTrackCell, 2> BoundingCells(IntgCode128State& s, int col, int value) {
  const IntgTrackLattice& lattice = s.Lattice();
  std::array<int, kIntgCode128Rows> holding{};
  int n = 0;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    const IntgTrackCell& cell = lattice.At(row, col);
    if (Recorded(cell) && cell.value == value) holding[static_cast<size_t>(n++)] = row;
  }
  if (n == 0) return {};
  int after = holding[0], before = holding[static_cast<size_t>(n - 1)];
  int widest = -1;
  for (int i = 0; i < n; ++i) {
    const int a = holding[static_cast<size_t>(i)];
    const int b = holding[static_cast<size_t>((i + 1) % n)];
    const int gap = WrapRow(b - a - 1);
    if (gap > widest) {
      widest = gap;
      after = b;
      before = a;
    }
  }
  const IntgTrackCell& first = lattice.At(after, col);
  const IntgTrackCell& last = lattice.At(before, col);
  return s.codablock.slope > 0 ? std::array{last, first} : std::array{first, last};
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
  row.indicatorCells = BoundingCells(s, kRowIndicatorColumn, rows.expectedIndicator);
  row.stopCells = BoundingCells(s, s.endColumn, code128::kStop);
  row.decoded = true;
}

// Steps across the rows from a decoded row towards the target, reading indicators until the target row reads.
IntgCodablockRowRead SearchFrom(IntgCode128State& s, int fromRow, int targetRow) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  const auto& cells = rows.rows[static_cast<size_t>(fromRow)].indicatorCells;
  const IntgPointF startStep =
      TrackPointScaled(Unit(TrackPointDifference(cells[1].line.start, cells[0].line.start)), kSearchStep);
  const IntgPointF endStep =
      TrackPointScaled(Unit(TrackPointDifference(cells[1].line.end, cells[0].line.end)), kSearchStep);
  const bool upwards = fromRow < targetRow;
  const IntgTrackCell& from = upwards ? cells[0] : cells[1];
  const float sign = upwards ? -1.0f : 1.0f;
  const int steps = static_cast<int>(kSearchStepsPerPixel * TrackLength(rows.rowStep));
  for (int i = 1; i <= steps; ++i) {
    IntgTrackerFromCell(t, from);
    const float k = sign * static_cast<float>(i);
    t.line = {TrackPointSum(from.line.start, TrackPointScaled(startStep, k)),
              TrackPointSum(from.line.end, TrackPointScaled(endStep, k))};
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
  for (int r = rows.lowestRow; r <= rows.highestRow; ++r) {
    const IntgCodablockRowRead read = ReadRowNearExpected(s, r);
    if (read == IntgCodablockRowRead::SymbolCut) return read;
  }
  const auto decoded = [&](int r) { return rows.rows[static_cast<size_t>(r)].decoded; };
  if (!decoded(0)) {
    int first = 1;
    while (first <= kLastSymbolRow && !decoded(first)) ++first;
    if (first > kLastSymbolRow) return IntgCodablockRowRead::Missed;
    for (int r = first; r >= 1; --r) {
      const IntgCodablockRowRead read = SearchFrom(s, r, r - 1);
      if (read != IntgCodablockRowRead::Decoded) return read;
    }
  }
  if (rows.rowCount > kIntgCodablockFRows) return IntgCodablockRowRead::Missed;
  for (int r = 1; r < rows.rowCount; ++r) {
    if (decoded(r)) continue;
    const IntgCodablockRowRead read = SearchFrom(s, r - 1, r);
    if (read != IntgCodablockRowRead::Decoded) return read;
  }
  return IntgCodablockRowRead::Decoded;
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
  t.line = CharacterBefore(t.line);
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
