// Codablock A: a stack of Code 39 rows. Each row is a star, its row indicator, its data characters, the indicator
// again and a star; the first row's indicator gives the row count, the others' their row number, and the message
// ends with two modulo 43 check characters. The star column is first followed over the whole stack; then every
// symbol row is read from its indicator, and missed rows are searched for from their neighbours.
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
#include "decoders/integrated/linear/code39/decode.h"

namespace kestro {
namespace {

// The locating pass: the star and the indicator beside it, between border columns.
constexpr int kLocateColumns = 4;
constexpr int kLocateRowBudget = kIntgCodablockTrackerRows;
constexpr int kPositionOffset = 2;
constexpr int kLastSymbolRow = kIntgCodablockARows - 1;

// The first row's indicator is 'L' or a later character: its check value less 20 is the row count.
constexpr int kFirstRowIndicatorsAbove = 20;
constexpr int kSpace = 38;
constexpr int32_t kDetailsKind = 20;
constexpr int32_t kFullScore = 100;
constexpr uint8_t kLetter = 'O';
constexpr uint8_t kModifier = '6';

using Rows = IntgCodablockARows;

bool Recorded(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

Point Rounded(IntgPointF p) { return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }

int StartSide(const IntgCode39State& s) { return s.backward ? 2 : 1; }      // the star, in the locating pass
int IndicatorSide(const IntgCode39State& s) { return s.backward ? 1 : 2; }  // its row's indicator beside it

void Track(IntgCode39State& s) {
  IntgScanTracker& t = s.tracker;
  IntgCode39ResetLattice(s);
  s.seeding = true;
  IntgTrackerRecordCell(t, 0, s.startColumn, -1, -1);
  s.seeding = false;
  IntgTrackerDecodeLattice(t);
}

// ---- Locating the rows ----

int FollowStars(IntgCode39State& s) {
  IntgScanTracker& t = s.tracker;
  IntgCode39TrackerSetup(s);
  t.lattice.columns = kLocateColumns;
  t.lattice.maxPerColumn = kLocateRowBudget;
  s.startColumn = StartSide(s);
  s.codablockFirstPass = true;
  Track(s);
  s.codablockFirstPass = false;
  int hits = 0;
  for (int row = 0; row < kIntgCode39Rows; ++row) hits += Recorded(s.Lattice().At(row, IndicatorSide(s))) ? 1 : 0;
  return hits;
}

// Where the stack ends in the ring: before the first row with neither a star nor an indicator, and it begins at the
// next row with either; or else across the widest jump between the indicators of neighbouring rows.
void FindRing(IntgCode39State& s) {
  const IntgTrackLattice& lattice = s.Lattice();
  IntgCodablockStack& stack = s.codablock.stack;
  const auto empty = [&](int row) { return !Recorded(lattice.At(row, 1)) && !Recorded(lattice.At(row, 2)); };
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    if (!empty(row)) continue;
    for (int k = 1; k < kIntgCode39Rows; ++k) {
      const int next = IntgCodablockWrapRow(row + k);
      if (empty(next)) continue;
      stack.lastTrackerRow = IntgCodablockWrapRow(row - 1);
      stack.firstTrackerRow = next;
      return;
    }
    break;
  }
  IntgCodablockRingByWidestGap(lattice, IndicatorSide(s), stack);
}

// Row numbers from the indicators read in the ring, against their tracker rows: an indicator's check value plus 1,
// the first row's (above 21) counting as 0.
bool FitRows(IntgCode39State& s) {
  const IntgTrackLattice& lattice = s.Lattice();
  IntgCodablockStack& stack = s.codablock.stack;
  std::array<int32_t, kIntgCode39Rows> positions{};
  std::array<int32_t, kIntgCode39Rows> numbers{};
  size_t n = 0;
  const int span = IntgCodablockWrapRow(stack.lastTrackerRow - stack.firstTrackerRow);
  for (int offset = 0; offset <= span; ++offset) {
    const IntgTrackCell& indicator = lattice.At(IntgCodablockWrapRow(stack.firstTrackerRow + offset), IndicatorSide(s));
    if (!Recorded(indicator) || indicator.value == code39::kStartStop) continue;
    positions[n] = offset + kPositionOffset;
    numbers[n++] = IntgCode39CheckValue(indicator.value) + 1;
  }
  constexpr auto settle = [](int32_t number) { return number > kLastSymbolRow ? 0 : number; };
  return IntgCodablockFitRows(std::span(positions).first(n), std::span(numbers).first(n), settle, kLastSymbolRow,
                              stack);
}

void PlanRows(IntgCode39State& s) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  IntgCodablockPlanRows(t.lattice.rowStep.start, s.ctx->quad, rows.stack);
  for (int row = 0; row < kIntgCode39Rows; ++row) {
    IntgCodablockStack::TrackerRow& stored = rows.stack.trackerRows[static_cast<size_t>(row)];
    stored.cell = t.lattice.At(row, IndicatorSide(s));
    stored.hasIndicator = Recorded(stored.cell);
  }
  for (Rows::Row& row : rows.rows) row.decoded = false;
  rows.rowLength = -1;
  rows.rowCount = -1;

