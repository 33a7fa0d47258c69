// Reading a UPC/EAN symbol to its end: halves until the kind is decided, the far guard, the digits, the rows that
// confirm them, the add-on and the report; and, when two attempts fail, the cut symbol and the partial read.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/outline.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/tables.h"

namespace kestro {
namespace {

using Kind = UpcEanSymbolKind;

// Carries one candidate from its first character to a reported result. IntgUpcDecodeSymbol makes
// up to two attempts through ReadSymbol, which decides the kind and digits and then demands
// agreement from the rows; FinishAndReport takes outline, corners and agreement from the lattice
// before the add-on search reuses it. When both attempts fail, what the second left in the shared
// state feeds MarkCutSymbol and PartialRead. So the steps depend on their order: s.kind, s.digits,
// s.text and the cells are both input and output for nearly all of them.
constexpr uint8_t kLetter = 'E';
constexpr int kSecondAttemptRows = 20;
constexpr int kSecondAttemptRowsNarrow = 10;
constexpr int kDetailsKind = 8;
constexpr int kPartialAgreement = 100;
constexpr int kMostWeakRows = 4;
constexpr int32_t kGuardPairLow = 6, kGuardPairHigh = 10;  // quarter modules
constexpr int32_t kQuietConfirms = 15, kQuietWeak = 8;
constexpr int kUpcEEndGuardElements = upc::kUpcEEndGuardElements;
constexpr int kTopLevelMapping = 2;  // the mapping mode that writes the far corners

bool IsUpcE(Kind kind) { return kind == Kind::UpcE0 || kind == Kind::UpcE1; }

int RowBudgetOnRetry() {
  return IntgEngineSettings().On(IntgSetting::FullScanPlans) ? kSecondAttemptRowsNarrow : kSecondAttemptRows;
}

enum class Drive { Decided, Failed };

// Moves the first half's columns from 5 on seven places right, so that a later 8-digit layout keeps them for the
// partial read.
void SaveHalfForPartial(IntgUpcEanState& s) {
  // With six characters read, columns 5 and 6 go to 12 and 13, and digits 4 and 5 to 10 and 11.
  // Those lie beyond the last column, 9, of the 8-digit layout. Columns 1 to 4 serve both layouts
  // and stay; RestoreSavedHalf undoes the move.
  s.savedHalfLength = s.count;
  for (int col = std::min(s.count, 6); col >= 5; --col) {
    for (int row = 0; row <= kIntgUpcRows; ++row) {
      s.Cell(row, col + 7) = s.Cell(row, col);
      s.Measure(row, col + 7) = s.Measure(row, col);
    }
    s.digits[static_cast<size_t>(col - 1 + 6)] = s.digits[static_cast<size_t>(col - 1)];
  }
}

// Calls IntgUpcReadHalf until a kind is settled. OtherHalf goes straight round again, while
// OtherLayout restarts the reading as a search for the 8-digit layout.
Drive ReadHalves(IntgUpcEanState& s) {
  for (;;) {
    switch (IntgUpcReadHalf(s)) {
      case UpcHalf::OtherHalf:
        continue;
      case UpcHalf::OtherLayout:
        if (IntgEngineSettings()[IntgSetting::UpcEanMinPartialLength] > 0) SaveHalfForPartial(s);
        s.kind = Kind::Ean8Search;
        continue;
      case UpcHalf::Failed:
        if (s.kind == Kind::Ean13 && !s.firstHalf) {
          // Both kinds share set patterns: A A B A B B stands for first digit 1 in EAN-13 and for
          // check digit 1 in UPC-E of number system 1. With no right half to be read, the second
          // meaning is left, and FindFarGuard still has to bear it out.
          s.kind = Kind::UpcE1;  // an EAN-13 left half that is a UPC-E of number system 1
          return Drive::Decided;
        }
        return Drive::Failed;
      case UpcHalf::Complete:
        return Drive::Decided;
    }
  }
}

// ---- The far guard ----

struct FarGuard {
  int column;
  int digit;
  int confirmations;
};

// The column and digit of the character next to the far guard, and how many rows must confirm that
// guard. UpcE1 asks for two, as ReadHalves may have reached it merely because a right half failed.
FarGuard FarGuardOf(Kind kind) {
  switch (kind) {
    case Kind::UpcE0:
      return {6, 5, 1};
    case Kind::UpcE1:
      return {6, 5, 2};
    case Kind::Ean8:
      return {9, 7, 1};
    default:
      return {13, 11, 1};
  }
}

// The UPC-E end guard before the character (six elements, each pair about 2 modules) and the quiet zone before it.
UpcGuard UpcEEndGuard(IntgUpcEanState& s, const IntgTrackCell& cell) {
  IntgScanTracker& t = s.trackers[kUpcEEndGuardTracker];
  IntgTrackerFromCell(t, cell);
  const bool small = IntgUpcModuleTooSmall(t.line, 1.0f / upc::kDigitModules);
  const bool onlyHinted = IntgUpcTryOnlyHintedLevel(cell.levelUsed, small);
  if (!IntgTrackerStep(t, true)) return UpcGuard::Missing;
  if (onlyHinted) t.levelIndex = cell.levelUsed;
  bool weak = false;
  while (IntgTrackerStep(t, false)) {
    // The step has already moved levelIndex on by one, so the level just read is levelIndex - 1.
    if (onlyHinted && t.levelIndex - 1 != cell.levelUsed) break;
    if (small) {
      const UpcGuard g = IntgUpcQuietElementClass(t, kUpcEEndGuardElements, true);
      if (g == UpcGuard::Confirmed) return g;
      weak = weak || g == UpcGuard::Weak;
      continue;
    }
    const std::span<int32_t> e = t.edges;
    const int f = t.firstEdge;
    // Edge f - 7 opens the quiet zone and f + 4 closes the character, so both must exist before
    // they are used.
    if (f > kUpcEEndGuardElements && t.edgeCount - f >= upc::kDigitElements + 1) {
      const int32_t width = e[static_cast<size_t>(f + 4)] - e[static_cast<size_t>(f)];
      if (width > 0) {
        const int32_t k = upc::kDigitModules * 65536 / width;
        bool fits = true;
        for (int i = 0; i < 5 && fits; ++i) {
          // Six elements give five overlapping pairs, each measured between edges of like
          // polarity. With a character 448 units wide k is 1024, and a pair of 128 units gives 8
          // quarter modules, or 2 modules.
          const int32_t q = IntgScaledDiff14(k, e[static_cast<size_t>(f - i)], e[static_cast<size_t>(f - i - 2)]);
          fits = q >= kGuardPairLow && q <= kGuardPairHigh;
        }
        if (fits) {
          const int32_t q = IntgScaledDiff14(k, e[static_cast<size_t>(f - 6)], e[static_cast<size_t>(f - 7)]);
          if (q > kQuietConfirms) return UpcGuard::Confirmed;
          // A weak quiet zone is remembered while further levels are tried, since one of them may
          // still confirm it.
          weak = weak || q >= kQuietWeak;
        }
      }
    }
    if (onlyHinted) break;
  }
  return weak ? UpcGuard::Weak : UpcGuard::Missing;
}

// Looks beyond the end character of each row that read the decided end digit. A row with another
// value there may have its edges misplaced, so it has no say.
bool FindFarGuard(IntgUpcEanState& s) {
  const FarGuard far = FarGuardOf(s.kind);
  const int endDigit = s.digits[static_cast<size_t>(far.digit)].value;
  const bool weakCounts = s.Option(upc_ean_option::kWeakFarGuardBit) && s.secondAttempt;
  int confirmed = 0;
  int weak = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    const IntgTrackCell cell = s.Cell(row, far.column);
    if (cell.state < kIntgCellDecoded || cell.value != endDigit) continue;
    IntgTrackerFromCell(s.Lattice(), cell);
    UpcGuard g;
    if (IsUpcE(s.kind)) {
      g = UpcEEndGuard(s, cell);
    } else {
      g = IntgUpcFindOuterGuard(s, cell.levelUsed, &cell);
      // Weak sightings count on the second attempt alone, with the option set, and then the fifth
      // such row is enough. For UPC-E they do not count.
      if (g == UpcGuard::Weak && weakCounts && ++weak > kMostWeakRows) return true;
    }
    if (g == UpcGuard::Confirmed && ++confirmed >= far.confirmations) return true;
  }
  return false;
}

// ---- Rows that read the whole symbol alone ----

int CentreColumn(Kind kind) {
  if (IsUpcE(kind)) return -1;
  return kind == Kind::Ean8 ? 5 : 7;
}

bool SameClass(int a, int b) { return IntgUpcFoldAmbiguous(a) == IntgUpcFoldAmbiguous(b); }

// Follows each row's end cell back through fromRow and fromCol to column 1 and checks the digits
// found on that path as a symbol of their own. Cells on paths that give the decided text are
// marked, and the columns are then voted again. The decided digits and text are put back before it
// returns, whatever the outcome.
bool ConfirmRows(IntgUpcEanState& s) {
  const int last = IntgUpcLastColumn(s.kind);
  const int centre = CentreColumn(s.kind);
  const int n = IntgUpcDigitCount(s.kind);
  const auto decided = s.digits;
  const auto decidedText = s.text;
  const int decidedLength = s.textLength;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    if (s.Cell(row, last).state < kIntgCellDecoded) continue;
    std::array<std::array<int, 2>, kIntgUpcColumns> chain{};  // (row, col) per column
    std::array<bool, kIntgUpcColumns> seen{};
    int r = row, c = last;
    bool ok = true;
    for (int steps = 0; r >= 0 && c >= 1 && steps < kIntgUpcColumns; ++steps) {
      // Meeting a column twice means the links do not form a simple path, so the row is dropped.
      // The step limit bounds the walk as well.
      if (seen[static_cast<size_t>(c)]) {
        ok = false;
        break;
      }
      seen[static_cast<size_t>(c)] = true;
      chain[static_cast<size_t>(c)] = {r, c};
      const IntgTrackCell& cell = s.Cell(r, c);
      if (c == 1) break;
      const int fr = cell.fromRow, fc = cell.fromCol;
      r = fr;
      c = fc;
    }
    // A path that skipped a column cannot vouch for the whole symbol. The centre guard's column
    // holds no character and is excused.
    for (int col = 1; col <= last && ok; ++col) ok = col == centre || seen[static_cast<size_t>(col)];
    if (!ok) continue;
    for (int i = 0; i < n && ok; ++i) {
      const auto [cr, cc] = chain[static_cast<size_t>(IntgUpcColumnOfDigit(s.kind, i))];
      const int value = s.Cell(cr, cc).value;
      const int kept = decided[static_cast<size_t>(i)].value;
      // A value that the distances cannot tell from its twin stands for the decided digit only when that is its twin.
      if (!upc_ean_tables::InAmbiguousClass(value)) {
        s.digits[static_cast<size_t>(i)].value = value;
      } else {
        ok = SameClass(value, kept);
        s.digits[static_cast<size_t>(i)].value = kept;
      }
    }
    // IntgUpcCheckAndFormat overwrites s.text and s.textLength, which is why they are compared
    // with copies taken before the loop and restored after it.
    if (ok && IntgUpcCheckAndFormat(s) && s.textLength == decidedLength &&
        std::equal(s.text.begin(), s.text.begin() + decidedLength, decidedText.begin())) {
      for (int col = 1; col <= last; ++col) {
        if (col == centre) continue;
        const auto [cr, cc] = chain[static_cast<size_t>(col)];
        s.Cell(cr, cc).state = kIntgCellMarked;
      }
    }
    s.digits = decided;
  }
  s.text = decidedText;
  s.textLength = decidedLength;
  // At most one column may rest on a single vote: 3, 1, 2 passes, while 3, 1, 1 fails at the
  // second 1. A column with no vote fails at once.
  int single = 0;
  for (int col = 1; col < last; ++col) {
    if (col == centre) continue;
    const int votes = IntgLatticeEvalColumn(s.Lattice(), col);
    if (votes <= 0) return false;
    if (votes == 1 && ++single > 1) return false;
  }
  return true;
}

