/*
 * Reads Interleaved 2 of 5, where a character pair holds one digit in its five bars and the next
 * in its five spaces. The scan wrappers slide a window along a scan line's edges, look for a start
 * or stop pattern beside a quiet zone, and register the adjoining pair as a candidate. An accepted
 * candidate goes to IntgDecodeItf, which prepares the shared template state and runs the template
 * with the callbacks gathered in kItf. These read pairs, check both ends of the symbol and
 * assemble the text from the lattice columns. If nothing is reported, a tracked symbol may still
 * yield a partial read.
 */
#include "decoders/integrated/linear/itf/itf.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'I';
// With wide elements of three modules, a digit's two wide and three narrow elements take 9
// modules, and a pair interleaves two digits.
constexpr int kModules = 18;  // of a character pair
// Ten elements, five bars and five spaces, are bounded by eleven edges.
constexpr int kPairEdges = 11;
constexpr int kColumns = 67;

// Option bits of the Interleaved 2 of 5 word.
constexpr uint32_t kCheckDigitBits = 3;
// These are bit positions, while kCheckDigitBits above is a mask over positions 0 and 1.
constexpr int kStripCheckBit = 1;
constexpr int kShortQuietZonesBit = 28;
constexpr int kTwoPairsBit = 29;
constexpr int kOnePairBit = 30;

// The two positions are equal but belong to different settings, UndecodableReports and
// LatticeCorners.
constexpr int kUndecodableItfBit = 9;
constexpr int kLatticeCornersItfBit = 9;
constexpr int kShortConfirmations = 5;

// ---- Scan wrappers ----

constexpr int kStartWindow = 16;
// StopFits reads At(-15) to At(-1), one entry less than StartFits, which also needs At(-16).
constexpr int kStopWindow = 15;
constexpr int kMirroredStopWindow = 16;

// Measurements of one class, bars or spaces. Classify fills the first two entries of wides; the
// third is set by StopFits to the stop bar.
struct ClassWidths {
  int32_t sum = 0;
  std::array<int32_t, 3> wides{};
  int wideCount = 0;
};

// Widths of every other element from `from`, count of them. The first `lead` may not be wide; of the rest exactly
// two must. wide: scale x width > 7 x sum.
std::optional<ClassWidths> Classify(const IntgEdgeWindow& e, int from, int count, int lead, int scale) {
  ClassWidths c;
  // Seven is the largest count a caller may pass: two start elements and five of the pair.
  std::array<int32_t, 7> w{};
  for (int i = 0; i < count; ++i) {
    w[static_cast<size_t>(i)] = e.Width(from + 2 * i, from + 2 * i + 1);
    c.sum += w[static_cast<size_t>(i)];
  }
  // Needs the full sum, hence the second loop. The limit is relative to the symbol's own size:
  // seven elements with two wide ones of three modules sum to 11 modules, so scale 40 puts it at
  // 77 / 40, about 1.9 modules.
  for (int i = 0; i < count; ++i) {
    const bool wide = scale * w[static_cast<size_t>(i)] > 7 * c.sum;
    if (!wide) continue;
    // Refusing a third wide element here also keeps the index below within the first two entries.
    if (i < lead || c.wideCount == 2) return std::nullopt;
    c.wides[static_cast<size_t>(c.wideCount++)] = w[static_cast<size_t>(i)];
  }
  if (c.wideCount != 2) return std::nullopt;
  return c;
}

// Equality passes: 5 and 10 fit, 5 and 11 do not. A zero width fits nothing but another zero.
bool WithinTwice(int32_t a, int32_t b) { return std::max(a, b) <= 2 * std::min(a, b); }

