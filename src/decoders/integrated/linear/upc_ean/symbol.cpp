// The symbol level of the UPC/EAN reader: the lattice is read half by half, the number of characters and their number
// sets decide which symbol it is, the far guard must be seen, the digits must pass the check, the rows that read the
// whole symbol alone confirm it, and the result goes out with the symbol's outline. A symbol that will not complete
// may still be marked as cut by the frame's edge, or reported in part.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/match/elements.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/tables.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {
namespace {

using Kind = UpcEanSymbolKind;

constexpr int kCentreGuardModules = 5;
constexpr float kCentreGuardFraction = 5.0f / 7;  // of a character line
constexpr float kCharacterOfGuard = 1.4f;         // a character is 7/5 of the centre guard
constexpr uint8_t kOpenEnd = 2;
// Limits in quarter modules, so a span of 2 modules is 8 and 1.5 to 2.5 modules pass.
constexpr int32_t kGuardPairLow = 6, kGuardPairHigh = 10;

// Value 13, for example, is digit 3 of set B: this gives true and DigitOf gives 3.
bool SetB(int value) { return value >= kIntgUpcSetB; }
int DigitOf(int value) { return value % kIntgUpcSetB; }

// The parity table with one bit per character (bit k for the k-th, k = 1..5) set where the character is of set B.
constexpr std::array<uint8_t, 10> kSetBParities = [] {
  std::array<uint8_t, 10> table{};
  for (size_t d = 0; d < table.size(); ++d) {
    const unsigned setA = upc::kAddOn5Parities[d];
    for (int k = 1; k <= 5; ++k) {
      // The source has its first character in bit 4 and a 1 for set A, so both order and sense are
      // turned round here. For digit 0 the first two characters are of set B, which sets bits 1
      // and 2 and gives 6.
      if (((setA >> (5 - k)) & 1) == 0) table[d] = static_cast<uint8_t>(table[d] | (1U << k));
    }
  }
  return table;
}();
static_assert(kSetBParities[0] == 6 && kSetBParities[9] == 40);
// Bits 1 to 5 all set; an exclusive or with it swaps sets A and B in a pattern.
constexpr unsigned kFiveParityBits = 62;

// Index in digits where the current half begins. The first half is stored from 0 whichever end of
// the symbol it came from, so the second follows at 4 or 6.
int HalfOffset(const IntgUpcEanState& s) {
  if (s.firstHalf) return 0;
  return s.kind == Kind::Ean8 ? 4 : 6;
}

struct Parity {
  int a = 0;
  int b = 0;
};
// Counts the set A and set B characters among the first n of the current half; the bound on the
// index keeps a large n inside digits.
Parity CountParity(const IntgUpcEanState& s, int n) {
  Parity p;
  const int offset = HalfOffset(s);
  for (int i = 0; i < n && offset + i < kIntgUpcDigits; ++i) {
    (SetB(s.digits[static_cast<size_t>(offset + i)].value) ? p.b : p.a) += 1;
  }
  return p;
}

// ---- Across the centre guard ----

// The centre guard's four two-element spans, each about 2 modules; the line of the character beyond it, and the
// bar growth its elements show.
bool CentreGuardBefore(IntgUpcEanState& s, const IntgTrackCell& cell, const IntgTrackCell& previous) {
  // The lattice tracker's thresholds must already be those of this row, as CarryRowsAcrossCentre
  // sets them, because the guard is read with the same levels.
  IntgScanTracker& g = s.trackers[kUpcCentreGuardTracker];
  IntgScanTracker& t = s.Lattice();
  const IntgPointF back = TrackPointDifference(cell.line.start, cell.line.end);
  g.line = {cell.line.start, TrackPointSum(cell.line.start, TrackPointScaled(back, kCentreGuardFraction))};
  g.thresholdA = t.thresholdA;
  g.thresholdB = t.thresholdB;
  g.levelReference = t.levelReference;
  if (!IntgTrackerStep(g, true)) return false;
  while (IntgTrackerStep(g, false)) {
    const std::span<int32_t> e = g.edges;
    const int f = g.firstEdge;
    // Five elements need six edges, f to f + 5, so a guard that is cut short is passed over before
    // the last edge is read.
    if (f < 0 || f + kCentreGuardModules >= g.edgeCount) continue;
    const int32_t width = e[static_cast<size_t>(f + 5)] - e[static_cast<size_t>(f)];
    if (width <= 0) continue;
    // Scale for the spans below: with a guard 320 wide, k is 1024, and a span of 128 gives 128 *
    // 1024 / 16384 = 8, which is 2 modules.
    const int32_t k = kCentreGuardModules * 65536 / width;
    bool fits = true;
    for (int i = 0; i < 4 && fits; ++i) {
      // Each span runs between edges of the same direction, so bars printed too wide or too narrow
      // move both ends alike and do not spoil the test.
      const int32_t q = IntgScaledDiff14(k, e[static_cast<size_t>(f + i + 2)], e[static_cast<size_t>(f + i)]);
      fits = q >= kGuardPairLow && q <= kGuardPairHigh;
    }
    if (!fits) continue;
    IntgTrackerUpdateEnds(g);
    const IntgPointF v = TrackLineVector(g.line);
    // The next character begins where the guard ends, so the guard's ends have to be updated
    // before this line is derived from them.
    t.line = {g.line.end, TrackPointSum(g.line.end, TrackPointScaled(v, kCharacterOfGuard))};
    std::array<IntgElement, 4> w{};
    std::array<int32_t, 5> raw{};
    for (int i = 0; i < 5; ++i)
      raw[static_cast<size_t>(i)] = e[static_cast<size_t>(f + i + 1)] - e[static_cast<size_t>(f + i)];
    // Only the first four widths go to the matcher, normalized to 4 modules; the fifth is used
    // just for the sign of the growth.
    for (int i = 0; i < 4; ++i) w[static_cast<size_t>(i)].width = raw[static_cast<size_t>(i)];
    int32_t growth = 0;
    if (IntgNormalizeWidths(w, 4 * kIntgWidthUnit)) {
      constexpr std::array<int32_t, 4> kEven = {kIntgWidthUnit, kIntgWidthUnit, kIntgWidthUnit, kIntgWidthUnit};
      IntgMatchRecord rec;
      IntgPatternDistanceShifted(rec, {w, 1, 0}, kEven);
      // Compares the mean of the two inner elements with the mean of the other three, without
      // dividing. Widths 12, 8, 12, 8, 12 give 48 < 72, so the shift is taken as negative.
      growth = 3 * (raw[1] + raw[3]) < 2 * (raw[0] + raw[2] + raw[4]) ? -rec.shift : rec.shift;
    }
    // Three parts of the guard's growth to one part of the earlier character's: 8 and 4 give 28 >>
    // 2 = 7. If the widths could not be normalized, growth is 0 and a quarter of the earlier value
    // remains.
    t.extraA = (3 * growth + previous.extraA) >> 2;
    // A guard that fits but has no readable character after it does not end the search; the loop
    // goes on to the next position.
    if (IntgTrackerDecode(t) >= 0) return true;
  }
  return false;
}

// Small modules: the character beyond the centre guard is placed by the spacing of the row's last two characters.
bool StepOverCentreGuard(IntgUpcEanState& s, const IntgTrackCell& cell, const IntgTrackCell& previous) {
  IntgScanTracker& t = s.Lattice();
  const IntgPointF a = TrackPointDifference(cell.line.start, cell.line.end);
  const IntgPointF b = TrackPointDifference(previous.line.start, previous.line.end);
  // The mean of two characters evens out the error of either one. Where the row has no earlier
  // character the caller passes the same cell twice, and the mean is that cell's own vector.
  const IntgPointF d = TrackPointScaled(TrackPointSum(a, b), 0.5f);
  const IntgPointF start = TrackPointSum(cell.line.start, TrackPointScaled(d, kCentreGuardFraction));
  t.line = {start, TrackPointSum(start, d)};
  // No guard was measured on this path, so the earlier character's growth is taken over unchanged.
  t.extraA = previous.extraA;
  t.endSearch = kIntgFindLeftEnd;
  t.leftStatus = kOpenEnd;
  t.rightStatus = kOpenEnd;
  return IntgTrackerDecode(t) >= 0;
}

// Starts the second half: for each row whose last character of the first half was decoded, tries
// to read the first character beyond the centre guard and records it as reached from that cell.
void CarryRowsAcrossCentre(IntgUpcEanState& s) {
  IntgScanTracker& t = s.Lattice();
  const int last = s.kind == Kind::Ean8 ? 4 : 6;
  // The centre guard has a column of its own: the 12-digit layout goes from column 6 to 8, the
  // 8-digit one from 4 to 6.
  const int first = last + 2;
  const int voted = s.digits[static_cast<size_t>(last - 1)].value;
  for (int row = 0; row < kIntgUpcRows; ++row) {
    const IntgTrackCell cell = s.Cell(row, last);
    if (cell.state < kIntgCellDecoded) continue;
    t.thresholdA = cell.thresholdA;
    t.thresholdB = cell.thresholdB;
    t.levelReference = (cell.thresholdA + cell.thresholdB + 1) / 2;
    // A cell reached from the border column or from nowhere has no earlier character to measure
    // against, so it stands in for its own predecessor.
    const bool hasPrevious = cell.fromRow >= 0 && cell.fromCol >= 1;
    const IntgTrackCell previous = hasPrevious ? s.Cell(cell.fromRow, cell.fromCol) : cell;
    bool read = false;
    if (IntgUpcModuleTooSmall(cell.line, 1.0f / upc::kDigitModules)) {
      // With small modules the guard itself is not checked, so the row is carried over only if its
      // last character agrees with the column vote.
      read = cell.value == voted && StepOverCentreGuard(s, cell, previous);
    } else {
      read = CentreGuardBefore(s, cell, previous);
    }
    if (read) IntgTrackerRecordCell(t, row, first, row, last);
  }
}

// Turns the voted character count and the mix of number sets into the next move. It also sets kind
// and fromLeft when the first half settles them, so it must run once per half, after the vote.
UpcHalf Verdict(IntgUpcEanState& s) {
  const int c = s.count;
  const Parity p = CountParity(s, c);
  if (c <= 1) return UpcHalf::Failed;
  if (c == 2) {
    if (s.kind == Kind::AddOn5) return UpcHalf::OtherLayout;
    return s.kind == Kind::AddOn2 ? UpcHalf::Complete : UpcHalf::Failed;
  }
  if (c == 3) return s.kind == Kind::AddOn5 ? UpcHalf::OtherLayout : UpcHalf::Failed;
  if (c == 4) {
    // Four characters in the 12-digit layout point to an 8-digit symbol, and four in the 5-digit
    // add-on layout to another layout too.
    if (s.kind == Kind::AddOn5 || s.kind == Kind::None) return UpcHalf::OtherLayout;
    if (s.kind != Kind::Ean8Search && s.kind != Kind::Ean8) return UpcHalf::Failed;
    // Each half of an EAN-8 is of a single set. Here the left half counts as set A and the right
    // as set B, so the second half must show the set the first did not.
    if (p.a != 4 && p.b != 4) return UpcHalf::Failed;
    if (!s.firstHalf) return (s.fromLeft ? p.b : p.a) == 4 ? UpcHalf::Complete : UpcHalf::Failed;
    s.kind = Kind::Ean8;
    s.fromLeft = p.a > 0;
    return UpcHalf::OtherHalf;
  }
  if (c == 5) {
    if (s.kind == Kind::None) return UpcHalf::OtherLayout;
    if (s.kind != Kind::AddOn5) return UpcHalf::Failed;
    // A 5-digit add-on has three characters of set A and two of set B, and their positions encode
    // its check value.
    return p.a == 3 ? UpcHalf::Complete : UpcHalf::OtherLayout;
  }
  if (c == 6 && !s.firstHalf) {
    switch (s.kind) {
      case Kind::Ean13:
      case Kind::UpcA:
        return p.b == 6 ? UpcHalf::Complete : UpcHalf::Failed;
      case Kind::FromRightHalf:
        // The right half came first, so this is the left one: six of set A make a UPC-A, while a
        // three and three mix is an EAN-13 if its parity pattern is known.
        if (p.a == 6) {
          s.kind = Kind::UpcA;
          return UpcHalf::Complete;
        }
        if (p.a == 3 && IntgUpcDecodeParity(s) == Kind::Ean13) {
          s.kind = Kind::Ean13;
          return UpcHalf::Complete;
        }
        return UpcHalf::Failed;
      default:
        return UpcHalf::Complete;
    }
  }
  if (c == 6) {
    if (s.kind != Kind::None) return UpcHalf::Failed;
    // Three and three is either the left half of an EAN-13, whose right half is still to be read,
    // or a whole UPC-E, which has no second half.
    if (p.a == 3) {
      const Kind kind = IntgUpcDecodeParity(s);
      if (kind == Kind::None) return UpcHalf::OtherLayout;
      s.kind = kind;
      s.fromLeft = true;
      return kind == Kind::Ean13 ? UpcHalf::OtherHalf : UpcHalf::Complete;
    }
    if (p.a == 6) {
      s.kind = Kind::UpcA;
      s.fromLeft = true;
      return UpcHalf::OtherHalf;
    }
    // Six of set B can only be a right half. Whether the symbol is UPC-A or EAN-13 stays open
    // until the left half has been read.
    if (p.a == 0) {
      s.kind = Kind::FromRightHalf;
      s.fromLeft = false;
      return UpcHalf::OtherHalf;
    }
    return UpcHalf::OtherLayout;
  }
  return UpcHalf::Complete;
}

}  // namespace