// ---- The report ----

int MappedValue(int value) { return IntgUpcMatcherReader() ? IntgUpcIdentity(value) : IntgUpcFoldAmbiguous(value); }

int AgreementColumns(Kind kind) {
  switch (kind) {
    case Kind::UpcA:
    case Kind::Ean13:
      return 13;
    case Kind::Ean8:
      return 9;
    default:
      return 6;
  }
}

// Measures how well the cells support the decided digits. Agreeing cells are counted per column,
// those read at level 0 apart from those that needed a later level, and the tallest column or the
// lattice's row span, whichever is larger, sets the scale.
int Agreement(IntgUpcEanState& s) {
  const int columns = AgreementColumns(s.kind);
  std::array<int32_t, kIntgUpcColumns> first{}, later{};
  int n = 0;
  int most = 0;
  for (int col = 1; col <= columns; ++col) {
    // Border columns take no place in the tallies, so n can end up smaller than the number of
    // columns.
    if (s.Cell(0, col).state == kIntgCellBorder) continue;
    int digit = -1;
    for (int i = 0; i < IntgUpcDigitCount(s.kind); ++i) {
      if (IntgUpcColumnOfDigit(s.kind, i) == col) digit = MappedValue(s.digits[static_cast<size_t>(i)].value);
    }
    int read = 0;
    for (int row = 0; row < kIntgUpcRows; ++row) {
      const IntgTrackCell& cell = s.Cell(row, col);
      if (cell.state == kIntgCellUnvisited) continue;
      ++read;
      if (MappedValue(cell.value) != digit) continue;
      (cell.levelUsed == 0 ? first : later)[static_cast<size_t>(n)] += 1;
    }
    most = std::max(most, read);
    ++n;
  }
  const auto span = static_cast<size_t>(n);
  return IntgAgreementPercent(std::span(first).first(span), std::span(later).first(span),
                              std::max(most, s.Cells().rowSpan), s.secondAttempt);
}