// Bars against spaces within a factor 3, and the wide widths of each class within a factor 2; with a stop bar, that
// too against both wide pair bars.
bool RatiosFit(const ClassWidths& bars, const ClassWidths& spaces, bool withStopBar) {
  // The wide tolerance leaves room for ink spread, which widens bars at the expense of spaces.
  if (3 * std::min(bars.sum, spaces.sum) < std::max(bars.sum, spaces.sum)) return false;
  if (!WithinTwice(spaces.wides[0], spaces.wides[1]) || !WithinTwice(bars.wides[0], bars.wides[1])) return false;
  return !withStopBar || (WithinTwice(bars.wides[1], bars.wides[2]) && WithinTwice(bars.wides[0], bars.wides[2]));
}

// With RegisterOnly set, candidates are still registered but no decoding starts from them.
bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

// Start and end bound the pair next to the guard pattern, without the pattern itself. A refused
// registration ends the attempt.
void Register(IntgDecodeContext& ctx, int32_t start, int32_t end, bool fromStart) {
  if (IntgRegisterLinearCandidate(ctx, start, end, kLetter, 0) && DecodeAllowed()) IntgDecodeItf(ctx, fromStart);
}

// Quiet zone, four narrow start elements, then a character pair: At(-16)..At(-1).
bool StartFits(const IntgEdgeWindow& e) {
  const int32_t quiet = e.Width(-16, -15);
  if (quiet <= 7 || e.Width(-15, -1) <= 22) return false;
  const int32_t start = e.Width(-15, -11);
  // Taking the four narrow elements as 4 modules, the quiet zone must span at least 6.
  if (6 * start > 4 * quiet) return false;
  const int32_t pair = e.Width(-11, -1);
  // On the same scale the pair must measure 11 to 21 modules. Wide elements of two modules give
  // 14, of three modules 18.
  if (11 * start > 4 * pair || 4 * pair > 21 * start) return false;
  constexpr int kSevenScale = 40;
  const auto bars = Classify(e, -15, 7, 2, kSevenScale);
  // Bars start at At(-15) and spaces at At(-14), so stepping by two keeps the classes apart. A
  // lead of 2 covers the start's two bars or two spaces.
  const auto spaces = bars ? Classify(e, -14, 7, 2, kSevenScale) : std::nullopt;
  return spaces && RatiosFit(*bars, *spaces, false);
}

// A character pair, then the stop's wide bar, narrow space and narrow bar, then the quiet zone: At(-15)..At(-1).
bool StopFits(const IntgEdgeWindow& e) {
  const int32_t quiet = e.Width(-2, -1);
  if (quiet < 8 || e.Width(-15, -2) < 23) return false;
  const int32_t tail = e.Width(-4, -2);
  // The tail is the stop's narrow space and narrow bar, 2 modules, so this again asks for 6
  // modules of quiet; the test below again allows a pair of 11 to 21.
  if (6 * tail > 2 * quiet) return false;
  const int32_t pair = e.Width(-15, -5);
  if (11 * tail > 2 * pair || 2 * pair > 21 * tail) return false;
  // Five elements with two wide ones of three modules sum to 9, so the limit is 63 / 32, about 2
  // modules.
  constexpr int kFiveScale = 32;
  auto bars = Classify(e, -15, 5, 0, kFiveScale);
  if (!bars) return false;
  const int32_t stopBar = e.Width(-5, -4), narrowBar = e.Width(-3, -2);
  if (kFiveScale * stopBar < 7 * bars->sum || kFiveScale * narrowBar > 7 * bars->sum) return false;
  // Must be set before RatiosFit is called with withStopBar, as a stop bar left at zero would fail
  // against both wide pair bars.
  bars->wides[2] = stopBar;
  const auto spaces = Classify(e, -14, 5, 0, kFiveScale);
  if (!spaces || kFiveScale * narrowBar > 7 * spaces->sum) return false;
  return RatiosFit(*bars, *spaces, true);
}

}  // namespace

// The pair's edges are At(-11) to At(-1), after the quiet zone and the start pattern.
void IntgScanItfStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kStartWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Forward(p);
    if (StartFits(e)) Register(ctx, e.Position(-11), e.Position(-1), true);
  });
}

void IntgScanItfStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kStopWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Forward(p);
    if (StopFits(e)) Register(ctx, e.Position(-15), e.Position(-5), false);
  });
}

void IntgScanItfStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kStartWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Mirrored(p, kStartWindow);
    if (StartFits(e)) Register(ctx, e.Position(-11), e.Position(-1), true);
  });
}

// Mirroring lets StopFits and the positions below stay the same as in the forward scan, so the
// candidate still runs in reading order.
void IntgScanItfStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kMirroredStopWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Mirrored(p, kMirroredStopWindow);
    if (StopFits(e)) Register(ctx, e.Position(-15), e.Position(-5), false);
  });
}

// ---- Reading a pair ----

std::optional<IntgItfThresholds> IntgItfPairThresholds(std::span<const int32_t> e) {
  // Callers may pass a short or empty span; this test guards the indexing below.
  if (e.size() < kPairEdges) return std::nullopt;
  int32_t bars = 0, spaces = 0;
  for (size_t i = 0; i + 1 < kPairEdges; i += 2) {
    bars += e[i + 1] - e[i];
    spaces += e[i + 2] - e[i + 1];
  }
  // Bars and spaces may differ by ink spread, but not by more than 2720/64 samples.
  constexpr int32_t kMostSpread = 174080;
  // Spread adds x to each of five bars and takes it from five spaces, so the difference is 10x and
  // d is 640x. Widths are compared as 640 * width, so each limit moves by exactly x.
  const int32_t d = (bars - spaces) * 64;
  if (d < -kMostSpread || d > kMostSpread) return std::nullopt;
  const int32_t n = e[kPairEdges - 1] - e[0];
  // With modules of 320 units and no spread, n is 5760 and both limits are 403200 / 640 = 630,
  // about 2 modules. If bars grow by 32 units, d is 20480, and the limits become 662 for bars and
  // 598 for spaces.
  return IntgItfThresholds{70 * n + d, 70 * n - d};
}

namespace {

// 1/64 sample: six modules of five samples.
constexpr int32_t kWidestElement = 1921;

// An index out of range gives an empty span, which IntgItfPairThresholds turns into a failed read.
std::span<const int32_t> EdgesFrom(const IntgScanTracker& t, int k) {
  if (k < 0 || k >= t.edgeCount) return {};
  return std::span<const int32_t>(t.edges).subspan(static_cast<size_t>(k), static_cast<size_t>(t.edgeCount - k));
}

}  // namespace

// Returns 0 to 99, or -1 when the edges are too few, the spread or an element too large, or a
// pattern is no digit.
int IntgItfReadPair(IntgScanTracker& t) {
  const auto e = EdgesFrom(t, t.firstEdge);
  const auto thresholds = IntgItfPairThresholds(e);
  if (!thresholds) return -1;
  unsigned barBits = 0, spaceBits = 0;
  for (size_t i = 0; i + 1 < kPairEdges; i += 2) {
    const int32_t bar = e[i + 1] - e[i], space = e[i + 2] - e[i + 1];
    if (bar >= kWidestElement || space >= kWidestElement) return -1;
    // The first element ends up in the highest of five bits. Wide, narrow, narrow, narrow, wide
    // gives 10001, the digit 1.
    barBits = barBits << 1 | (640 * bar > thresholds->bar ? 1U : 0U);
    spaceBits = spaceBits << 1 | (640 * space > thresholds->space ? 1U : 0U);
  }
  const int a = two_of_five::kDigitByPattern[barBits], b = two_of_five::kDigitByPattern[spaceBits];
  if (a == kNoValue || b == kNoValue) return -1;
  // The bars carry the first digit: bars reading 1 and spaces reading 2 give 12.
  return 10 * a + b;
}

