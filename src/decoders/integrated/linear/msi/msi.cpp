#include "decoders/integrated/linear/msi/msi.h"

#include <algorithm>
#include <array>
#include <span>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/lattice/span_split.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'M';
constexpr int kModules = 14;  // four bits of three modules, and the two of the start or stop beside them
constexpr int kDigitEdges = 9;
constexpr int kColumns = 68;
constexpr int kLatticeCornersMsiBit = 23;

// Option word.
constexpr uint32_t kCheckBits = 7;
constexpr int kSecondCheckBit = 1;  // a second check digit: modulo 10 again with bit 0, else modulo 11
constexpr int kLuhnTwiceBit = 0;
constexpr int kStripChecksBit = 2;

// ---- Scan wrappers ----

constexpr int kStartWindow = 12;
constexpr int kStopWindow = 13;
constexpr int kMirroredStopWindow = 14;
constexpr int32_t kLeastQuiet = 7;  // exclusive

// Pairs of one digit: each near a quarter of the reference r, and all within a third of each other.
bool PairsFit(const IntgEdgeWindow& e, std::span<const int> ends, int32_t r) {
  int32_t least = INT32_MAX, most = 0;
  for (const int end : ends) {
    const int32_t pair = e.Width(end - 2, end);
    constexpr int32_t kLeastPair = 4;
    if (pair < kLeastPair || 16 * pair < 3 * r || 16 * pair > 5 * r) return false;
    least = std::min(least, pair);
    most = std::max(most, pair);
  }
  return 3 * least >= 2 * most && 3 * most <= 4 * least;
}

bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

void Register(IntgDecodeContext& ctx, int32_t start, int32_t end, bool fromStart) {
  if (IntgRegisterLinearCandidate(ctx, start, end, kLetter, 0) && DecodeAllowed()) IntgDecodeMsi(ctx, fromStart);
}

// Quiet zone At(-12)..At(-11), the start's wide bar and narrow space, then a digit At(-9)..At(-1).
bool StartFits(const IntgEdgeWindow& e) {
  const int32_t q = e.Width(-12, -11);
  if (q <= kLeastQuiet || e.Width(-11, -1) <= 21) return false;
  const int32_t r = e.Width(-11, -3);  // the start and three bits
  if (r > 2 * q) return false;
  constexpr std::array<int, 5> kEnds{-9, -7, -5, -3, -1};
  return PairsFit(e, kEnds, r);
}

// A digit At(-13)..At(-5), the stop's narrow bar, wide space and narrow bar, then the quiet zone At(-2)..At(-1).
bool StopFits(const IntgEdgeWindow& e) {
  const int32_t q = e.Width(-2, -1);
  if (q <= kLeastQuiet || e.Width(-13, -2) <= 22) return false;
  const int32_t r = e.Width(-13, -5);
  if (r > 2 * q) return false;
  // The last pair is the stop's wide space and its closing bar.
  constexpr std::array<int, 6> kEnds{-11, -9, -7, -5, -3, -2};
  return PairsFit(e, kEnds, r);
}

// ---- Reading a digit ----

// The digit's bits, most significant first: 1 is a wide bar and a narrow space, 0 a narrow bar and a wide space.
constexpr bool Bit(int digit, int k) { return ((digit >> (3 - k)) & 1) != 0; }

// A pair of a bit's space and the next bit's bar: small for 1 then 0, middle for equal bits, large for 0 then 1.
constexpr int JoinClass(bool first, bool second) {
  if (first == second) return 1;
  return first ? 0 : 2;
}
constexpr int kNoDigit = 17;
constexpr auto kDigitByClasses = [] {
  std::array<uint8_t, 64> table{};
  table.fill(kNoDigit);
  for (int d = 0; d <= 9; ++d) {
    const int index =
        16 * JoinClass(Bit(d, 0), Bit(d, 1)) + 4 * JoinClass(Bit(d, 1), Bit(d, 2)) + JoinClass(Bit(d, 2), Bit(d, 3));
    table[static_cast<size_t>(index)] = static_cast<uint8_t>(d);
  }
  return table;
}();
static_assert(kDigitByClasses[16 + 4 + 1] == 0 && kDigitByClasses[16 + 4 + 2] == 1 && kDigitByClasses[4 + 2] == 9,
              "the published digits 0, 1 and 9");

constexpr int kPairs = 7;

// The cuts of the sorted pairs into small, middle and large; offset is the class of the cut's first group.
struct Partition {
  IntgSpanSplit split;
  int offset;
};
constexpr std::array<Partition, 5> kPartitions{{
    {{6, -1, -1}, 1},  // all middle: the digit 0
    {{5, 6, -1}, 1},
    {{0, 5, 6}, 0},
    {{0, 4, 6}, 0},
    {{0, 6, -1}, 0},
}};
constexpr int32_t kLoneGroupGap = 5;  // samples, for the cut with one group

}  // namespace