// One letter tells both the main kind and the add-on. EAN-13 gives 'E' alone, 'e' with two digits
// (69 + 32) and '4' with five (69 - 17 = 52).
uint8_t Modifier(Kind main, Kind addOn) {
  uint8_t letter = 'A';
  switch (main) {
    case Kind::UpcE0:
      letter = 'B';
      break;
    case Kind::UpcE1:
      letter = 'C';
      break;
    case Kind::Ean8:
      letter = 'D';
      break;
    case Kind::Ean13:
      letter = 'E';
      break;
    default:
      break;
  }
  constexpr uint8_t kLowerCase = 32, kDigitBelow = 17;
  if (addOn == Kind::AddOn2) return letter + kLowerCase;
  if (addOn == Kind::AddOn5) return letter - kDigitBelow;
  return letter;
}

// The result points at the text without copying it, so the text has to outlive the call to
// IntgReportResult.
void Report(IntgUpcEanState& s, uint8_t modifier, std::span<const uint8_t> text, IntgResultDetails details) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgResult result;
  result.letter = kLetter;
  result.modifier = modifier;
  // Corners traced from the rows were already laid down from the left end, so only scan corners of
  // a symbol read from its right end need the other order.
  IntgSymbolCornersToResult(ctx, result, s.cornersFromRows || s.fromLeft ? 0 : 1);
  result.data = text.data();
  result.length = static_cast<int32_t>(text.size());
  result.centreX = s.centre.x;
  result.centreY = s.centre.y + ctx.bandOffsetY;
  result.details = details;
  IntgReportResult(ctx, result);
}