namespace {

// ---- Side tests ----

bool Narrow(int32_t width, int32_t threshold) { return 640 * width <= threshold; }

// A quiet zone z beside a pair of span P: below 2 modules nothing, below 6 short.
IntgSideCheck JudgeQuiet(int32_t z, int32_t span) {
  // Multiplying out z / (span / 18) avoids a division. For a span of 5760, a zone under 640 is
  // rejected, one under 1920 is short, and 1920 is enough.
  if (18 * z < 2 * span) return IntgSideCheck::NotFound;
  if (18 * z < 6 * span) return IntgSideCheck::ShortQuietZone;
  return IntgSideCheck::Confirmed;
}

// Runs the test on the tracker's successive readings until one confirms. A short quiet zone is
// only remembered, since a later reading may still show a full one.
template <typename Test>
IntgSideCheck EachReading(IntgScanTracker& side, Test&& test) {
  // The step with true comes first and must succeed; its own reading is not tested.
  if (!IntgTrackerStep(side, true)) return IntgSideCheck::NotFound;
  bool shortSeen = false;
  while (IntgTrackerStep(side, false)) {
    const IntgSideCheck check = test(
        side.firstEdge, std::span<const int32_t>(side.edges).first(static_cast<size_t>(std::max(side.edgeCount, 0))));
    if (check == IntgSideCheck::Confirmed) return check;
    if (check == IntgSideCheck::ShortQuietZone) shortSeen = true;
  }
  return shortSeen ? IntgSideCheck::ShortQuietZone : IntgSideCheck::NotFound;
}

IntgSideCheck CheckStart(IntgTemplateState&, IntgScanTracker& side) {
  return EachReading(side, [](int k, std::span<const int32_t> e) {
    // The quiet zone begins at k - 5, so k must be at least 5, and the whole pair must follow.
    if (k <= 4 || k + kPairEdges > static_cast<int>(e.size())) return IntgSideCheck::NotFound;
    const auto at = [&](int i) { return e[static_cast<size_t>(i)]; };
    // The neighbouring pair's limits judge the start elements too, so ink spread is allowed for in
    // the same way.
    const auto th = IntgItfPairThresholds(e.subspan(static_cast<size_t>(k)));
    if (!th) return IntgSideCheck::NotFound;
    if (!Narrow(at(k - 3) - at(k - 4), th->bar) || !Narrow(at(k - 1) - at(k - 2), th->bar) ||
        !Narrow(at(k - 2) - at(k - 3), th->space) || !Narrow(at(k) - at(k - 1), th->space)) {
      return IntgSideCheck::NotFound;
    }
    return JudgeQuiet(at(k - 4) - at(k - 5), at(k + 10) - at(k));
  });
}

IntgSideCheck CheckStop(IntgTemplateState&, IntgScanTracker& side) {
  return EachReading(side, [](int k, std::span<const int32_t> e) {
    // The furthest edge used is k + 14, the end of the quiet zone after the three stop elements.
    if (k < 0 || k + kPairEdges + 4 > static_cast<int>(e.size())) return IntgSideCheck::NotFound;
    const auto at = [&](int i) { return e[static_cast<size_t>(i)]; };
    const auto th = IntgItfPairThresholds(e.subspan(static_cast<size_t>(k)));
    if (!th) return IntgSideCheck::NotFound;
    // Edge k + 10 ends the pair's last space, so the next element is the stop's wide bar; a width
    // equal to the limit passes.
    if (640 * (at(k + 11) - at(k + 10)) < th->bar || !Narrow(at(k + 12) - at(k + 11), th->space) ||
        !Narrow(at(k + 13) - at(k + 12), th->bar)) {
      return IntgSideCheck::NotFound;
    }
    return JudgeQuiet(at(k + 14) - at(k + 13), at(k + 10) - at(k));
  });
}

// ---- Text ----

bool PairText(IntgTemplateState& s) {
  // Columns are taken in ascending order whichever end was found first. Values below 10 keep their
  // leading zero: 7 becomes "07".
  s.textLength = 0;
  for (int col = s.startColumn; col <= s.stopColumn; ++col) {
    const int v = s.Lattice().Result(col).value;
    if (v < 0 || v > 99) return false;
    if (!s.Put(static_cast<uint8_t>('0' + v / 10)) || !s.Put(static_cast<uint8_t>('0' + v % 10))) return false;
  }
  return true;
}

// Stripping implies checking, so bits 2 alone gives '3' like bits 3, while 0 and 1 give '0' and
// '1'.
uint8_t Modifier(int32_t options) {
  const uint32_t bits = static_cast<uint32_t>(options) & kCheckDigitBits;
  return static_cast<uint8_t>("0123456789ABCDEF"[bits | ((bits >> kStripCheckBit) & 1)]);
}

// The vote must come first, since the column range and the values used below depend on it.
// Returning false leaves the symbol unreported.
bool Assemble(IntgTemplateState& s) {
  if (!IntgTemplateVoteColumns(s)) return false;
  const int pairs = s.stopColumn - s.startColumn + 1;
  // Very short symbols are accepted only by explicit option, as so few pairs give little
  // protection against chance matches.
  if ((pairs == 1 && !s.Option(kOnePairBit)) || (pairs == 2 && !s.Option(kTwoPairsBit))) return false;
  if (!PairText(s)) return false;
  if ((static_cast<uint32_t>(s.options) & kCheckDigitBits) != 0) {
    if (!EndsWithMod10Check(ByteView(s.Data(), static_cast<size_t>(s.textLength)))) return false;
    // Dropped only after the check has passed, which leaves an odd number of digits.
    if (s.Option(kStripCheckBit)) --s.textLength;
  }
  IntgTemplateReport report;
  report.letter = kLetter;
  report.modifier = Modifier(s.options);
  report.exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersItfBit);
  report.first = {
      .slot = 0, .moduleCount = kModules, .extendBy = -4, .traceSteps = 2 * kModules, .sameValueOnly = true};
  report.last = {.slot = 2,
                 .moduleCount = kModules,
                 .useEnd = true,
                 .extendEnd = true,
                 .extendBy = 5,
                 .traceSteps = 2 * kModules,
                 .sameValueOnly = true};
  // Pairs of 18 modules, a start of 4 and a stop of 5.
  report.symbolModules = kModules * std::abs(s.startColumn - s.stopColumn) + 27;
  IntgTemplateReportText(s, report);
  return true;
}

