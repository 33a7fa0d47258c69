/*
 * Turns the tracked lattice of Code 11 cells into a reported symbol, or answers false so that the
 * caller can track again with more rows. The columns are first put to the vote, then a walk from
 * the seeded start/stop column finds the opposite one, light is required beyond it, and the check
 * characters are verified before any text is written. The far column is kept in the state and the
 * later steps read it, so their order matters. Columns rise in reading order whichever end was
 * tracked first, so the text runs from the low column to the high one.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/code11/code11.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/symbology/linear/code11.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'H';
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The index is bit 1 (one check) plus twice bit 2 (strip): two checks kept give 1, one kept gives
// 0, and stripped checks give 3 in either number.
constexpr std::array<int, 4> kModifierByChecks{1, 0, 3, 3};  // by option bits 1 and 2
constexpr std::string_view kCharacters = "0123456789-S";
constexpr int32_t kDetailsKind = 8;
constexpr int kLatticeCornersBit = 28;
constexpr int kCornerTraceSteps = 14;
constexpr int kLeastVotes = 2;
constexpr int kLeastVotesOnSecondAttempt = 4;

bool IsStartStop(int value) { return value == kIntgCode11StartStop; }
bool Read(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

// A column without votes passes, since the lattice is wider than most symbols; a hole inside the
// symbol is caught later by FindFarColumn. Three votes are enough on the first attempt but not on
// the second, which follows more rows and asks for four.
bool ColumnsAgree(IntgCode11State& s) {
  const int least = s.SecondAttempt() ? kLeastVotesOnSecondAttempt : kLeastVotes;
  for (int col = kIntgCode11FirstColumn; col <= kIntgCode11LastColumn; ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    if (votes != 0 && votes < least) return false;
  }
  return true;
}

// The far start/stop character's column, walking decided columns away from the initial one; kIntgCode11NoEnd when
// the walk meets an undecided column or the border, or there is no data between the two.
int FindFarColumn(IntgCode11State& s) {
  const IntgTrackCell& initial = s.Result(s.initialColumn);
  if (initial.state != kIntgCellColumnResult || !IsStartStop(initial.value)) return kIntgCode11NoEnd;
  const int away = s.FromStart() ? 1 : -1;
  // From a start in column 1 the walk goes up, from a stop in column 68 it goes down. A start/stop
  // in the very next column is refused, as no data would stand between.
  for (int col = s.initialColumn + away; col >= kIntgCode11FirstColumn && col <= kIntgCode11LastColumn; col += away) {
    const IntgTrackCell& result = s.Result(col);
    if (result.state != kIntgCellColumnResult) return kIntgCode11NoEnd;
    if (IsStartStop(result.value)) return col == s.initialColumn + away ? kIntgCode11NoEnd : col;
  }
  return kIntgCode11NoEnd;
}

// One row with enough light is sufficient. The far character's outer side is opposite to the
// tracked one's: its line end when tracking began at the start, its line start otherwise.
bool FarQuietZone(IntgCode11State& s) {
  for (int row = 0; row < kIntgCode11Rows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, s.farColumn);
    if (!Read(cell) || !IsStartStop(cell.value)) continue;
    const IntgPointF beyond = s.FromStart() ? cell.edgePoints.end : cell.edgePoints.start;
    if (IntgCode11QuietZone(cell.line, beyond, !s.FromStart())) return true;
  }
  return false;
}

// Meaningful only once farColumn is set; with kIntgCode11NoEnd the low column would be -1.
int LowColumn(const IntgCode11State& s) { return std::min(s.initialColumn, s.farColumn); }
int HighColumn(const IntgCode11State& s) { return std::max(s.initialColumn, s.farColumn); }
int CheckCount(const IntgCode11State& s) { return s.Option(code11_option::kOneCheckBit) ? 1 : 2; }

bool ChecksPass(IntgCode11State& s) {
  if (s.Option(code11_option::kNoCheckBit)) return true;
  // Large enough for the longest reading: between columns 1 and 68 stand at most 66 values.
  std::array<int, kIntgCode11Columns> values{};
  int n = 0;
  for (int col = LowColumn(s) + 1; col < HighColumn(s); ++col) values[static_cast<size_t>(n++)] = s.Result(col).value;
  // The check characters must stand among the data.
  if (n < CheckCount(s)) return false;
  const std::span<const int> data(values.data(), static_cast<size_t>(n));
  return CheckCount(s) == 1 ? code11::EndsWithC(data) : code11::EndsWithCAndK(data);
}

// With the ends in columns 1 and 8 and two checks stripped, last falls from 7 to 5, so columns 2
// to 5 give four characters and textLength is 7 with the identifier.
void WriteText(IntgCode11State& s) {
  s.text[0] = ']';
  s.text[1] = kLetter;
  s.text[2] = static_cast<uint8_t>(kHexDigits[kModifierByChecks[(static_cast<uint32_t>(s.options) >> 1) & 3]]);
  int n = IntgCode11State::kIdentifierLength;
  int last = HighColumn(s) - 1;
  if (s.Option(code11_option::kStripChecksBit)) last -= CheckCount(s);
  for (int col = LowColumn(s) + 1; col <= last; ++col) {
    s.text[static_cast<size_t>(n++)] = static_cast<uint8_t>(kCharacters[static_cast<size_t>(s.Result(col).value)]);
  }
  // The terminator is not counted in textLength; kTextCapacity keeps a byte for it.
  s.text[static_cast<size_t>(n)] = 0;
  s.textLength = n;
}

// WriteText must come first, as the modifier and the length are taken from what it leaves in the
// state. The result only points into s.text, which the next decode clears.
void Report(IntgCode11State& s) {
  WriteText(s);
  IntgResult result;
  result.letter = kLetter;
  result.modifier = s.text[2];
  result.data = s.text.data();
  result.length = s.textLength;
  const IntgLatticeSymbol symbol{
      .initialColumn = s.initialColumn,
      .farColumn = s.farColumn,
      .fromStart = s.FromStart(),
      .exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersBit),
      .cornerTraceSteps = kCornerTraceSteps,
      .detailsKind = kDetailsKind,
      .modules = std::nullopt,
      .secondRound = s.SecondAttempt(),
  };
  IntgReportLatticeSymbol(*s.ctx, s.tracker, result, symbol);
}

}  // namespace

bool IntgCode11Assemble(IntgCode11State& s) {
  IntgMarkRowChains(s.Lattice(), s.rowEnds, IsStartStop);
  if (!ColumnsAgree(s)) return false;
  s.farColumn = FindFarColumn(s);
  if (s.farColumn == kIntgCode11NoEnd) return false;
  if (!FarQuietZone(s) || !ChecksPass(s)) return false;
  Report(s);
  return true;
}

}  // namespace kestro