// Resets columns c0 to c1, both included, together with their vote counts. The borders are written
// after the clearing, since one may lie inside the range, as centre column 7 does in 1 to 13.
void IntgUpcClearColumns(IntgUpcEanState& s, int c0, int c1, int borderA, int borderB) {
  for (int row = 0; row <= kIntgUpcRows; ++row) {
    for (int col = c0; col <= c1; ++col) s.Cell(row, col).state = kIntgCellUnvisited;
    for (const int col : {0, borderA, borderB}) s.Cell(row, col).state = kIntgCellBorder;
  }
  for (int col = std::max(c0, 1); col <= std::min(c1, kIntgUpcColumns - 2); ++col) {
    s.columnCounts[static_cast<size_t>(col - 1)] = 0;
  }
}

// Finds the digit that the order of the number sets encodes and stores it in impliedDigit. An
// unknown pattern gives None and leaves impliedDigit as it was.
UpcEanSymbolKind IntgUpcDecodeParity(IntgUpcEanState& s) {
  const int n = s.kind == Kind::AddOn5 ? 5 : 6;
  const int total = s.kind == Kind::AddOn5 ? 5 : (s.firstHalf ? 6 : kIntgUpcDigits);
  const auto at = [&](int k) {
    // Walks from the symbol's left end. A left half read second lies in digits backwards, so k = 0
    // is index 11 and k = 5 is index 6.
    const int i = s.firstHalf ? k : total - 1 - k;
    return s.digits[static_cast<size_t>(std::clamp(i, 0, kIntgUpcDigits - 1))].value;
  };
  Kind kind = Kind::AddOn5;
  int from = 0;
  if (s.kind != Kind::AddOn5) {
    kind = SetB(at(0)) ? Kind::UpcE0 : Kind::Ean13;
    from = 1;
  }
  unsigned pattern = 0;
  for (int k = 1; k <= 5 && from + k - 1 < n; ++k) {
    if (SetB(at(from + k - 1))) pattern |= 1U << k;
  }
  // The EAN-13 patterns are the table's with the sets swapped. Leading digit 1 has A, B, A, B, B
  // after its first character, which is 52; 52 ^ 62 = 10 is the table's entry 1.
  if (kind == Kind::Ean13) pattern ^= kFiveParityBits;
  const auto found = std::find(kSetBParities.begin(), kSetBParities.end(), pattern);
  if (found == kSetBParities.end()) return Kind::None;
  s.impliedDigit = static_cast<int>(found - kSetBParities.begin());
  return kind;
}