// At five samples to a module a pair takes 90. A lead of 70 out of 180 favours the start and its
// quiet zone before the pair; a lead of 10 out of 185 leaves 85 for the stop after it.
constexpr IntgTemplateLine Side(int lead, int samples, int rangeCount) {
  return {lead, samples, 0, rangeCount, kModules, kPairEdges, 1.0f / kModules, true};
}

const IntgTemplateMember kItf{
    .columns = kColumns,
    .stepFraction = 1.0f / (5 * kModules),
    .main = {40, 170, 35, 45, kModules, kPairEdges, 1.0f / kModules, true},
    .startSide = Side(70, 180, 85),
    .stopSide = Side(10, 185, 87),
    .firstRoundPerColumn = 5,
    .read = IntgItfReadPair,
    .cell = IntgTemplateDistancePriority,
    .checkStart = CheckStart,
    .checkStop = CheckStop,
    .assemble = Assemble,
};

// ---- The start's grey-level preset ----

// The level halfway between the grey of the start pattern and the range of the first pair, from the image row (or
// column) along the scan segment; nothing when the line is diagonal, the read too long or the contrast too low.
std::optional<float> StartPreset(const IntgDecodeContext& ctx) {
  const IntgLineDirection direction = ctx.line.direction;
  if (direction != IntgLineDirection::Horizontal && direction != IntgLineDirection::Vertical) return std::nullopt;
  const bool horizontal = direction == IntgLineDirection::Horizontal;
  const Point a = ctx.segment.start, b = ctx.segment.end;
  const int32_t from = horizontal ? a.x : a.y, to = horizontal ? b.x : b.y;
  // q is the length of the four start modules, estimated from a segment that is one pair long, and
  // carries the sign of d.
  const int32_t d = to - from, q = 4 * d / kModules;
  constexpr int kMostValues = 200;
  const int32_t count = std::abs(d) + std::abs(q) + 1;
  // The buffer is fixed; with the start included, segments of up to 163 pixels fit.
  if (count > kMostValues) return std::nullopt;
  std::array<int32_t, kMostValues> grey{};
  const auto values = std::span(grey).first(static_cast<size_t>(count));
  // Values are read in ascending coordinates. From 100 to 190, q is 20 and reading begins at 80;
  // from 190 to 100 it begins at 100 and the start pattern lies at the end, 191 to 210.
  const int32_t first = d >= 0 ? from - q : to;
  if (horizontal) {
    IntgReadRow(ctx.image, first, a.y, values);
  } else {
    IntgReadColumn(ctx.image, a.x, first, values);
  }
  // The segment's values, and the start pattern's on the far side of a.
  const auto segment =
      d >= 0 ? values.last(static_cast<size_t>(std::abs(d) + 1)) : values.first(static_cast<size_t>(std::abs(d) + 1));
  const auto start =
      d >= 0 ? values.first(static_cast<size_t>(std::abs(q))) : values.last(static_cast<size_t>(std::abs(q)));
  const auto [lo, hi] = std::minmax_element(segment.begin(), segment.end());
  constexpr int32_t kLeastContrast = 9;
  // Besides rejecting faint segments, this keeps the divisor below from being zero. The start is
  // empty when the segment is under 5 pixels and q rounds to 0.
  if (*hi - *lo <= kLeastContrast || start.empty()) return std::nullopt;
  const auto [qlo, qhi] = std::minmax_element(start.begin(), start.end());
  const int32_t mid = (*qhi + *qlo) / 2;
  // With a pair range of 40 to 200 and a start of 40 to 160, mid is 100 and the level 37 percent.
  // The clamp keeps extreme starts from pushing it near black or white.
  const int32_t level = std::clamp((mid - *lo) * 100 / (*hi - *lo), 35, 65);
  return static_cast<float>(level) * 0.01f;
}

