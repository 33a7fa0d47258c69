#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/integrated/linear/matrix25/matrix25.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr std::array<uint8_t, 4> kModifierByCheck{'2', '3', '4', '4'};  // by option bits 0 and 1
constexpr int32_t kDetailsKind = 8;
constexpr int kLatticeCornersBit = 0;  // of IntgSetting::LatticeCornersOther
constexpr int kCornerTraceSteps = 14;

// How many rows must agree: on a column's value, on the end column and on each quiet zone; and by how many rows the
// end column must lead the columns before it.
struct Agreement {
  int rows;
  int lead;
};
constexpr Agreement kFirstAttempt{3, 2};
constexpr Agreement kSecondAttempt{4, 2};
constexpr Agreement kSecondAttemptTallRows{6, 4};
constexpr int kTallRowSpan = 10;  // exclusive

Agreement Needed(const IntgX2State& s) {
  if (!s.SecondAttempt()) return kFirstAttempt;
  return s.tracker.lattice.rowSpan > kTallRowSpan ? kSecondAttemptTallRows : kSecondAttempt;
}

bool IsStartStop(int value) { return value == kIntgX2StartStop; }
bool Read(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

bool ColumnsAgree(IntgX2State& s, const Agreement& need) {
  for (int col = kIntgX2FirstColumn; col <= kIntgX2LastColumn; ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    if (votes != 0 && votes < need.rows) return false;
  }
  return true;
}

// The far start/stop character's column, walking decided columns away from the initial one; kIntgX2NoEnd when the
// walk meets an undecided column or the border. Counts the data digits on the way.
int FindFarColumn(IntgX2State& s, int& digits) {
  digits = 0;
  const IntgTrackCell& initial = s.Result(s.initialColumn);
  if (initial.state != kIntgCellColumnResult || !IsStartStop(initial.value)) return kIntgX2NoEnd;
  const int away = s.FromStart() ? 1 : -1;
  for (int col = s.initialColumn + away; col >= kIntgX2FirstColumn && col <= kIntgX2LastColumn; col += away) {
    const IntgTrackCell& result = s.Result(col);
    if (result.state != kIntgCellColumnResult) return kIntgX2NoEnd;
    if (IsStartStop(result.value)) return col;
    ++digits;
  }
  return kIntgX2NoEnd;
}

bool LengthAllowed(const IntgX2State& s, int digits) {
  if (digits == 1) return s.Option(x2_option::kOneDigitBit);
  if (digits == 2) return s.Option(x2_option::kTwoDigitsBit);
  return digits > 0;
}

// At least the agreeing number of rows must see a quiet zone beyond the character in the column.
bool QuietZoneSeen(IntgX2State& s, int col, bool fromStartSide, const Agreement& need) {
  int seen = 0;
  for (int row = 0; row < kIntgX2Rows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, col);
    if (!Read(cell) || !IsStartStop(cell.value)) continue;
    if (IntgX2QuietOk(fromStartSide, static_cast<uint32_t>(cell.edgeCount))) ++seen;
  }
  return seen >= need.rows;
}

int LowColumn(const IntgX2State& s) { return std::min(s.initialColumn, s.farColumn); }
int HighColumn(const IntgX2State& s) { return std::max(s.initialColumn, s.farColumn); }
bool CheckSelected(const IntgX2State& s) {
  return s.Option(x2_option::kCheckBit) || s.Option(x2_option::kStripCheckBit);
}

// The digits between the two start/stop columns after the identifier; false when a selected check digit fails.
bool WriteText(IntgX2State& s) {
  s.text[0] = ']';
  s.text[1] = kLetter;
  s.text[2] = kModifierByCheck[static_cast<uint32_t>(s.options) & 3];
  int n = IntgX2State::kIdentifierLength;
  for (int col = LowColumn(s) + 1; col < HighColumn(s); ++col) {
    s.text[static_cast<size_t>(n++)] = static_cast<uint8_t>('0' + s.Result(col).value);
  }
  if (CheckSelected(s)) {
    const ByteView digits(s.text.data() + IntgX2State::kIdentifierLength,
                          static_cast<size_t>(n - IntgX2State::kIdentifierLength));
    // The check digit must stand after at least one data digit.
    if (digits.size() < 2 || !EndsWithMod10Check(digits)) return false;
    if (s.Option(x2_option::kStripCheckBit)) --n;
  }
  s.text[static_cast<size_t>(n)] = 0;
  s.textLength = n;
  return true;
}

void Report(IntgX2State& s) {
  IntgResult result;
  result.letter = kLetter;
  result.modifier = s.text[2];
  result.data = s.text.data();
  result.length = s.textLength;
  const IntgLatticeSymbol symbol{
      .initialColumn = s.initialColumn,
      .farColumn = s.farColumn,
      .fromStart = s.FromStart(),
      .exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCornersOther, kLatticeCornersBit),
      .cornerTraceSteps = kCornerTraceSteps,
      .detailsKind = kDetailsKind,
      .modules = std::nullopt,
      .secondRound = s.SecondAttempt(),
  };
  IntgReportLatticeSymbol(*s.ctx, s.tracker, result, symbol);
}

}  // namespace

bool IntgX2VoteRowEnds(std::span<int> rowEnds, int leastRows, int leastLead) {
  std::array<int, kIntgX2Columns> ends{};
  for (const int col : rowEnds) {
    if (col >= 0 && col < kIntgX2Columns) ++ends[static_cast<size_t>(col)];
  }
  int winner = 0;
  int leadOver = 0;  // the best count of the columns before the winner
  int bestBefore = 0;
  for (int col = 0; col < kIntgX2Columns; ++col) {
    const int count = ends[static_cast<size_t>(col)];
    if (count > ends[static_cast<size_t>(winner)]) {
      winner = col;
      leadOver = bestBefore;
    }
    bestBefore = std::max(bestBefore, count);
  }
  const int votes = ends[static_cast<size_t>(winner)];
  if (votes < leastRows || votes - leadOver < leastLead) return false;
  for (int& col : rowEnds) {
    if (col != winner) col = kIntgX2NoEnd;
  }
  return true;
}

bool IntgX2Assemble(IntgX2State& s) {
  const Agreement need = Needed(s);
  if (!IntgX2VoteRowEnds(s.rowEnds, need.rows, need.lead)) return false;
  IntgMarkRowChains(s.Lattice(), s.rowEnds, IsStartStop);
  if (!ColumnsAgree(s, need)) return false;
  int digits = 0;
  s.farColumn = FindFarColumn(s, digits);
  if (s.farColumn == kIntgX2NoEnd || !LengthAllowed(s, digits)) return false;
  if (!QuietZoneSeen(s, s.farColumn, !s.FromStart(), need) || !QuietZoneSeen(s, s.initialColumn, s.FromStart(), need)) {
    return false;
  }
  if (!WriteText(s)) return false;
  Report(s);
  return true;
}

}  // namespace kestro