// Prepares the columns of the current layout, gives the lattice its starting cells, decodes, votes
// and judges. What kind holds on entry selects the layout, and Verdict may change it for the next
// call.
UpcHalf IntgUpcReadHalf(IntgUpcEanState& s) {
  IntgScanTracker& t = s.Lattice();
  IntgTrackLattice& lattice = t.lattice;
  s.partial = false;
  switch (s.kind) {
    case Kind::None:
      IntgTrackerInitStep(t);
      IntgUpcClearColumns(s, 1, 13, 7, 14);
      lattice.queueCount = 0;
      s.firstHalf = true;
      s.moduleSum = 0;
      s.moduleCount = 0;
      lattice.mirror = true;
      if (s.secondAttempt) {
        s.reloading = true;
        IntgTrackerReloadCell(t, 0, 1);
        s.reloading = false;
      } else {
        IntgTrackerRecordCell(t, 0, 1, -1, -1);
      }
      break;
    case Kind::Ean8Search: {
      // Clearing would wipe the state of the first character's cell, which the reload below starts
      // from, so it is put back afterwards.
      const int32_t kept = s.Cell(0, 1).state;
      IntgUpcClearColumns(s, 1, 9, 5, 10);
      s.Cell(0, 1).state = kept;
      s.firstHalf = true;
      lattice.mirror = true;
      lattice.queueCount = 0;
      s.reloading = true;
      IntgTrackerReloadCell(t, 0, 1);
      s.reloading = false;
      break;
    }
    case Kind::AddOn2:
      // Column 1 keeps the add-on's first character; only the columns after it are read anew.
      IntgUpcClearColumns(s, 2, 2, 3, 3);
      s.firstHalf = true;
      lattice.mirror = true;
      IntgUpcResetVisitList(s);
      break;
    case Kind::AddOn5:
      IntgUpcClearColumns(s, 2, 5, 6, 6);
      s.firstHalf = true;
      lattice.mirror = true;
      break;
    // The second half. Nothing is cleared, because the first half's cells are the starting points
    // for crossing the centre, and the queue is emptied before the carried rows are recorded.
    default:
      s.firstHalf = false;
      lattice.mirror = false;
      lattice.queueCount = 0;
      CarryRowsAcrossCentre(s);
      break;
  }
  IntgTrackerDecodeLattice(t);
  IntgUpcVoteColumns(s);
  return Verdict(s);
}

