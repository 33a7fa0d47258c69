// The add-on of two or five digits that may follow a UPC/EAN symbol beyond its end guard, 7 to 12 modules away. Each
// row that reached the symbol's end looks past the guard for the add-on's start guard (bar, space, wide bar) and
// reads the first add-on character; the lattice then reads the rest as it reads a half, over the separators.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro {
namespace {

using Kind = UpcEanSymbolKind;

// Reads the short code beside a finished main symbol by reusing that symbol's own lattice.
// IntgUpcSearchAddOn copies the end characters to a spare column, IntgUpcPlaceAddonTracker turns
// them into first add-on characters in column 1, and IntgUpcDecodeAddon reads on from there, first
// as five digits, then as two. A failed read is repeated with a larger row budget, or row by row
// when few rows were placed. Main symbol cells are overwritten on the way, so a caller must take
// what it needs from the lattice beforehand.
constexpr int kEndCopyColumn = 7;  // each row's end cell of the main symbol
constexpr int kTriedColumn = 9;    // rows already tried
constexpr int kFirstAttemptRows = 4;
constexpr int kSecondAttemptRows = 20;
constexpr int kSecondAttemptRowsNarrow = 10;
constexpr int kEdgeUnits = 64;
constexpr int kSamplesPerModule = 5;
// 4 * 5 * 64 = 1280 edge units.
constexpr int32_t kLeastGap = 4 * kSamplesPerModule * kEdgeUnits;  // 4 modules before the add-on guard
// 4 modules at 5 samples make 20; half as much either way is accepted.
constexpr int32_t kGuardSamplesLow = 10, kGuardSamplesHigh = 30;   // its 4 modules
constexpr int32_t kTwoModulesLow = 384, kTwoModulesHigh = 640;     // 1/256 module
constexpr int32_t kThreeModulesLow = 640, kThreeModulesHigh = 896;
// The guard is 4 modules long, so 1.75 of it is 7 modules, the width of one character.
constexpr float kToFirstCharacter = 1.75f;  // of the guard's length, beyond its end: the first character's far end
// A one-module space and a one-module bar stand between add-on characters: 2 modules against a
// character's 7.
constexpr float kSeparatorOfCharacter = 2.0f / 7;
// StartGuard reads four edges past the guard's end. Counted from the character's first edge that
// is index 7 + 4 = 11, so 12 edges, and after UPC-E index 10 + 4 = 14, so 15.
constexpr int kUpcEAddOnEdges = 15, kAddOnEdges = 12;
constexpr int kUpcEGuardEdges = 10, kGuardEdges = 7;  // from the main character's first edge to its guard's end
constexpr int32_t kQuietConfirms = 15;                // over 3.75 modules beyond the last character
constexpr int32_t kRelaxedQuiet = 7;
constexpr int kRelaxedRows = 4;

bool IsUpcE(Kind kind) { return kind == Kind::UpcE0 || kind == Kind::UpcE1; }

int RowBudgetOnRetry() {
  return IntgEngineSettings().On(IntgSetting::FullScanPlans) ? kSecondAttemptRowsNarrow : kSecondAttemptRows;
}

// Turns an edge position back into an image point. Edge 0 lies leadSamples - samplesPerModule
// samples before the line's start, so that much is taken off: with 10 lead samples and 5 a module,
// edge 960 is 15 - 5 = 10 steps beyond the start.
IntgPointF EdgePoint(const IntgScanTracker& t, int32_t edge) {
  const IntgPointF step = TrackPointScaled(TrackLineVector(t.line), t.stepFraction);
  const float samples = static_cast<float>(edge) / kEdgeUnits - static_cast<float>(t.leadSamples - t.samplesPerModule);
  return TrackPointSum(t.line.start, TrackPointScaled(step, samples));
}

// The add-on's start guard beyond the main symbol's end guard on tracker 5's current reading; the guard's end.
bool StartGuard(const IntgScanTracker& t, int guardEdges, int32_t& guardEnd, int32_t& guardStart) {
  const std::span<const int32_t> e = t.edges;
  const int g = t.firstEdge + guardEdges;
  // Edge g closes the main guard, g + 1 opens the add-on's and g + 4 closes it, so a reading that
  // stops short of g + 4 cannot hold a guard.
  if (t.firstEdge < 0 || g + 4 >= t.edgeCount) return false;
  const auto at = [&](int i) { return e[static_cast<size_t>(i)]; };
  if (at(g + 1) - at(g) < kLeastGap) return false;
  const int32_t samples = (at(g + 4) - at(g + 1)) >> 6;
  if (samples < kGuardSamplesLow || samples > kGuardSamplesHigh) return false;
  // Scales 4 modules to 1024. With 20 samples k is 13107, and a bar plus space of 640 edge units
  // comes out near 512, which is 2 modules. The range test above also keeps the divisor from being
  // zero.
  const int32_t k = 4 * 65536 / samples;
  // Bar plus space and space plus wide bar each run between edges of the same polarity, so bars
  // printed evenly too wide or too narrow hardly change them.
  const int32_t two = IntgScaledDiff14(k, at(g + 3), at(g + 1));
  const int32_t three = IntgScaledDiff14(k, at(g + 4), at(g + 2));
  if (two < kTwoModulesLow || two > kTwoModulesHigh || three < kThreeModulesLow || three > kThreeModulesHigh) {
    return false;
  }
  guardStart = at(g + 1);
  guardEnd = at(g + 4);
  return true;
}

// Looks for the add-on on one row, starting from the saved end character, and leaves the lattice
// tracker holding the first add-on character when it returns true. A guard whose character does
// not decode does not end the search; the next reading of the row is tried.
bool PlaceOnRow(IntgUpcEanState& s, int row, bool afterUpcE) {
  IntgScanTracker& a = s.trackers[kUpcAddOnSearchTracker];
  IntgScanTracker& t = s.Lattice();
  const IntgTrackCell end = s.Cell(row, kEndCopyColumn);
  IntgTrackerFromCell(a, end);
  // The end guard of UPC-E lies before its last character on the stored line. Reversed, the line
  // meets the character first and the guard after it, as StartGuard counts them.
  if (afterUpcE) a.line = TrackLineReversed(a.line);
  if (!IntgTrackerStep(a, true)) return false;
  while (IntgTrackerStep(a, false)) {
    int32_t guardEnd = 0, guardStart = 0;
    if (!StartGuard(a, afterUpcE ? kUpcEGuardEdges : kGuardEdges, guardEnd, guardStart)) continue;
    const IntgPointF endPoint = EdgePoint(a, guardEnd);
    const IntgPointF length = TrackPointDifference(endPoint, EdgePoint(a, guardStart));
    // The line runs from the character's far end back to the guard, the way first-half characters
    // run towards their outer guard.
    t.line = {TrackPointSum(endPoint, TrackPointScaled(length, kToFirstCharacter)), endPoint};
    t.thresholdA = end.thresholdA;
    t.thresholdB = end.thresholdB;
    t.levelReference = (end.thresholdA + end.thresholdB + 1) / 2;
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    if (IntgTrackerDecode(t) >= 0) return true;
  }
  return false;
}

}  // namespace