int IntgMsiReadDigit(IntgScanTracker& t) {
  const int f = t.firstEdge;
  if (f < 0 || f + kDigitEdges > t.edgeCount) return -1;
  constexpr int kWholeSamples = 6;
  const auto sorted = IntgSortSpans<kPairs>(t.edges, f, kWholeSamples);
  int32_t best = INT32_MIN, runnerUp = INT32_MIN;
  const Partition* winner = nullptr;
  for (const Partition& p : kPartitions) {
    IntgSplitScore score = IntgScoreSplit(sorted, p.split);
    if (p.split[1] < 0) score.gap = kLoneGroupGap;
    const int32_t margin = score.Margin();
    if (margin > best) {
      runnerUp = best;
      best = margin;
      winner = &p;
    } else if (margin > runnerUp) {
      runnerUp = margin;
    }
  }
  if (winner == nullptr || best == runnerUp || best < 1) return -1;
  const auto classes = IntgSpanClasses<kPairs>(winner->split);
  std::array<int, kPairs> byPosition{};
  for (size_t i = 0; i < sorted.size(); ++i) {
    byPosition[static_cast<size_t>(sorted[i].position)] = classes[i] + winner->offset;
  }
  // Each bit's own bar and space make four modules, whatever the bit.
  for (const int pair : {0, 2, 4, 6}) {
    if (byPosition[static_cast<size_t>(pair)] != 1) return -1;
  }
  t.decodeMargin = best;
  const int digit = kDigitByClasses[static_cast<size_t>(16 * byPosition[1] + 4 * byPosition[3] + byPosition[5])];
  return digit == kNoDigit ? -1 : digit;
}

namespace {

// ---- Side tests ----

struct DigitPairs {
  int32_t sum = 0;
  int32_t least = INT32_MAX;
  int32_t most = 0;

  bool Comparable(int32_t x) const {
    return 3 * least <= 4 * x && 3 * x <= 4 * least && 3 * most <= 4 * x && 3 * x <= 4 * most;
  }
};

// The side tracker read again on its line; the digit there must be the one the column (or the pass) holds.
template <typename Test>
IntgSideCheck OnDigit(IntgScanTracker& side, Test&& test) {
  const int expected = side.lastValue;
  if (!IntgTrackerStep(side, true) || !IntgTrackerStep(side, false)) return IntgSideCheck::NotFound;
  if (IntgMsiReadDigit(side) != expected) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(i)]; };
  DigitPairs d;
  for (int j = 0; j < 4; ++j) {
    const int32_t pair = e(k + 2 * j + 2) - e(k + 2 * j);
    d.sum += pair;
    d.least = std::min(d.least, pair);
    d.most = std::max(d.most, pair);
  }
  // The narrow bars of the digit's 0 bits.
  int32_t widestNarrow = 0, narrowestNarrow = INT32_MAX;
  for (int j = 0; j < 4; ++j) {
    if (Bit(expected, j)) continue;
    const int32_t bar = e(k + 2 * j + 1) - e(k + 2 * j);
    widestNarrow = std::max(widestNarrow, bar);
    narrowestNarrow = std::min(narrowestNarrow, bar);
  }
  return test(k, e, d, widestNarrow, narrowestNarrow);
}

IntgSideCheck JudgeQuiet(int32_t z, const DigitPairs& d) {
  return 2 * d.sum > 4 * z ? IntgSideCheck::ShortQuietZone : IntgSideCheck::Confirmed;
}

IntgSideCheck CheckStart(IntgTemplateState&, IntgScanTracker& side) {
  return OnDigit(side, [&](int k, auto e, const DigitPairs& d, int32_t widestNarrow, int32_t) {
    if (k < 3) return IntgSideCheck::NotFound;
    if (!d.Comparable(e(k) - e(k - 2))) return IntgSideCheck::NotFound;
    // The start's bar is a wide one.
    if (3 * widestNarrow > 2 * (e(k - 1) - e(k - 2))) return IntgSideCheck::NotFound;
    return JudgeQuiet(e(k - 2) - e(k - 3), d);
  });
}

IntgSideCheck CheckStop(IntgTemplateState&, IntgScanTracker& side) {
  return OnDigit(side, [&](int k, auto e, const DigitPairs& d, int32_t, int32_t narrowestNarrow) {
    if (k + kDigitEdges - 1 + 4 >= side.edgeCount) return IntgSideCheck::NotFound;
    if (!d.Comparable(e(k + 10) - e(k + 8)) || !d.Comparable(e(k + 11) - e(k + 9))) return IntgSideCheck::NotFound;
    // Both of the stop's bars are narrow.
    if (2 * (e(k + 9) - e(k + 8)) > 3 * narrowestNarrow || 2 * (e(k + 11) - e(k + 10)) > 3 * narrowestNarrow) {
      return IntgSideCheck::NotFound;
    }
    return JudgeQuiet(e(k + 12) - e(k + 11), d);
  });
}