// IntgUpcCheckAndFormat must succeed before ConfirmRows runs, because the text it writes is what
// the rows are compared with. The far guard is tested on the voted digits, before ambiguous values
// are resolved.
bool ReadSymbol(IntgUpcEanState& s) {
  if (ReadHalves(s) != Drive::Decided) return false;
  if (!FindFarGuard(s)) return false;
  if (IntgUpcMatcherReader()) {
    if (!IntgUpcResolveAmbiguous(s)) return false;
  } else if (!IntgUpcChainDecodeBoth(s)) {
    return false;
  }
  if (!IntgUpcCheckAndFormat(s) || IntgUpcLatticeAmbiguity(s) == -1) return false;
  return ConfirmRows(s);
}

// ---- The outline, from which a linked 2D component would be searched ----

// A pass places one search record from one character: its target is the character's start or end point moved by
// offset modules along the component's rows, from left to right; that is from the end point to the start point of a
// character whose line runs right to left (backwards, see LinesRunRightToLeft).
struct SidePass {
  int columnFromLeft, columnFromRight;
  int digitFromLeft, digitFromRight;
  float offset;  // modules
  bool fromStart, backwards;
};

// Column and digit in an entry must name the same character. Before the centre the digit is the
// column less 1 and beyond it the column less 2, so column 3 goes with digit 2 and column 11 with
// digit 9.
constexpr SidePass kTwelveDigitPasses[] = {
    {11, 3, 9, 2, -3, true, false}, {8, 6, 6, 5, 1, true, false}, {1, 13, 0, 11, -3, true, true}};
constexpr SidePass kEan8Passes[] = {
    {6, 4, 4, 3, -3, false, false}, {3, 7, 2, 5, -1, true, true}, {1, 9, 0, 7, -7, false, true}};
