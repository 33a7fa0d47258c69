/*
 * Finds and reads the two straight 2 of 5 symbologies, letter S with three-bar start and stop
 * patterns and letter R with two-bar ones. The scan wrappers slide an edge window over a scan line
 * and test it for a start or stop pattern with a digit beside it; a match is registered and,
 * unless the engine only registers, handed to IntgDecodeTwoOfFive. That runs the shared template
 * pass with one member record for both symbologies, so its hooks choose the variant at run time
 * from the context's aimLetter. Reading a digit leaves a width threshold in the scratch, which the
 * side tests then use to judge the pattern bars.
 */
#include "decoders/integrated/linear/two_of_five/two_of_five.h"

#include <algorithm>
#include <array>
#include <optional>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/linear/template/pass.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

constexpr uint8_t kThreeBarLetter = 'S';
constexpr uint8_t kTwoBarLetter = 'R';
constexpr int kModules = 15;  // of a digit
constexpr int kDigitEdges = 10;
// Two of these are border columns, so a symbol can hold at most 64 digits. The value must stay
// within kIntgTemplateMaxColumns, which sizes the cell and queue arrays.
constexpr int kColumns = 66;

constexpr int kOneDigitBit = 30;
constexpr int kTwoDigitsBit = 29;
constexpr int kLatticeCornersThreeBarBit = 0;
constexpr int kLatticeCornersTwoBarBit = 22;

// Marks the table entries that no digit pattern fills. It is above 9, so Assemble's range test
// turns it away if it ever comes through as a value.
constexpr uint8_t kNoDigit = 255;

// The digit by its two wide bars, indexed by 2^i + 2^j for bars i and j (bar 0 first).
constexpr std::array<uint8_t, 32> kDigitByWideBars = [] {
  std::array<uint8_t, 32> table{};
  table.fill(kNoDigit);
  for (size_t d = 0; d < two_of_five::kPatterns.size(); ++d) {
    // The reversal puts bar 0 in the lowest bit, matching the 1 << index sums that
    // IntgTwoOfFiveReadChar builds. The largest index is 16 + 8 = 24 for bars 3 and 4, so 32
    // entries are enough.
    table[ReversedBits(two_of_five::kPatterns[d], two_of_five::kDigitElements)] = static_cast<uint8_t>(d);
  }
  return table;
}();
static_assert(kDigitByWideBars[0b00011] == 3 && kDigitByWideBars[0b11000] == 7);

// ---- Scan wrappers ----

bool WithinTwice(int32_t a, int32_t b) { return std::max(a, b) <= 2 * std::min(a, b); }

// The five bar pairs of a digit split by a reference r: wide when scale x pair > r. Exactly two must be wide.
struct DigitPairs {
  std::array<int32_t, 2> wide{};
  std::array<int32_t, 3> narrow{};
};
// Gives up at the third wide or the fourth narrow pair, which also keeps the writes inside the two
// arrays. Five pairs that pass both limits are therefore exactly two wide and three narrow, each
// group in bar order. A pair exactly on the reference counts as narrow.
std::optional<DigitPairs> SplitPairs(const std::array<int32_t, 5>& pairs, int32_t r, int scale) {
  DigitPairs split;
  int wides = 0, narrows = 0;
  for (const int32_t a : pairs) {
    if (scale * a > r) {
      if (wides == 2) return std::nullopt;
      split.wide[static_cast<size_t>(wides++)] = a;
    } else {
      if (narrows == 3) return std::nullopt;
      split.narrow[static_cast<size_t>(narrows++)] = a;
    }
  }
  return split;
}

// The wide pairs within a factor 2 of each other, the narrow ones too, and the wide at most 3 times the narrow.
template <size_t kWide, size_t kNarrow>
bool GroupsFit(const std::array<int32_t, kWide>& wide, const std::array<int32_t, kNarrow>& narrow) {
  const auto [wlo, whi] = std::minmax_element(wide.begin(), wide.end());
  const auto [nlo, nhi] = std::minmax_element(narrow.begin(), narrow.end());
  if (*whi > 2 * *wlo || *nhi > 2 * *nlo) return false;
  int32_t wideSum = 0, narrowSum = 0;
  for (const int32_t w : wide) wideSum += w;
  for (const int32_t n : narrow) narrowSum += n;
  // Compares sums, not averages, so the bound depends on the group sizes. With four pairs in each
  // group it limits the average wide pair to 3 times the narrow; with two wide and five narrow, as
  // in TwoBarStart, to 7.5 times.
  return wideSum <= 3 * narrowSum;
}

