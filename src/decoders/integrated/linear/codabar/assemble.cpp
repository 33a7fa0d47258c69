/*
 * Turns the lattice of a tracked Codabar candidate into a reported symbol, or refuses it. The
 * columns are voted on first; then come the search for the far letter, the quiet zone beyond it
 * and the optional check sum, and the first test that fails ends the attempt. The steps share one
 * IntgCodabarState, and farColumn must be set before the later ones, which index columns by it.
 * The decoder runs this after each of its two tracking rounds, and tries the mark for a cut symbol
 * only when both have failed.
 */
#include <algorithm>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/codabar/codabar.h"
#include "decoders/integrated/linear/lattice/lattice_read.h"
#include "decoders/symbology/linear/codabar.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'F';
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int32_t kDetailsKind = 12;
constexpr int32_t kModulesPerColumn = 12;  // a narrow-ratio character and its gap
constexpr int32_t kEndModules = 15;
constexpr int kLatticeCornersBit = 6;
constexpr int kCornerTraceSteps = 26;
constexpr int kLeastVotes = 2;
constexpr int kLeastData = 1;
constexpr int kLeastDataOnShortZones = 3;
constexpr int kQuietRowsNeeded = 2;
constexpr int kShortQuietRowsNeeded = 5;  // more than four
constexpr float kLetterReach = 0.52f;     // of a start or stop cell's line: how far the letter reaches beyond it

bool Read(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }
bool IsLetter(int value) { return value >= kIntgCodabarFirstLetter; }

// A column without votes is no objection here, since the symbol may end before it; between the
// letters FindFarColumn refuses it. A single vote fails the attempt, even in a column beyond the
// far letter.
bool ColumnsAgree(IntgCodabarState& s) {
  for (int col = kIntgCodabarFirstColumn; col <= kIntgCodabarLastColumn; ++col) {
    const int votes = IntgLatticeEvalColumn(s.tracker, col);
    if (votes != 0 && votes < kLeastVotes) return false;
  }
  return true;
}

bool ShortZonesTolerated(const IntgCodabarState& s) {
  return s.SecondAttempt() && s.Option(codabar_option::kShortFarQuietZonesBit);
}

// The far letter's column, walking decided columns away from the initial letter; kIntgCodabarNoEnd when none.
int FindFarColumn(IntgCodabarState& s) {
  const IntgTrackCell& initial = s.Result(s.initialColumn);
  // The first letter has to be confirmed by its column's vote as well; the tracker's opening read
  // alone is not enough.
  if (initial.state != kIntgCellColumnResult || !IsLetter(initial.value)) return kIntgCodabarNoEnd;
  const int away = s.FromStart() ? 1 : -1;
  int data = 0;
  for (int col = s.initialColumn + away; col >= kIntgCodabarFirstColumn && col <= kIntgCodabarLastColumn; col += away) {
    const IntgTrackCell& result = s.Result(col);
    if (result.state != kIntgCellColumnResult) return kIntgCodabarNoEnd;
    if (IsLetter(result.value)) {
      // The first letter met ends the walk, whether or not enough data lies before it. With the
      // initial letter in column 1, a letter in column 3 leaves one data character: enough
      // normally, too few when short zones are tolerated, where column 5 is the nearest that
      // passes.
      return data >= (ShortZonesTolerated(s) ? kLeastDataOnShortZones : kLeastData) ? col : kIntgCodabarNoEnd;
    }
    ++data;
  }
  return kIntgCodabarNoEnd;  // the walk reached the border
}

// Measures only in rows whose own reading agrees with the voted far letter. The two counts are
// kept apart: one full zone and four short ones still fail.
bool FarQuietZone(IntgCodabarState& s) {
  const int far = s.Result(s.farColumn).value;
  int accepted = 0, shortOnes = 0;
  for (int row = 0; row < kIntgCodabarRows; ++row) {
    const IntgTrackCell& cell = s.Lattice().At(row, s.farColumn);
    if (!Read(cell) || cell.value != far) continue;
    // The quiet zone is measured from the tracker's line, so the tracker must be moved to this
    // row's cell first.
    IntgTrackerFromCell(s.tracker, cell);
    const IntgCodabarQuiet quiet = IntgCodabarQuietZone(s, !s.FromStart());
    if (quiet == IntgCodabarQuiet::Accepted && ++accepted == kQuietRowsNeeded) return true;
    if (quiet == IntgCodabarQuiet::Short && ++shortOnes == kShortQuietRowsNeeded) return true;
  }
  return false;
}