// Pair and side trackers get the same single level, so both ends are judged at the threshold used
// for the characters.
void GiveLevel(IntgTemplateState& s, float level) {
  s.levels[0] = level;
  for (IntgScanTracker* t : {&s.tracker, &s.startSide, &s.stopSide}) {
    t->customLevels = s.levels;
    t->customLevelCount = 1;
  }
}

// ---- The partial read ----

// The digits found next to the initial column, when the whole symbol could not be read.
void PartialRead(IntgTemplateState& s, int minDigits) {
  constexpr std::array<int8_t, 21> kLimits{-1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  constexpr int kLeastCount = 4;
  constexpr int kLeastColumns = 4;
  // Walks from the initial column towards the far end and stops at the first weak column, so the
  // columns read are contiguous.
  const int step = s.fromStart ? 1 : -1;
  int read = 0;
  IntgTrackLattice& lattice = s.Lattice();
  for (int col = s.initialColumn; col >= 1 && col <= s.LastColumn() && read < s.LastColumn(); col += step) {
    // At least five counts are needed for a column to be considered.
    if (s.columnCounts[static_cast<size_t>(col - 1)] <= kLeastCount) break;
    std::array<int32_t, kIntgTemplateRows> values{}, votes{};
    std::array<const IntgTrackCell*, kIntgTemplateRows> firsts{};
    int distinct = 0;
    for (int row = 0; row < kIntgTemplateRows; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (cell.state == kIntgCellUnvisited) continue;
      // Tallies the distinct values of the column. There can be no more of them than rows, so the
      // arrays cannot overflow.
      int k = 0;
      while (k < distinct && values[static_cast<size_t>(k)] != cell.value) ++k;
      if (k == distinct) {
        values[static_cast<size_t>(k)] = cell.value;
        firsts[static_cast<size_t>(k)] = &cell;
        ++distinct;
      }
      ++votes[static_cast<size_t>(k)];
    }
    const int best = IntgBestIndexWithMargin(std::span(votes).first(static_cast<size_t>(distinct)), kLimits);
    // Without a clear winner the run ends here; skipping the column would leave a gap in the
    // digits.
    if (best < 0) break;
    IntgTrackCell& result = lattice.Result(col);
    result.value = values[static_cast<size_t>(best)];
    result.state = kIntgCellColumnResult;
    result.line = firsts[static_cast<size_t>(best)]->line;
    ++read;
  }
  if (read < kLeastColumns) return;
  // Relies on the walk having begun at the end column: column 1 from the start, LastColumn() from
  // the stop. Five columns read from the stop give LastColumn() - 4 to LastColumn().
  s.startColumn = s.fromStart ? 1 : s.LastColumn() + 1 - read;
  s.stopColumn = s.fromStart ? read : s.LastColumn();
  s.farColumn = s.fromStart ? s.stopColumn : s.startColumn;
  // Two digits come from each column, so the four-column minimum already means 8 digits; a larger
  // minDigits asks for more.
  if (!PairText(s) || s.textLength < minDigits) return;
  IntgTemplateReport report;
  report.letter = kLetter;
  report.modifier = Modifier(s.options);
  report.letterFlags = s.fromStart ? kIntgLetterFlagB : kIntgLetterFlagA;
  report.symbolModules = kModules * read;
  // The report is marked as not vouched, and its text has not been through the check digit test
  // that Assemble makes.
  report.vouched = false;
  IntgTemplateReportText(s, report);
}

}  // namespace