// ---- Checks and text ----

// Modulo 11 with weights 2 to 7 from the digit before the check digit leftwards; 10 matches no digit.
bool EndsWithMod11Check(ByteView digits) {
  if (digits.empty()) return false;
  int sum = 0;
  const size_t n = digits.size() - 1;
  for (size_t i = 0; i < n; ++i) sum += (digits[n - 1 - i] - '0') * static_cast<int>(2 + i % 6);
  const int check = (11 - sum % 11) % 11;
  return check == digits[n] - '0';
}

bool ChecksPass(IntgTemplateState& s) {
  const uint32_t checks = static_cast<uint32_t>(s.options) & kCheckBits;
  if (checks == 0) return true;
  const int count = s.Option(kSecondCheckBit) ? 2 : 1;
  // A symbol of check digits alone has nothing to check them against.
  if (s.textLength <= count) return false;
  const ByteView digits(s.Data(), static_cast<size_t>(s.textLength));
  if (!EndsWithLuhnCheck(digits)) return false;
  if (count == 2) {
    const ByteView first = digits.first(digits.size() - 1);
    if (!(s.Option(kLuhnTwiceBit) ? EndsWithLuhnCheck(first) : EndsWithMod11Check(first))) return false;
  }
  if (s.Option(kStripChecksBit)) s.textLength -= count;
  return true;
}

bool Assemble(IntgTemplateState& s) {
  if (!IntgTemplateVoteColumns(s)) return false;
  s.textLength = 0;
  for (int col = s.startColumn; col <= s.stopColumn; ++col) {
    const int v = s.Lattice().Result(col).value;
    if (v < 0 || v > 9 || !s.Put(static_cast<uint8_t>('0' + v))) return false;
  }
  if (!ChecksPass(s)) return false;
  IntgTemplateReport report;
  report.letter = kLetter;
  report.modifier = static_cast<uint8_t>("0123456789ABCDEF"[static_cast<uint32_t>(s.options) & 15]);
  report.exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCorners, kLatticeCornersMsiBit);
  report.first = {
      .slot = 0, .moduleCount = kModules, .extendBy = -3, .traceSteps = 2 * kModules, .sameValueOnly = true};
  report.last = {.slot = 2,
                 .moduleCount = kModules,
                 .useEnd = true,
                 .extendEnd = true,
                 .extendBy = 4,
                 .traceSteps = 2 * kModules,
                 .sameValueOnly = true};
  IntgTemplateReportText(s, report);
  return true;
}

constexpr IntgTemplateLine Side(int lead, int samples, int rangeCount) {
  return {lead, samples, 0, rangeCount, kModules, kDigitEdges, 1.0f / kModules, true};
}

const IntgTemplateMember kMsi{
    .columns = kColumns,
    .stepFraction = 1.0f / (5 * kModules),
    .main = {40, 200, 35, 35, kModules, kDigitEdges, 1.0f / kModules, false},
    .startSide = Side(75, 165, 77),
    .stopSide = Side(10, 200, 95),
    .firstRoundPerColumn = 5,
    .read = IntgMsiReadDigit,
    .cell = IntgTemplateMarginPriority,
    .checkStart = CheckStart,
    .checkStop = CheckStop,
    .assemble = Assemble,
};

}  // namespace

void IntgScanMsiStartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kStartWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Forward(p);
    if (StartFits(e)) Register(ctx, e.Position(-9), e.Position(-1), true);
  });
}

void IntgScanMsiStopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kStopWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Forward(p);
    if (StopFits(e)) Register(ctx, e.Position(-13), e.Position(-5), false);
  });
}

void IntgScanMsiStartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kStartWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Mirrored(p, kStartWindow);
    if (StartFits(e)) Register(ctx, e.Position(-9), e.Position(-1), true);
  });
}

void IntgScanMsiStopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kMirroredStopWindow, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Mirrored(p, kMirroredStopWindow);
    if (StopFits(e)) Register(ctx, e.Position(-13), e.Position(-5), false);
  });
}

void IntgDecodeMsi(IntgDecodeContext& ctx, bool fromStart) {
  IntgTemplateDecode(ctx, kMsi, fromStart, ctx.params->msiOptions);
}

void IntgInstallMsi(IntgLinearScanWrappers& wrappers) {
  wrappers.msi = {IntgScanMsiStartForward, IntgScanMsiStopForward, IntgScanMsiStartBackward, IntgScanMsiStopBackward};
}

}  // namespace kestro