// Builds the printed text and accepts it only if the check digit holds. On failure text,
// textLength and lastDigit keep their earlier values.
bool IntgUpcCheckAndFormat(IntgUpcEanState& s) {
  const int n = IntgUpcDigitCount(s.kind);
  if (n == 0) return false;
  std::array<uint8_t, kIntgUpcDigits> read{};
  for (int i = 0; i < n; ++i)
    read[static_cast<size_t>(i)] = static_cast<uint8_t>('0' + DigitOf(s.digits[static_cast<size_t>(i)].value));
  // The digits are in reading order, so a symbol entered from its right end is turned round first.
  if (!s.fromLeft) std::reverse(read.begin(), read.begin() + n);
  std::array<uint8_t, 18> printed{};
  int length = 0;
  const auto put = [&](uint8_t c) { printed[static_cast<size_t>(length++)] = c; };
  switch (s.kind) {
    case Kind::UpcA:
    case Kind::Ean8:
      for (int i = 0; i < n; ++i) put(read[static_cast<size_t>(i)]);
      if (!EndsWithMod10Check(ByteView(printed.data(), static_cast<size_t>(length)))) return false;
      s.lastDigit = n - 1;
      break;
    case Kind::Ean13:
      put(static_cast<uint8_t>('0' + s.impliedDigit));
      for (int i = 0; i < n; ++i) put(read[static_cast<size_t>(i)]);
      if (!EndsWithMod10Check(ByteView(printed.data(), static_cast<size_t>(length)))) return false;
      // The leading digit has no character of its own, so the last index counts only the
      // characters read, not the 13 printed digits.
      s.lastDigit = n - 1;
      break;
    case Kind::UpcE0:
    case Kind::UpcE1: {
      upc::UpcEDigits e{};
      e[0] = s.kind == Kind::UpcE1 ? '1' : '0';
      std::copy_n(read.begin(), 6, e.begin() + 1);
      e[7] = static_cast<uint8_t>('0' + s.impliedDigit);
      // The check digit belongs to the twelve-digit form, so the code is expanded even when the
      // short form is reported: 01234565 becomes 012345000065.
      const upc::UpcADigits expanded = upc::ExpandUpcE(e);
      if (!EndsWithMod10Check(ByteView(expanded.data(), expanded.size()))) return false;
      if (s.Option(upc_ean_option::kUpcEShortBit)) {
        for (const uint8_t c : e) put(c);
      } else {
        for (const uint8_t c : expanded) put(c);
      }
      s.lastDigit = 5;
      break;
    }
    default:
      return false;
  }
  std::copy_n(printed.begin(), length, s.text.begin());
  s.text[static_cast<size_t>(length)] = 0;
  s.textLength = length;
  return true;
}

// Changes ctx.quad in place, swapping one pair of corners and then growing the outline, so it must
// be called once for each set of corners.
void IntgUpcAddFoundRegion(IntgUpcEanState& s, uint32_t kind) {
  IntgDecodeContext& ctx = *s.ctx;
  if (s.fromLeft) {
    std::swap(ctx.quad[2], ctx.quad[3]);
  } else {
    std::swap(ctx.quad[0], ctx.quad[1]);
  }
  float margin = 0.5625f;
  if (s.kind == Kind::UpcE0 || s.kind == Kind::UpcE1) margin = 1.5625f;
  if (s.kind == Kind::AddOn2) margin = 1.0f;
  IntgGrowQuad(ctx, margin);
  s.centre = IntgAddFoundRegion(ctx, kind);
}

}  // namespace kestro