// UPC-E has no centre column, so the digit is the column less 1 throughout.
constexpr SidePass kUpcEPasses[] = {{4, 4, 3, 3, 0, false, true}, {1, 1, 0, 0, -3, true, true}};

// The lines of the half read first run towards the outer guard at which the read began, those of the second half the
// way it was read: so the cells of a column run right to left (in the symbol, upright) when it lies in the first half
// of a symbol read from its left end, or in the second half of one read from its right end.
bool LinesRunRightToLeft(const IntgUpcEanState& s, int column) {
  const Kind kind = s.kind;
  const int centre = kind == Kind::Ean8 ? 5 : 7;
  const bool firstHalf = IsUpcE(kind) || column < centre;
  // For an EAN-13 read from the left, column 3 gives true and column 13 false; read from the
  // right, the answers swap.
  return firstHalf == s.fromLeft;
}

struct CompositeLevels {
  int32_t twelveDigits = 4, upcE = 2, ean8 = 3;
};
constexpr int32_t kCompositeFlags = 3;
constexpr int kOutlineRecords = 3;

// Fits the symbol's two end sides first and then, from the same state, places a search record for
// each pass. The cells must still be those of the main symbol, so this runs before the add-on
// search.
void FitOutline(IntgUpcEanState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  const Kind kind = s.kind;
  const int last = IntgUpcLastColumn(kind);
  const int n = IntgUpcDigitCount(kind);
  const auto mapped = [&](int digit) { return MappedValue(s.digits[static_cast<size_t>(digit)].value); };
  IntgOutlineState o;
  o.phase = IntgOutlinePhase::TraceFromLattice;
  o.letter = kLetter;
  o.ctx = &ctx;
  o.layout = ctx.params->Mirrored();
  o.lattice = s.cells;
  o.rowStride = kIntgUpcColumns;
  o.rowCount = kIntgUpcRows;
  o.firstColumn = s.fromLeft ? 1 : last;
  o.lastColumn = s.fromLeft ? last : 1;
  o.firstColumnValue = mapped(s.fromLeft ? 0 : n - 1);
  o.lastColumnValue = mapped(s.fromLeft ? n - 1 : 0);
  // Both end columns are traced from lines running right to left, which puts the upper end of the bars, towards the
  // component, second in each pair and so first in the corners.
  o.swapFirstLine = !LinesRunRightToLeft(s, o.firstColumn);
  o.swapLastLine = !LinesRunRightToLeft(s, o.lastColumn);
  o.moduleCount = upc::kDigitModules;
  // Without both end sides there is nothing to place the records on, and the composite settings
  // stay as they were.
  if (!IntgFitQuadSides(o)) return;
  std::span<const SidePass> passes = kTwelveDigitPasses;
  int32_t level = CompositeLevels{}.twelveDigits;
  if (kind == Kind::Ean8) {
    passes = kEan8Passes;
    level = CompositeLevels{}.ean8;
  } else if (IsUpcE(kind)) {
    passes = kUpcEPasses;
    level = CompositeLevels{}.upcE;
  }
  for (size_t p = 0; p < passes.size(); ++p) {
    const SidePass& pass = passes[p];
    o.column = s.fromLeft ? pass.columnFromLeft : pass.columnFromRight;
    o.expectedValue = mapped(s.fromLeft ? pass.digitFromLeft : pass.digitFromRight);
    o.firstOffset = pass.offset;
    o.sideFlag = true;  // the side towards the component
    o.endFlag = pass.fromStart;
    o.directionFlag = pass.backwards;
    // Records are filled from the last to the first: pass 0 goes to record 2 and pass 1 to record
    // 1.
    o.output = &ctx.composite.records[static_cast<size_t>(kOutlineRecords - 1 - static_cast<int>(p))];
    IntgFitQuadSides(o);
  }
  // UPC-E has two passes, which leaves record 0 unfilled, so it repeats record 1.
  if (IsUpcE(kind)) ctx.composite.records[0] = ctx.composite.records[1];
  ctx.composite.level = level;
  ctx.composite.flags = kCompositeFlags;
}

constexpr int kUpcEanLatticeCornersBit = 2;