// The digit's five bar pairs from its first edge: four bars with the space after, the last with the space before.
std::array<int32_t, 5> DigitPairsFrom(const IntgEdgeWindow& e, int first) {
  // The space after the last bar separates two characters and is no part of the digit, so bar 4
  // takes the space before it. That space is then counted twice, once with bar 3 and once with bar
  // 4, and the five pairs add up to the digit's width plus this space.
  return {e.Width(first, first + 2), e.Width(first + 2, first + 4), e.Width(first + 4, first + 6),
          e.Width(first + 6, first + 8), e.Width(first + 7, first + 9)};
}

// The extent of the digit beside the pattern, not of the pattern itself, since the pass lays its
// first tracker on a character.
struct Find {
  int32_t start;
  int32_t end;
};

// Quiet zone, wide bar, space, wide bar, space, narrow bar, space, then a digit: At(-18)..At(-2).
std::optional<Find> ThreeBarStart(const IntgEdgeWindow& e) {
  const int32_t q = e.Width(-18, -17);
  if (q <= 7 || e.Width(-17, -2) <= 32) return std::nullopt;
  const int32_t s4 = e.Width(-17, -13);
  if (s4 > 2 * q) return std::nullopt;
  const int32_t n = e.Width(-14, -12);
  const int32_t big = static_cast<int16_t>(3 * n + s4);
  // The sum of the digit's five pairs. With wide pairs of 4 units and narrow ones of 2 it is 2 x 4
  // + 3 x 2 = 14, and big is 3 x 2 + 8 = 14 as well. The next test lets big lie between 3/4 and
  // 5/4 of c, so pattern and digit must be of one scale.
  const int32_t c = e.Width(-11, -2) + e.Width(-4, -3);
  if (3 * c > 4 * big || 4 * big > 5 * c) return std::nullopt;
  // Four times the limit between narrow and wide, taken from the start pattern alone. With n = 2
  // and a = b = 4, r is 14 - 2 = 12, a limit of 3 units: 4 x 4 = 16 is above it and 4 x 2 = 8
  // below. The pattern's own bars must pass it before it judges the digit.
  const int32_t r = big - n;
  const int32_t a = e.Width(-17, -15), b = e.Width(-15, -13);
  if (r > 4 * a || r > 4 * b || 4 * n > r) return std::nullopt;
  const auto split = SplitPairs(DigitPairsFrom(e, -11), r, 4);
  if (!split) return std::nullopt;
  const std::array<int32_t, 4> wide{a, b, split->wide[0], split->wide[1]};
  const std::array<int32_t, 4> narrow{n, split->narrow[0], split->narrow[1], split->narrow[2]};
  if (!GroupsFit(wide, narrow)) return std::nullopt;
  return Find{e.Position(-11), e.Position(-2)};
}

// A digit, then wide bar, space, narrow bar, space, wide bar, then the quiet zone: At(-17)..At(-1).
std::optional<Find> ThreeBarStop(const IntgEdgeWindow& e) {
  const int32_t q = e.Width(-2, -1);
  if (q < 8 || e.Width(-17, -2) < 33) return std::nullopt;
  const int32_t a = e.Width(-7, -5), b = e.Width(-4, -2);
  if (a + b > 2 * q) return std::nullopt;
  // The narrow bar with the space after it. That space is also part of b, because the last bar has
  // only the quiet zone behind it.
  const int32_t n = e.Width(-5, -3);
  const int32_t big = 3 * n + a + b;
  const int32_t c = e.Width(-17, -8) + e.Width(-16, -15);
  if (3 * c > 4 * big || 4 * big > 5 * c) return std::nullopt;
  const int32_t r = big - n;
  if (r > 4 * a || r > 4 * b || 4 * n > r) return std::nullopt;
  const auto split = SplitPairs(DigitPairsFrom(e, -17), r, 4);
  if (!split) return std::nullopt;
  const std::array<int32_t, 4> wide{a, b, split->wide[0], split->wide[1]};
  const std::array<int32_t, 4> narrow{n, split->narrow[0], split->narrow[1], split->narrow[2]};
  if (!GroupsFit(wide, narrow)) return std::nullopt;
  return Find{e.Position(-17), e.Position(-8)};
}