// Fills column 1 for up to maxRows rows and returns how many it now holds ready. Rows queued again
// from an earlier call count towards maxRows like newly placed ones.
int IntgUpcPlaceAddonTracker(IntgUpcEanState& s, int maxRows) {
  IntgScanTracker& a = s.trackers[kUpcAddOnSearchTracker];
  const bool afterUpcE = IsUpcE(s.mainKind);
  a.moduleFraction = 1.0f / upc::kDigitModules;
  a.stepFraction = 1.0f / 35;
  a.modulesPerChar = upc::kDigitModules;
  a.edgesPerChar = afterUpcE ? kUpcEAddOnEdges : kAddOnEdges;
  a.defaultFirstEdge = afterUpcE ? 0 : 1;
  s.columnCounts[0] = 0;
  IntgScanTracker& t = s.Lattice();
  IntgTrackLattice& lattice = t.lattice;
  int found = 0;
  for (int row = 0; row < kIntgUpcRows && found < maxRows; ++row) {
    IntgTrackCell& tried = s.Cell(row, kTriedColumn);
    // This row was placed by an earlier call. Its first character is still in column 1, so it is
    // queued again without another search; if the cell was lost or the queue is full, the row is
    // passed over.
    if (tried.state == kIntgCellDecoded) {
      if (s.Cell(row, 1).state >= kIntgCellDecoded && lattice.queueCount < static_cast<int>(lattice.queue.size())) {
        lattice.queue[static_cast<size_t>(lattice.queueCount++)] = {1, static_cast<int8_t>(row), 1};
        s.columnCounts[0] += 1;
        ++found;
      }
      continue;
    }
    if (tried.state != kIntgCellUnvisited || s.Cell(row, kEndCopyColumn).state != kIntgCellDecoded) continue;
    // Marked as tried before the search, so a row that fails is not searched again until
    // IntgUpcRecollectRows frees it. Success replaces the mark below.
    tried.state = kIntgCellBorder;
    s.Cell(row, 1).state = kIntgCellUnvisited;
    if (!PlaceOnRow(s, row, afterUpcE)) continue;
    IntgTrackerRecordCell(t, row, 1, -1, -1);
    tried.state = kIntgCellDecoded;
    ++found;
  }
  return found;
}