// The reported corners traced from the bar ends at the two end columns, rather than from the scan.
// Both ends must trace: one end alone would leave the other pair of corners where the scan put them, which after the
// reading order was applied can be the same end, and the outline would collapse. False then, with the corners kept.
bool CornersFromRows(IntgUpcEanState& s) {
  const bool upcE = IsUpcE(s.kind);
  const int last = IntgUpcLastColumn(s.kind);
  constexpr int kTraceSteps = 14;
  IntgEdgeTraceSpec first{.slot = 0,
                          .moduleCount = upc::kDigitModules,
                          .useEnd = true,
                          .extendEnd = true,
                          .extendBy = 3,
                          .traceSteps = kTraceSteps,
                          .extendInput = false,
                          .sameValueOnly = true};
  // Elsewhere the end lines run outwards and are lengthened by the guard's 3 modules. UPC-E lines
  // run away from the end guard, so the far side is at the line's start, and 6 modules back from
  // it cover the wider guard.
  IntgEdgeTraceSpec second{.slot = 2,
                           .moduleCount = upc::kDigitModules,
                           .useEnd = !upcE,
                           .extendEnd = !upcE,
                           .extendBy = upcE ? -6 : 3,
                           .traceSteps = kTraceSteps,
                           .extendInput = false,
                           .sameValueOnly = true};
  IntgScanTracker& t = s.Lattice();
  IntgLatticeEvalColumn(t, last);  // the end column's decided value, which the traces follow
  // The traces write into the context's quad, so a copy is needed to undo the case where just one
  // end succeeds.
  const CandidateQuad kept = s.ctx->quad;
  IntgLatticeRows(t, s.fromLeft ? 1 : last, first);
  IntgLatticeRows(t, s.fromLeft ? last : 1, second);
  if (!first.lineOut || !second.lineOut) {
    s.ctx->quad = kept;
    return false;
  }
  s.centre = IntgQuadCentre(*s.ctx);
  return true;
}

void FinishAndReport(IntgUpcEanState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgScanSegment out;
  IntgMapModuleToImage(ctx, s.digits[static_cast<size_t>(s.lastDigit)].geometry, out, kTopLevelMapping);
  constexpr int kNoOutlineBit = 0;
  const IntgSymbologySlot composite = ctx.params->compositeOptions;
  if (((static_cast<uint32_t>(composite) >> kNoOutlineBit) & 1) == 0) FitOutline(s);  // so never when it is off
  IntgUpcAddFoundRegion(s, 0);
  s.cornersFromRows =
      IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kUpcEanLatticeCornersBit) && CornersFromRows(s);
  // The last use of the main symbol's cells; IntgUpcSearchAddOn clears and refills column 1 and
  // those after it.
  s.agreement = Agreement(s);
  const Kind main = s.kind;
  const auto mainText = s.text;
  const int mainLength = s.textLength;
  const Point mainCentre = s.centre;
  // Reading an add-on maps its own characters to the image and changes the quad. The saved copies
  // keep the reported corners and centre those of the main symbol.
  const CandidateQuad mainQuad = ctx.quad;
  Kind addOn = Kind::None;
  if (!s.Option(upc_ean_option::kNoAddOnBit)) {
    s.mainKind = main;
    IntgUpcSearchAddOn(s);
    addOn = s.addOnLength == 2 ? Kind::AddOn2 : (s.addOnLength == 5 ? Kind::AddOn5 : Kind::None);
    // The add-on search leaves s.kind at None or at the add-on's kind.
    s.kind = main;
  }
  // At most 13 main digits and 5 add-on digits are joined without a separator; the modifier tells
  // a reader where to split them.
  std::array<uint8_t, 19> text{};
  std::copy_n(mainText.begin(), mainLength, text.begin());
  int length = mainLength;
  if (addOn != Kind::None) {
    std::copy_n(s.addOnText.begin(), s.addOnLength, text.begin() + length);
    length += s.addOnLength;
  }
  // The joined text moves into the state before it is reported, so the result does not point at
  // the local array.
  s.text = text;
  s.textLength = length;
  s.centre = mainCentre;
  ctx.quad = mainQuad;
  Report(s, Modifier(main, addOn), std::span(s.text).first(static_cast<size_t>(length)),
         IntgResultDetails({kDetailsKind, s.agreement, s.fromPattern ? 1 : 0}));
}

// ---- When the symbol does not complete ----