  t.lattice.columns = kIntgCode39Columns;
  t.lattice.maxPerColumn = kIntgCodablockRowBudget;
  s.startColumn = s.backward ? kIntgCode39LastColumn : kIntgCode39FirstColumn;
  s.codablockRowMode = true;
}

bool Locate(IntgCode39State& s) {
  if (FollowStars(s) < kIntgCodablockFewestSamples) return false;
  FindRing(s);
  if (!FitRows(s)) return false;
  PlanRows(s);
  return true;
}

// ---- Reading the rows ----

IntgCodablockRowRead ReadRowNearExpected(IntgCode39State& s, int r) {
  IntgCodablockRowRead read = IntgCodablockRowRead::Missed;
  IntgCodablockVisitNear(s.codablock.stack, r, [&](const IntgCodablockStack::TrackerRow& stored) {
    if (!stored.hasIndicator || !IntgCodablockAIndicatorFits(stored.cell.value, r)) return false;
    IntgTrackerFromCell(s.tracker, stored.cell);
    s.tracker.lastValue = stored.cell.value;
    read = IntgCodablockADecodeRow(s, r);
    return read != IntgCodablockRowRead::Missed;
  });
  return read;
}

// The cells of the indicator column that the reading starts at: the row search steps from them.
const std::array<IntgTrackCell, 2>& StartIndicatorCells(const IntgCode39State& s, const Rows::Row& row) {
  return s.backward ? row.secondIndicatorCells : row.firstIndicatorCells;
}

IntgCodablockRowRead SearchFrom(IntgCode39State& s, int fromRow, int targetRow) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  const IntgCodablockSearch search(StartIndicatorCells(s, rows.rows[static_cast<size_t>(fromRow)]), fromRow < targetRow,
                                   rows.stack.rowStep);
  for (int i = 1; i <= search.Steps(); ++i) {
    IntgTrackerFromCell(t, search.From());
    t.line = search.Line(i);
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    const int value = IntgTrackerDecode(t);
    if (value < 0 || !IntgCodablockAIndicatorFits(value, targetRow)) continue;
    const IntgCodablockRowRead read = IntgCodablockADecodeRow(s, targetRow);
    if (read != IntgCodablockRowRead::Missed) return read;
  }
  return IntgCodablockRowRead::Missed;
}