void IntgUpcResetVisitList(IntgUpcEanState& s) {
  IntgTrackLattice& lattice = s.Cells();
  lattice.queueCount = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    if (s.Cell(row, 1).state < kIntgCellDecoded || lattice.queueCount >= static_cast<int>(lattice.queue.size()))
      continue;
    lattice.queue[static_cast<size_t>(lattice.queueCount++)] = {1, static_cast<int8_t>(row), 1};
  }
}

namespace {

// Rows whose last add-on character has the quiet zone beyond it.
bool AddOnEndSeen(IntgUpcEanState& s) {
  const bool five = s.kind == Kind::AddOn5;
  const bool fullBudget = s.Cells().maxPerColumn != kFirstAttemptRows;
  // Five digits carry a check of their own, so one row with a quiet zone is enough; two digits
  // need two rows. With a budget other than the first attempt's, five digits were already accepted
  // above without this test.
  if (five && fullBudget) return true;
  const int needed = five ? 1 : 2;
  const bool relaxed = !five && fullBudget && s.Option(upc_ean_option::kRelaxedAddOn2Bit);
  const int col = five ? 5 : 2;
  const int lastDigit = s.digits[static_cast<size_t>(col - 1)].value;
  IntgScanTracker& q = s.trackers[kUpcAddOnEndTracker];
  int seen = 0, nearly = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    const IntgTrackCell cell = s.Cell(row, col);
    if (cell.state == kIntgCellUnvisited || cell.state == kIntgCellBorder || cell.value != lastDigit) continue;
    IntgTrackerFromCell(s.Lattice(), cell);
    IntgTrackerFromCell(q, cell);
    if (!IntgTrackerStep(q, true)) continue;
    const int level = std::max(cell.levelUsed, 1);
    // One reading is made, at the level that read the character, but not below level 1.
    q.levelIndex = level;
    if (!IntgTrackerStep(q, false)) continue;
    const std::span<int32_t> e = q.edges;
    const int f = q.firstEdge;
    if (f < 0 || f + 4 >= q.edgeCount) continue;
    const int32_t width = e[static_cast<size_t>(f + 4)] - e[static_cast<size_t>(f)];
    if (width <= 0) continue;
    const int32_t k = upc::kDigitModules * 65536 / width;
    // Add-on lines run back towards the guard, so the quiet zone lies before the character's first
    // edge. The result is in quarter modules: a character 448 units wide gives k = 1024, and a gap
    // of 256 units gives 16, or 4 modules.
    const int32_t quiet = IntgScaledDiff14(k, e[static_cast<size_t>(f)], f > 0 ? e[static_cast<size_t>(f - 1)] : 0);
    if (quiet > kQuietConfirms && ++seen >= needed) return true;
    // The fifth row with more than 7 quarter modules is accepted in place of the two clear ones.
    if (relaxed && quiet > kRelaxedQuiet && ++nearly > kRelaxedRows) return true;
  }
  return false;
}