int ExtrapolatedColumnLayout(Kind kind) {
  // The last column a symbol of this kind can fill, as far as the kind is known. An undecided one
  // counts as six characters, and 0 means that no far end can be worked out.
  switch (kind) {
    case Kind::UpcA:
    case Kind::Ean13:
    case Kind::FromRightHalf:
      return 13;
    case Kind::None:
    case Kind::UpcE0:
    case Kind::UpcE1:
      return 6;
    case Kind::Ean8Search:
      return 4;
    case Kind::Ean8:
      return 9;
    default:
      return 0;
  }
}

// The outermost pixels count as outside as well.
bool Outside(IntgPointF p) {
  const ImageDescriptor& image = IntgGetImageDescriptor();
  return p.x < 1 || p.x >= static_cast<float>(image.width - 1) || p.y < 1 ||
         p.y >= static_cast<float>(image.height - 1);
}

// Where a row's last read character says the symbol's far end would be.
IntgPointF FarPoint(const IntgUpcEanState& s, const IntgTrackCell& cell, int col) {
  constexpr float kToEndFraction = 12.0f / 7;
  constexpr float kToUpcEEndFraction = 11.0f / 7;
  const IntgPointF a = cell.line.start, e = cell.line.end;
  // This vector points from the line's end to its start and is one character, 7 modules, long.
  // First-half lines run outwards, so the next character lies beyond the start; after the centre
  // it lies beyond the end.
  const IntgPointF d = TrackPointDifference(a, e);
  const bool ean8 = s.kind == Kind::Ean8 || s.kind == Kind::Ean8Search;
  const int beforeCentre = ean8 ? 4 : 6;
  const int lastColumn = ean8 ? 9 : 13;
  const bool layout = ExtrapolatedColumnLayout(s.kind) != 0;
  // Must be tested before the general case, because column 6 is also the column before the centre
  // in the longer layouts. It reaches 11 modules on, while the centre case takes 12: the guard's 5
  // and a character's 7.
  if (IsUpcE(s.kind) && col == 6) return TrackPointSum(a, TrackPointScaled(d, kToUpcEEndFraction));
  if (layout && col == beforeCentre) return TrackPointSum(a, TrackPointScaled(d, kToEndFraction));
  if (layout && col == lastColumn) return TrackPointDifference(e, TrackPointScaled(d, kToEndFraction));
  if (!layout || col < beforeCentre) return TrackPointSum(a, d);
  return TrackPointDifference(e, d);
}

// Records a found region for a symbol that seems to run out of the image. More than half of the
// rows with a read character must point outside; with no such row 0 <= 0 holds and nothing is
// recorded.
void MarkCutSymbol(IntgUpcEanState& s) {
  IntgDecodeContext& ctx = *s.ctx;
  int rows = 0, outside = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    for (int col = 13; col >= 1; --col) {
      const IntgTrackCell& cell = s.Cell(row, col);
      if (cell.state != kIntgCellDecoded) continue;
      ++rows;
      if (Outside(FarPoint(s, cell, col))) ++outside;
      break;
    }
  }
  const int n = ExtrapolatedColumnLayout(s.kind);
  if (2 * outside <= rows || n == 0) return;
  const int32_t firstCount = s.columnCounts[0];
  int c = 1;
  for (int col = n; col >= 2; --col) {
    const int32_t count = s.columnCounts[static_cast<size_t>(col - 1)];
    // The furthest column with more than a quarter of the first column's cells is taken as the
    // reach of the symbol, so a few stray cells do not stretch it. With 20 cells in column 1 a
    // column needs at least 6.
    if (count != 0 && count > firstCount / 4) {
      c = col;
      break;
    }
  }
  for (int row = 0; row < kIntgUpcRows; ++row) {
    const IntgTrackCell& cell = s.Cell(row, c);
    if (cell.state != kIntgCellDecoded) continue;
    IntgScanSegment out;
    if (IntgMapModuleToImage2(out, cell.line.start, ctx)) {
      IntgUpcAddFoundRegion(s, 1);
      if (!s.fromLeft) std::swap(ctx.quad[0], ctx.quad[1]);
    }
    // The first decoded row in that column settles it, even if its point could not be mapped.
    return;
  }
}

// A partial read of this length is a complete symbol and has to pass the check digits. Kinds with
// -1 have no such length.
int FullDigits(Kind kind) {
  switch (kind) {
    case Kind::UpcA:
    case Kind::Ean13:
      return 12;
    case Kind::UpcE0:
      return 6;
    case Kind::Ean8:
      return 8;
    default:
      return -1;
  }
}