// Quiet zone, two narrow bars with their spaces, then a digit: At(-16)..At(-2).
std::optional<Find> TwoBarStart(const IntgEdgeWindow& e) {
  const int32_t q = e.Width(-16, -15);
  if (q <= 7 || e.Width(-15, -2) <= 32) return std::nullopt;
  const int32_t a = e.Width(-15, -13), b = e.Width(-14, -12);
  if (q < a + b) return std::nullopt;
  // Four times the sum of the digit's pairs, which must be 2.75 to 5.25 times a + b. With pairs of
  // 2 and 4 units that is 56 against limits of 44 and 84.
  const int32_t digit = 4 * (e.Width(-11, -3) + e.Width(-4, -2));
  if (11 * (a + b) > digit || digit > 21 * (a + b)) return std::nullopt;
  const std::array<int32_t, 5> pairs = DigitPairsFrom(e, -11);
  const auto [lo, hi] = std::minmax({a, b, pairs[0], pairs[1], pairs[2], pairs[3], pairs[4]});
  // Both start bars are narrow, so the pattern gives no wide width to measure by. The limit is
  // instead halfway between the narrowest and widest of all seven pairs: 2 and 4 give r = 6, and a
  // pair is wide when twice its width exceeds 6.
  const int32_t r = lo + hi;
  if (2 * a > r || 2 * b > r) return std::nullopt;
  const auto split = SplitPairs(pairs, r, 2);
  if (!split || !WithinTwice(split->wide[0], split->wide[1])) return std::nullopt;
  const std::array<int32_t, 5> narrow{a, b, split->narrow[0], split->narrow[1], split->narrow[2]};
  if (!GroupsFit(split->wide, narrow)) return std::nullopt;
  return Find{e.Position(-11), e.Position(-2)};
}

// A digit, then wide bar, space, narrow bar, then the quiet zone: At(-15)..At(-1).
std::optional<Find> TwoBarStop(const IntgEdgeWindow& e) {
  const int32_t q = e.Width(-2, -1);
  if (q <= 7 || e.Width(-15, -2) <= 32) return std::nullopt;
  const int32_t u = e.Width(-5, -3), v = e.Width(-4, -2);
  if (u > q || v > u) return std::nullopt;
  const int32_t c = e.Width(-14, -13) + e.Width(-15, -6);
  // The stop pattern scaled to a digit, as if it had two wide pairs and three narrow ones: u = 4
  // and v = 2 give 2 x 4 + 3 x 2 = 14, the same as c for a digit of that scale.
  const int32_t stop = 4 * (2 * u + 3 * v);
  if (3 * c > stop || stop > 5 * c) return std::nullopt;
  const int32_t r = u + v;
  // Taken from the last bar to the first, each bar with the space before it, except the first bar,
  // which takes the space after it. Here the digit's first space counts twice, in agreement with
  // c. The reversed order does no harm, as only the widths of the two groups are tested.
  const std::array<int32_t, 5> pairs{e.Width(-8, -6), e.Width(-10, -8), e.Width(-12, -10), e.Width(-14, -12),
                                     e.Width(-15, -13)};
  const auto split = SplitPairs(pairs, r, 2);
  if (!split) return std::nullopt;
  const std::array<int32_t, 3> wide{u, split->wide[0], split->wide[1]};
  const std::array<int32_t, 4> narrow{v, split->narrow[0], split->narrow[1], split->narrow[2]};
  if (!GroupsFit(wide, narrow)) return std::nullopt;
  return Find{e.Position(-15), e.Position(-6)};
}

bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

using FindTest = std::optional<Find> (*)(const IntgEdgeWindow& e);