int LowColumn(const IntgCodabarState& s) { return std::min(s.initialColumn, s.farColumn); }
int HighColumn(const IntgCodabarState& s) { return std::max(s.initialColumn, s.farColumn); }

// Asking for the check character to be stripped also asks for the check. The sum takes in both
// letters, with their values from 16 up, as well as the check character itself.
bool CheckPasses(IntgCodabarState& s) {
  if (!s.Option(codabar_option::kCheckBit) && !s.Option(codabar_option::kStripCheckBit)) return true;
  int sum = 0;
  for (int col = LowColumn(s); col <= HighColumn(s); ++col) sum += s.Result(col).value;
  return sum % codabar::kCheckModulus == 0;
}

// The low three option bits pick the digit, so it stays within 0 to 7. Stripping implies checking:
// strip alone is 4, becomes 4 + 2 and gives '6'.
uint8_t Modifier(const IntgCodabarState& s) {
  uint32_t bits = static_cast<uint32_t>(s.options) & 7;
  if (s.Option(codabar_option::kStripCheckBit)) bits |= 1U << codabar_option::kCheckBit;
  return static_cast<uint8_t>(kHexDigits[bits]);
}

// Columns are written from low to high, so a symbol found from its stop letter also reads start to
// stop. With letters in columns 1 and 6 and stripping on, column 5 is left out and the length is 3
// + 5 = 8.
void WriteText(IntgCodabarState& s) {
  IntgCodabarText& text = s.text;
  text.bytes[0] = ']';
  text.bytes[1] = kLetter;
  text.bytes[2] = Modifier(s);
  int n = IntgCodabarText::kIdentifierLength;
  const int high = HighColumn(s);
  for (int col = LowColumn(s); col <= high; ++col) {
    // The check character stands just before the stop letter.
    if (col == high - 1 && s.Option(codabar_option::kStripCheckBit)) continue;
    text.bytes[static_cast<size_t>(n++)] =
        static_cast<uint8_t>(codabar::kAlphabet[static_cast<size_t>(s.Result(col).value)]);
  }
  // The closing zero is not counted in the length. At most 67 columns, the identifier and this
  // zero fit the buffer.
  text.bytes[static_cast<size_t>(n)] = 0;
  text.length = n;
}

void Report(IntgCodabarState& s) {
  WriteText(s);
  IntgResult result;
  result.letter = kLetter;
  result.modifier = s.text.bytes[2];
  result.data = s.text.bytes.data();
  result.length = s.text.length;
  // The module count takes whole columns between the letters plus a fixed share for the ends:
  // columns 1 and 6 give 12 * 5 + 15 = 75.
  const IntgLatticeSymbol symbol{
      .initialColumn = s.initialColumn,
      .farColumn = s.farColumn,
      .fromStart = s.FromStart(),
      .exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersBit),
      .cornerTraceSteps = kCornerTraceSteps,
      .detailsKind = kDetailsKind,
      .modules = kModulesPerColumn * std::abs(s.farColumn - s.initialColumn) + kEndModules,
      .secondRound = s.SecondAttempt(),
  };
  IntgReportLatticeSymbol(*s.ctx, s.tracker, result, symbol);
}

}  // namespace

bool IntgCodabarAssemble(IntgCodabarState& s) {
  IntgMarkRowChains(s.Lattice(), s.rowEnds, IsLetter);
  if (!ColumnsAgree(s)) return false;
  // Overwritten on each attempt that gets this far, so the second round does not inherit an end
  // from the first.
  s.farColumn = FindFarColumn(s);
  if (s.farColumn == kIntgCodabarNoEnd) return false;
  if (!FarQuietZone(s) || !CheckPasses(s)) return false;
  Report(s);
  return true;
}

// Works from the initial letter alone and does not read farColumn, which may hold no end at this
// point.
void IntgCodabarMarkCutSymbol(IntgCodabarState& s) {
  const IntgCutSymbolTest test{
      kIntgCodabarFirstColumn, kIntgCodabarLastColumn, s.initialColumn, s.FromStart(), IsLetter, kLetterReach};
  IntgMarkCutSymbol(*s.ctx, s.tracker, s.columnCounts, test);
}

}  // namespace kestro