void RestoreSavedHalf(IntgUpcEanState& s) {
  for (int col = 5; col <= std::min(s.savedHalfLength, 6); ++col) {
    for (int row = 0; row <= kIntgUpcRows; ++row) {
      s.Cell(row, col) = s.Cell(row, col + 7);
      s.Measure(row, col) = s.Measure(row, col + 7);
    }
    s.digits[static_cast<size_t>(col - 1)] = s.digits[static_cast<size_t>(col - 1 + 6)];
  }
}

// Reports the clean leading characters of a symbol that did not complete, provided there are at
// least as many as the setting asks for. A setting of 0 turns it off.
void PartialRead(IntgUpcEanState& s) {
  const int least = IntgEngineSettings()[IntgSetting::UpcEanMinPartialLength];
  if (least <= 0 || s.kind == Kind::None) return;
  // ReadHalves renames an EAN-13 whose right half failed. If that half gave some characters after
  // all, the symbol is treated as EAN-13 again, so that they count.
  if (s.kind == Kind::UpcE1 && s.count > 0) s.kind = Kind::Ean13;
  int length = 6;
  if (s.kind == Kind::Ean8Search) {
    length = s.savedHalfLength;
  } else if (s.kind == Kind::Ean8) {
    length = s.count == 0 ? s.savedHalfLength : 4;
  }
  // s.count belongs to the half being read. An EAN-13 with three characters of its right half
  // gives 6 + 3 = 9, and an EAN-8 with two gives 4 + 2 = 6.
  if (!s.firstHalf) length += s.count;
  if (length < least) return;
  // The 8-digit reading added nothing, so the characters of the earlier, longer half return to
  // columns 5 and 6.
  if (s.kind == Kind::Ean8Search || (s.kind == Kind::Ean8 && s.count == 0)) RestoreSavedHalf(s);
  if (s.kind == Kind::Ean8Search) {
    for (int i = 0; i < s.savedHalfLength; ++i) {
      if (s.digits[static_cast<size_t>(i)].value < kIntgUpcSetB) s.fromLeft = true;
    }
  }
  // Changes what IntgUpcLatticeAmbiguity returns: the number of clean leading columns instead of a
  // verdict, so the flag must be set before that call.
  s.partial = true;
  if (!IntgUpcMatcherReader() && !IntgUpcChainDecode(s, false)) return;
  const int clean = IntgUpcLatticeAmbiguity(s);
  if (clean < least || clean < 1) return;
  if (clean == FullDigits(s.kind) && !IntgUpcCheckAndFormat(s)) return;
  const int n = std::min(clean, kIntgUpcDigits);
  IntgScanSegment out;
  IntgMapModuleToImage(*s.ctx, s.digits[static_cast<size_t>(n - 1)].geometry, out, kTopLevelMapping);
  IntgUpcAddFoundRegion(s, 0);
  for (int i = 0; i < n; ++i) {
    const int v = s.digits[static_cast<size_t>(i)].value;
    // Without a whole symbol the character set still carries information, so it is kept in the
    // text: digit 3 appears as '3' below kIntgUpcSetB and as 'D' above.
    s.text[static_cast<size_t>(i)] = static_cast<uint8_t>(v < kIntgUpcSetB ? '0' + v : 'A' + v - kIntgUpcSetB);
  }
  s.textLength = n;
  // The agreement here is a fixed value, not one measured from the cells.
  Report(s, s.fromLeft ? 'F' : 'R', std::span(s.text).first(static_cast<size_t>(n)),
         IntgResultDetails({kDetailsKind, kPartialAgreement, s.fromPattern ? 1 : 0}));
}

}  // namespace

void IntgUpcDecodeSymbol(IntgUpcEanState& s) {
  IntgScanTracker& t = s.Lattice();
  for (int attempt = 0; attempt < 2; ++attempt) {
    s.kind = Kind::None;
    if (ReadSymbol(s)) {
      FinishAndReport(s);
      return;
    }
    if (attempt == 0) {
      // More rows per column give the votes more to work with. The secondAttempt flag also reaches
      // the far guard, the agreement and the add-on search, which treat a second attempt
      // differently.
      t.lattice.maxPerColumn = RowBudgetOnRetry();
      s.secondAttempt = true;
    }
  }
  // Both fallbacks work on the kind, digits and cells the second attempt left, so nothing may
  // reset the state in between.
  if (!IntgLatticeFewMisses(t)) MarkCutSymbol(s);
  PartialRead(s);
}

}  // namespace kestro