// Tests the character sets used against those the digits call for. For two digits that is the
// number modulo 4: 53 leaves 1, which asks for set A and then set B.
bool ParityAndCheck(IntgUpcEanState& s) {
  const int n = s.kind == Kind::AddOn5 ? 5 : 2;
  std::array<uint8_t, 5> digits{};
  unsigned setA = 0;
  for (int i = 0; i < n; ++i) {
    const int v = s.digits[static_cast<size_t>(i)].value;
    digits[static_cast<size_t>(i)] = static_cast<uint8_t>('0' + v % kIntgUpcSetB);
    // The first digit ends up in the highest bit, with 1 for set A, so A then B gives binary 10.
    setA = setA << 1 | (v < kIntgUpcSetB ? 1U : 0U);
  }
  if (s.kind == Kind::AddOn5 && IntgUpcDecodeParity(s) != Kind::AddOn5) return false;
  return upc::AddOnParity(ByteView(digits.data(), static_cast<size_t>(n))) == setA;
}

// Ended stops the search, while NotThisKind lets the next kind be tried.
enum class AddOnRead { Read, NotThisKind, Ended };

AddOnRead ReadKind(IntgUpcEanState& s, Kind kind) {
  s.kind = kind;
  const UpcHalf half = IntgUpcReadHalf(s);
  if (half == UpcHalf::Failed) return AddOnRead::Ended;
  if (half != UpcHalf::Complete) return AddOnRead::NotThisKind;
  if (!AddOnEndSeen(s)) return AddOnRead::NotThisKind;
  if (IntgUpcLatticeAmbiguity(s) == -1) return AddOnRead::NotThisKind;
  const bool resolved = IntgUpcMatcherReader() ? IntgUpcResolveAmbiguous(s) : IntgUpcChainDecodeBoth(s);
  if (!resolved || !ParityAndCheck(s)) return AddOnRead::NotThisKind;
  return AddOnRead::Read;
}

}  // namespace

bool IntgUpcDecodeAddon(IntgUpcEanState& s) {
  // Five comes first, because the opening two characters of a five-digit add-on could otherwise be
  // taken for a two-digit one.
  for (const Kind kind : {Kind::AddOn5, Kind::AddOn2}) {
    const AddOnRead read = ReadKind(s, kind);
    if (read == AddOnRead::Ended) break;
    if (read == AddOnRead::NotThisKind) continue;
    const int n = kind == Kind::AddOn5 ? 5 : 2;
    for (int i = 0; i < n; ++i) {
      s.addOnText[static_cast<size_t>(i)] =
          static_cast<uint8_t>('0' + s.digits[static_cast<size_t>(i)].value % kIntgUpcSetB);
    }
    // The terminator follows the last digit, so the text needs room for six bytes.
    s.addOnText[static_cast<size_t>(n)] = 0;
    s.addOnLength = n;
    IntgDecodeContext& ctx = *s.ctx;
    IntgScanSegment out;
    IntgMapModuleToImage(ctx, s.digits[0].geometry, out, 0);
    IntgMapModuleToImage(ctx, s.digits[static_cast<size_t>(n - 1)].geometry, out, 2);
    s.lastDigit = n - 1;
    IntgUpcAddFoundRegion(s, 0);
    return true;
  }
  s.kind = Kind::None;
  return false;
}

namespace {

constexpr int32_t kSetAside = -7;

// Too few rows for the lattice to outvote a bad one: each row that placed the add-on is read alone, on a row step
// made from its own cell.
bool DecodeRowByRow(IntgUpcEanState& s) {
  std::array<int, kIntgUpcRows> placed{};
  int count = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    IntgTrackCell& cell = s.Cell(row, 1);
    if (cell.state >= kIntgCellDecoded) {
      // The placed rows are listed first, because the loop below clears the whole column on each
      // turn.
      cell.state = kSetAside;
      placed[static_cast<size_t>(count++)] = row;
    } else {
      cell.state = kIntgCellBorder;
    }
  }
  if (count == 0) return false;
  IntgDecodeContext& ctx = *s.ctx;
  const IntgLineF step = s.Cell(placed[static_cast<size_t>(count - 1)], 1).step;
  const float half = 0.5f * static_cast<float>(count);
  ctx.quad[1] = {0, 0};
  // The quad receives the step of the last placed row times the row count, averaged over both line
  // ends. Four rows with end steps of 2 and 4 give 0.5 * 4 * 6 = 12, which is 4 rows of 3.
  ctx.quad[0] = {static_cast<int32_t>(half * (step.start.x + step.end.x)),
                 static_cast<int32_t>(half * (step.start.y + step.end.y))};
  IntgScanTracker& t = s.Lattice();
  IntgTrackerInitStep(t);
  IntgTrackLattice& lattice = t.lattice;
  for (int i = 0; i < count; ++i) {
    // With the other rows cleared and a queue of one, what is read grows from this row's character
    // alone.
    for (int row = 0; row < kIntgUpcRows; ++row) s.Cell(row, 1).state = kIntgCellUnvisited;
    const int row = placed[static_cast<size_t>(i)];
    IntgTrackCell& cell = s.Cell(row, 1);
    cell.state = kIntgCellDecoded;
    cell.step = lattice.rowStep;
    lattice.queue[0] = {1, static_cast<int8_t>(row), 1};
    lattice.queueCount = 1;
    s.columnCounts[0] = 1;
    if (IntgUpcDecodeAddon(s)) return true;
  }
  return false;
}

}  // namespace