// walkLength is the window the walk needs; a mirrored window is built as long as the forward test reads.
void Scan(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, FindTest test, int walkLength,
          int mirrorLength, uint8_t letter, bool fromStart) {
  IntgWalkEdges(edgesEnd, pairs, walkLength, [&](const int16_t* p) {
    const auto e = mirrorLength == 0 ? IntgEdgeWindow::Forward(p) : IntgEdgeWindow::Mirrored(p, mirrorLength);
    const auto find = test(e);
    if (!find) return;
    // Registration comes first in the condition, so a candidate is recorded even when decoding is
    // switched off. The decoder is not given the letter and reads ctx.aimLetter instead, which
    // must name this symbology by then.
    if (IntgRegisterLinearCandidate(ctx, find->start, find->end, letter, 0) && DecodeAllowed()) {
      IntgDecodeTwoOfFive(ctx, fromStart);
    }
  });
}

}  // namespace

void IntgScanTwoOfFiveSStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  // A forward walk is as long as the furthest edge its test reads, here At(-18). A test that reads
  // further back needs a longer walk.
  Scan(edgesEnd, pairs, ctx, ThreeBarStart, 18, 0, kThreeBarLetter, true);
}
void IntgScanTwoOfFiveSStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ThreeBarStop, 17, 0, kThreeBarLetter, false);
}
void IntgScanTwoOfFiveSStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ThreeBarStart, 17, 18, kThreeBarLetter, true);
}
void IntgScanTwoOfFiveSStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ThreeBarStop, 18, 18, kThreeBarLetter, false);
}
void IntgScanTwoOfFiveRStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, TwoBarStart, 16, 0, kTwoBarLetter, true);
}
void IntgScanTwoOfFiveRStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, TwoBarStop, 15, 0, kTwoBarLetter, false);
}
void IntgScanTwoOfFiveRStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, TwoBarStart, 15, 16, kTwoBarLetter, true);
}
void IntgScanTwoOfFiveRStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, TwoBarStop, 16, 16, kTwoBarLetter, false);
}

// ---- Reading a digit ----

namespace {

constexpr size_t kThreshold = 0;  // the scratch word: the width threshold of the last digit read
constexpr int kLeastMargin = 3;

}  // namespace

int IntgTwoOfFiveReadChar(IntgScanTracker& t) {
  const int k = t.firstEdge;
  // All ten edges of the digit must lie inside the profile before any of them is read.
  if (k < 0 || k + kDigitEdges > t.edgeCount) return -1;
  const auto e = [&](int i) { return t.edges[static_cast<size_t>(k + i)]; };
  struct Indexed {
    int index;
    int32_t width;
  };
  std::array<Indexed, 5> pairs{
      {{0, e(2) - e(0)}, {1, e(4) - e(2)}, {2, e(6) - e(4)}, {3, e(8) - e(6)}, {4, e(9) - e(7)}}};
  // Sorting by width makes the two wide bars the last two entries, while index remembers which
  // bars they were. No fixed width limit is needed, so the read does not depend on the symbol's
  // scale.
  std::ranges::stable_sort(pairs, {}, &Indexed::width);
  const auto s = [&](int i) { return pairs[static_cast<size_t>(i)].width; };
  // How far the step from narrow to wide exceeds the largest step inside either group. Pairs of
  // 41, 40, 20, 22, 20 sort to 20, 20, 22, 40, 41: the step is 18, the largest other 2, the margin
  // 16. The threshold becomes 22 + 9 = 31, and bars 0 and 1 give index 3, the digit 3.
  const int32_t margin = (s(3) - s(2)) - std::max({s(1) - s(0), s(2) - s(1), s(4) - s(3)});
  t.decodeMargin = margin;
  if (margin <= kLeastMargin) return -1;
  // The side tests compare pattern bars with this midpoint, so a digit must have been read before
  // they run. A user pointer that is set must point to an IntgTemplateState.
  if (t.user != nullptr) static_cast<IntgTemplateState*>(t.user)->scratch[kThreshold] = s(2) + ((s(3) - s(2)) >> 1);
  return kDigitByWideBars[(1U << pairs[3].index) + (1U << pairs[4].index)];
}