void IntgDecodeItf(IntgDecodeContext& ctx, bool fromStart) {
  if (IntgIsRegionDecoded(ctx, 12)) return;
  IntgRefineCorners(ctx, false, 0.0f);
  const IntgSettings& settings = IntgEngineSettings();
  const int32_t options = ctx.params->itfOptions;
  IntgTemplateState& s = IntgTemplateWork();
  const std::optional<float> preset =
      fromStart && settings.On(IntgSetting::ItfStartThresholdPreset) ? StartPreset(ctx) : std::nullopt;
  // A copy, because the short quiet zone option changes a field and kItf is constant.
  IntgTemplateMember member = kItf;
  member.shortConfirmations =
      (static_cast<uint32_t>(options) >> kShortQuietZonesBit & 1) != 0 ? kShortConfirmations : 0;
  IntgTemplateOutcome outcome;
  // The preset level gets the first attempt. If that reports nothing, the state is prepared again
  // and run without it, so a poor preset does not cost the read.
  const int attempts = preset ? 2 : 1;
  for (int attempt = 0; attempt < attempts && !outcome.reported; ++attempt) {
    IntgTemplatePrepare(s, ctx, member, fromStart, options);
    if (attempt == 0 && preset) GiveLevel(s, *preset);
    outcome = IntgTemplateRun(s);
  }
  if (outcome.reported) return;
  // The fallbacks need a tracked lattice and come after the last attempt, whose state they use.
  if (outcome.tracked && !IntgLatticeFewMisses(s.tracker)) IntgTemplateMarkCutSymbol(s);
  if (outcome.tracked && settings.Bit(IntgSetting::UndecodableReports, kUndecodableItfBit)) {
    IntgLatticeToQuad(ctx, s.tracker, fromStart ? 0 : 1);
  }
  const int32_t minDigits = settings[IntgSetting::ItfMinPartialLength];
  if (outcome.tracked && minDigits >= 1) PartialRead(s, minDigits);
}

void IntgInstallItf(IntgLinearScanWrappers& wrappers) {
  // The order must match the fields of wrappers.itf; the four functions share one signature, so
  // the compiler would accept a swap.
  wrappers.itf = {IntgScanItfStartForward, IntgScanItfStopForward, IntgScanItfStartBackward, IntgScanItfStopBackward};
}

}  // namespace kestro