int IntgUpcRecollectRows(IntgUpcEanState& s) {
  // Rows of the main symbol's end column that the add-on search has not tried yet come back into play.
  int added = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    IntgTrackCell& tried = s.Cell(row, kTriedColumn);
    // Rows that placed an add-on keep their mark, so their stored character is used again rather
    // than searched for.
    if (tried.state == kIntgCellBorder && s.Cell(row, kEndCopyColumn).state == kIntgCellDecoded) {
      tried.state = kIntgCellUnvisited;
      ++added;
    }
  }
  return added > 0 ? 1 : 0;
}

void IntgUpcSearchAddOn(IntgUpcEanState& s) {
  // An add-on stands to the right of the symbol. That is the last column for a symbol read from
  // its left end and the first for one read from its right.
  const int endColumn = s.fromLeft ? IntgUpcLastColumn(s.mainKind) : 1;
  IntgTrackLattice& lattice = s.Cells();
  s.kind = Kind::None;
  s.addOnLength = 0;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    IntgTrackCell end = s.Cell(row, endColumn);
    if (end.state == kIntgCellDecoded || end.state == kIntgCellMarked) {
      // Cells that ConfirmRows marked count as decoded here, so the placement has a single state
      // to test. The copy must come before the columns are cleared.
      end.state = kIntgCellDecoded;
      s.Cell(row, kEndCopyColumn) = end;
    } else {
      s.Cell(row, kEndCopyColumn).state = kIntgCellUnvisited;
    }
    s.Cell(row, kTriedColumn).state = kIntgCellUnvisited;
  }
  IntgUpcClearColumns(s, 1, 1, 6, 8);
  lattice.queueCount = 0;
  lattice.mirror = true;
  lattice.extendSet = true;
  lattice.extend = kSeparatorOfCharacter;
  const int rowsBefore = lattice.maxPerColumn;
  bool recollected = false;
  int found = IntgUpcPlaceAddonTracker(s, kFirstAttemptRows);
  if (found == 0 && !s.secondAttempt) {
    recollected = IntgUpcRecollectRows(s) != 0;
    found = IntgUpcPlaceAddonTracker(s, lattice.maxPerColumn);
  }
  bool read = found > 0 && IntgUpcDecodeAddon(s);
  if (!read && found > 0) {
    if (!recollected && !s.secondAttempt) IntgUpcRecollectRows(s);
    lattice.maxPerColumn = RowBudgetOnRetry();
    IntgUpcClearColumns(s, 2, 5, 6, 8);  // the rows placed before keep their first character for the queue
    lattice.queueCount = 0;
    const int rows = IntgUpcPlaceAddonTracker(s, lattice.maxPerColumn);
    // With a budget of 20, ten rows or more go through the lattice together and fewer are read one
    // at a time.
    read = 2 * rows >= lattice.maxPerColumn ? IntgUpcDecodeAddon(s) : DecodeRowByRow(s);
  }
  lattice.maxPerColumn = rowsBefore;
  lattice.extendSet = false;
  lattice.extend = 0;
  if (!read) s.addOnLength = 0;
}

}  // namespace kestro