IntgCodablockRowRead ReadRows(IntgCode39State& s) {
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

int StoredValue(const Rows& rows, int i) {
  return rows.rows[static_cast<size_t>(i / rows.rowLength)].values[static_cast<size_t>(i % rows.rowLength)];
}

// The outline from the outermost cells of the first and the last row: each indicator cell reaches one character
// further out, over its star.
void PlaceQuad(IntgCode39State& s) {
  const Rows& rows = s.codablock;
  const Rows::Row& first = rows.rows[0];
  const Rows::Row& last = rows.rows[static_cast<size_t>(rows.rowCount - 1)];
  const auto outwards = [](IntgPointF edge, IntgPointF inner) {
    return Rounded(TrackPointSum(edge, TrackPointDifference(edge, inner)));
  };
  const auto before = [&](const IntgTrackCell& c) { return outwards(c.line.start, c.line.end); };
  const auto after = [&](const IntgTrackCell& c) { return outwards(c.line.end, c.line.start); };
  CandidateQuad& quad = s.ctx->quad;
  quad[0] = before(last.firstIndicatorCells[0]);
  quad[1] = before(first.firstIndicatorCells[1]);
  quad[2] = after(last.secondIndicatorCells[0]);
  quad[3] = after(first.secondIndicatorCells[1]);
}

}  // namespace

int IntgCode39CheckValue(int value) { return value >= 0 && value < code39::kStartStop ? value : 0; }

bool IntgCodablockAIndicatorFits(int value, int row) {
  if (value < 0 || value > code39::kStartStop) return false;
  // Rows 1 to 10 are '0' to '9', rows 11 to 21 'A' to 'K': the row's number less one.
  return row == 0 ? IntgCode39CheckValue(value) > kFirstRowIndicatorsAbove : value == row - 1;
}

IntgCodablockRowRead IntgCodablockADecodeRow(IntgCode39State& s, int row) {
  Rows& rows = s.codablock;
  IntgScanTracker& t = s.tracker;
  rows.expectedIndicator = t.lastValue;
  Track(s);
  if (!IntgCode39ValidateRows(s)) {
    if (!IntgLatticeFewMisses(t) && IntgCode39MarkCutSymbol(s)) return IntgCodablockRowRead::SymbolCut;
    return IntgCodablockRowRead::Missed;
  }
  // The data lie between the two indicators.
  const int first = std::min(s.startColumn, s.endColumn);
  const int last = std::max(s.startColumn, s.endColumn);
  const int firstData = s.backward ? first + 2 : first + 1;
  const int lastData = s.backward ? last - 1 : last - 2;
  const int length = lastData - firstData + 1;
  if (rows.rowLength < 0) rows.rowLength = length;
  if (length != rows.rowLength) return IntgCodablockRowRead::Missed;
  if (row == 0) rows.rowCount = IntgCode39CheckValue(rows.expectedIndicator) - kFirstRowIndicatorsAbove;
  Rows::Row& stored = rows.rows[static_cast<size_t>(row)];
  for (int col = firstData; col <= lastData; ++col) {
    stored.values[static_cast<size_t>(col - firstData)] = static_cast<uint8_t>(s.Result(col).value);
  }
  const bool rising = rows.stack.Rising();
  stored.firstIndicatorCells = IntgCodablockBoundingCells(s.Lattice(), firstData - 1, rows.expectedIndicator, rising);
  stored.secondIndicatorCells = IntgCodablockBoundingCells(s.Lattice(), lastData + 1, rows.expectedIndicator, rising);
  stored.decoded = true;
  return IntgCodablockRowRead::Decoded;
}

bool IntgCodablockASearchRow(IntgCode39State& s, int fromRow, int targetRow) {
  return SearchFrom(s, fromRow, targetRow) == IntgCodablockRowRead::Decoded;
}

bool IntgCodablockAChecks(const IntgCodablockARows& rows) {
  if (rows.rowCount < 1 || rows.rowLength < 1) return false;
  const int n = rows.rowCount * rows.rowLength;
  if (n < 2) return false;
  int s1 = 0, s2 = 0;
  for (int i = 1; i <= n - 2; ++i) {
    const int c = IntgCode39CheckValue(StoredValue(rows, i - 1));
    s1 += c * i;
    s2 += c * (i - 1);
  }
  return s1 % code39::kCheckModulus == IntgCode39CheckValue(StoredValue(rows, n - 2)) &&
         s2 % code39::kCheckModulus == IntgCode39CheckValue(StoredValue(rows, n - 1));
}