namespace {

// ---- Side tests ----

// Positions the side tracker and reads one character's edges there; the edges, or nothing.
bool ReadSide(IntgScanTracker& side) { return IntgTrackerStep(side, true) && IntgTrackerStep(side, false); }

IntgSideCheck JudgeQuiet(int32_t z, int32_t digit) {
  // Short means under 6/15 of the digit's width: for a digit of 130 the limit is 52, so 51 is
  // short and 52 is confirmed.
  return 15 * z < 6 * digit ? IntgSideCheck::ShortQuietZone : IntgSideCheck::Confirmed;
}

int32_t Threshold(const IntgTemplateState& s) { return s.scratch[kThreshold]; }

IntgSideCheck TwoBarStartCheck(IntgTemplateState& s, IntgScanTracker& side) {
  if (!ReadSide(side)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  // The five edges before the digit are the quiet zone's outer edge and the four edges of the two
  // start bars; e(-5) would otherwise index below the array.
  if (k < 5 || k + kDigitEdges > side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const int32_t t = Threshold(s);
  // Both start pairs: bar and space, then space and bar (the second pair reaching back to the first space).
  const int32_t a = e(-2) - e(-4), b = e(-1) - e(-3);
  if (a > t || b > t || !WithinTwice(a, b)) return IntgSideCheck::NotFound;
  return JudgeQuiet(e(-4) - e(-5), e(9) - e(0));
}

IntgSideCheck ThreeBarStartCheck(IntgTemplateState& s, IntgScanTracker& side) {
  if (!ReadSide(side)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  if (k < 7 || k + kDigitEdges > side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const int32_t t = Threshold(s);
  const int32_t a = e(-4) - e(-6), b = e(-2) - e(-4), c = e(-1) - e(-3);
  // The last condition keeps the narrow pair at no less than a third of the average wide pair:
  // with a = b = 40, c must be at least 14.
  if (a < t || b < t || c > t || !WithinTwice(a, b) || 6 * c < a + b) return IntgSideCheck::NotFound;
  return JudgeQuiet(e(-6) - e(-7), e(9) - e(0));
}

bool EdgesAfter(const IntgScanTracker& side, int count) { return side.lastEdge + count < side.edgeCount; }

IntgSideCheck TwoBarStopCheck(IntgTemplateState& s, IntgScanTracker& side) {
  if (!ReadSide(side)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  // Two limits: enough edges after the tracker's last edge, and enough counted from firstEdge,
  // which is what e() indexes from. The second keeps e(14), the far edge of the quiet zone, inside
  // the array.
  if (k < 0 || !EdgesAfter(side, 5) || k + 15 > side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const int32_t t = Threshold(s);
  const int32_t a = e(12) - e(10), b = e(13) - e(11);
  if (a < t || b > t || 3 * b < a) return IntgSideCheck::NotFound;
  return JudgeQuiet(e(14) - e(13), e(9) - e(0));
}

IntgSideCheck ThreeBarStopCheck(IntgTemplateState& s, IntgScanTracker& side) {
  if (!ReadSide(side)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  if (k < 0 || !EdgesAfter(side, 7) || k + 17 > side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const int32_t t = Threshold(s);
  // Edge 9 ends the digit and the stop pattern begins at edge 10. The pairs a and c share the
  // space after the first wide bar, so both can be measured without the quiet zone.
  const int32_t a = e(12) - e(10), b = e(15) - e(13), c = e(13) - e(11);
  if (a < t || b < t || c > t || !WithinTwice(a, b) || 6 * c < a + b) return IntgSideCheck::NotFound;
  return JudgeQuiet(e(16) - e(15), e(9) - e(0));
}

bool ThreeBar(const IntgTemplateState& s) { return s.ctx->aimLetter == kThreeBarLetter; }

IntgSideCheck CheckStart(IntgTemplateState& s, IntgScanTracker& side) {
  return ThreeBar(s) ? ThreeBarStartCheck(s, side) : TwoBarStartCheck(s, side);
}
IntgSideCheck CheckStop(IntgTemplateState& s, IntgScanTracker& side) {
  return ThreeBar(s) ? ThreeBarStopCheck(s, side) : TwoBarStopCheck(s, side);
}

// ---- Text ----

bool Assemble(IntgTemplateState& s) {
  if (!IntgTemplateVoteColumns(s)) return false;
  const int digits = s.stopColumn - s.startColumn + 1;
  // One-digit and two-digit symbols are reported only when the symbology's options allow them;
  // longer ones need no option.
  if ((digits == 1 && !s.Option(kOneDigitBit)) || (digits == 2 && !s.Option(kTwoDigitsBit))) return false;
  s.textLength = 0;
  for (int col = s.startColumn; col <= s.stopColumn; ++col) {
    const int v = s.Lattice().Result(col).value;
    // A single column without a clear digit drops the whole symbol, so no text with a gap is
    // reported.
    if (v < 0 || v > 9 || !s.Put(static_cast<uint8_t>('0' + v))) return false;
  }
  const bool threeBar = ThreeBar(s);
  IntgTemplateReport report;
  report.letter = threeBar ? kThreeBarLetter : kTwoBarLetter;
  report.modifier = '0';
  report.exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCorners,
                                                 threeBar ? kLatticeCornersThreeBarBit : kLatticeCornersTwoBarBit);
  // The extension reaches over the start or stop pattern, in modules.
  const int startModules = threeBar ? 10 : 4, stopModules = threeBar ? 10 : 6;
  report.first = {
      .slot = 0, .moduleCount = kModules, .extendBy = -startModules, .traceSteps = 2 * kModules, .sameValueOnly = true};
  report.last = {.slot = 2,
                 .moduleCount = kModules,
                 .useEnd = true,
                 .extendEnd = true,
                 .extendBy = stopModules,
                 .traceSteps = 2 * kModules,
                 .sameValueOnly = true};
  IntgTemplateReportText(s, report);
  return true;
}

constexpr IntgTemplateLine Side(int lead, int samples, int rangeCount) {
  return {lead, samples, 0, rangeCount, kModules, kDigitEdges, 1.0f / kModules, true};
}

// A step of 1/75 of a digit puts 5 samples on each module. The side lines lean towards their
// pattern: startSide has 125 samples ahead of the digit's 75 and 20 after, stopSide 10 ahead and
// 120 after. No line may exceed kIntgTemplateMaxSamples, which startSide's 220 just reaches. With
// shortConfirmations left at 0, short quiet zones never decide a column.
const IntgTemplateMember kTwoOfFive{
    .columns = kColumns,
    .stepFraction = 1.0f / (5 * kModules),
    .main = {50, 175, 45, 37, kModules, kDigitEdges, 1.0f / kModules, true},
    .startSide = Side(125, 220, 105),
    .stopSide = Side(10, 205, 97),
    .firstRoundPerColumn = 5,
    .keepEdgePoints = true,
    .read = IntgTwoOfFiveReadChar,
    .cell = IntgTemplateMarginPriority,
    .checkStart = CheckStart,
    .checkStop = CheckStop,
    .assemble = Assemble,
    .cutFromEdgePoints = true,
};

}  // namespace

void IntgDecodeTwoOfFive(IntgDecodeContext& ctx, bool fromStart) {
  const bool threeBar = ctx.aimLetter == kThreeBarLetter;
  const int32_t options = threeBar ? ctx.params->straight25ThreeBarOptions : ctx.params->straight25TwoBarOptions;
  IntgTemplateDecode(ctx, kTwoOfFive, fromStart, options);
}

void IntgInstallTwoOfFive(IntgLinearScanWrappers& wrappers) {
  // The order is start forward, stop forward, start backward, stop backward. All four have the
  // same signature, so the compiler would not notice a swap.
  wrappers.straight25ThreeBar = {IntgScanTwoOfFiveSStartForward, IntgScanTwoOfFiveSStopForward,
                                 IntgScanTwoOfFiveSStartBackward, IntgScanTwoOfFiveSStopBackward};
  wrappers.straight25TwoBar = {IntgScanTwoOfFiveRStartForward, IntgScanTwoOfFiveRStopForward,
                               IntgScanTwoOfFiveRStartBackward, IntgScanTwoOfFiveRStopBackward};
}

}  // namespace kestro