void IntgCodablockAReport(IntgCode39State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const Rows& rows = s.codablock;
  int n = rows.rowCount * rows.rowLength - 2;
  while (n > 0 && StoredValue(rows, n - 1) == kSpace) --n;  // the padding of the last row
  s.text.length = 0;
  for (int i = 0; i < n; ++i) {
    const int value = StoredValue(rows, i);
    s.text.Put(static_cast<uint8_t>(code39::kAlphabet[static_cast<size_t>(std::min(value, code39::kStartStop))]));
  }
  s.text.bytes[0] = ']';
  s.text.bytes[1] = kLetter;
  s.text.bytes[2] = kModifier;
  IntgResult result;
  result.letter = kLetter;
  result.modifier = kModifier;
  result.data = s.text.bytes.data();
  result.length = IntgCode39Text::kIdentifierLength + s.text.length;

  PlaceQuad(s);
  IntgStretchQuad(ctx, 0.5f / static_cast<float>(rows.rowCount));
  const Point centre = IntgAddFoundRegion(ctx, 0);
  IntgSymbolCornersToResult(ctx, result, 0);
  result.centreX = centre.x;
  result.centreY = centre.y + ctx.bandOffsetY;
  result.details = IntgResultDetails({kDetailsKind, 0, kFullScore});
  IntgReportResult(ctx, result);
}

bool IntgCodablockAOneRow(IntgCode39State& s) {
  constexpr int kOneRowIndicator = 21;  // 'L'
  const int first = std::min(s.startColumn, s.endColumn);
  const int last = std::max(s.startColumn, s.endColumn);
  if (last - first < 2 || s.Result(first + 1).value != kOneRowIndicator) return false;
  Rows& rows = s.codablock;
  rows.rowCount = 1;
  rows.rowLength = last - first - 2;
  Rows::Row& row = rows.rows[0];
  for (int col = first + 2; col < last; ++col)
    row.values[static_cast<size_t>(col - first - 2)] = static_cast<uint8_t>(s.Result(col).value);
  if (!IntgCodablockAChecks(rows)) return false;
  // The row's outline runs from its indicator to its last character.
  const bool rising = true;
  row.firstIndicatorCells = IntgCodablockBoundingCells(s.Lattice(), first + 1, kOneRowIndicator, rising);
  row.secondIndicatorCells = IntgCodablockBoundingCells(s.Lattice(), last - 1, s.Result(last - 1).value, rising);
  IntgCodablockAReport(s);
  return true;
}

IntgCodablockAOutcome IntgDecodeCodablockA(IntgCode39State& s) {
  IntgScanTracker& t = s.tracker;
  const IntgLineF line = t.line;
  const int value = t.lastValue;
  const int startColumn = s.startColumn;
  const Point corner = s.ctx->quad[0];
  if (Locate(s)) {
    const IntgCodablockRowRead read = ReadRows(s);
    if (read == IntgCodablockRowRead::SymbolCut) return IntgCodablockAOutcome::Finished;
    if (read == IntgCodablockRowRead::Decoded && IntgCodablockAChecks(s.codablock)) {
      IntgCodablockAReport(s);
      return IntgCodablockAOutcome::Finished;
    }
  }
  // Read as plain Code 39.
  s.codablockRowMode = false;
  s.ctx->quad[0] = corner;
  t.line = line;
  t.lastValue = value;
  t.lattice.columns = kIntgCode39Columns;
  s.startColumn = startColumn;
  return IntgCodablockAOutcome::NotStack;
}

}  // namespace kestro
