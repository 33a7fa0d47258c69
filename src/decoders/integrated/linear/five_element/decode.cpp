// The digits, the patterns beside them and the text of the two codes, on the template pass.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/linear/five_element/five_element.h"
#include "decoders/integrated/linear/lattice/two_wide.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr int kModules = 8;  // a digit and the narrow space after it
constexpr int kDigitEdges = 6;
constexpr int kColumns = 70;

// What tells the two codes apart.
struct Code {
  std::array<uint8_t, 81> digitByCode;
  int undecodableBit;    // of IntgSetting::UndecodableReportsOther
  int latticeCornerBit;  // of IntgSetting::LatticeCornersOther
  int startModules;      // of the start pattern and the space after it, for the exact corners
  int stopModules;
};

constexpr uint8_t kNoDigit = 255;

constexpr std::array<uint8_t, 81> DigitsByCode(const std::array<uint8_t, 10>& patterns) {
  std::array<uint8_t, 81> table{};
  table.fill(kNoDigit);
  for (size_t d = 0; d < patterns.size(); ++d) {
    table[static_cast<size_t>(IntgTwoWideCode(patterns[d]))] = static_cast<uint8_t>(d);
  }
  return table;
}

constexpr Code kCoop{DigitsByCode(two_of_five::kCoopPatterns), 2, 2, 6, 6};
constexpr Code kChinaPost{DigitsByCode(two_of_five::kPatterns), 6, 6, 4, 5};
static_assert(kCoop.digitByCode[5] == 0 && kCoop.digitByCode[63] == 1 && kCoop.digitByCode[13] == 9);
static_assert(kChinaPost.digitByCode[48] == 0 && kChinaPost.digitByCode[28] == 1 && kChinaPost.digitByCode[40] == 9);

// The cuts of the sorted spans that the readers try, in order. Three narrow spans and one with a wide element is no
// digit: China Post tries it first so that such a character reads as none.
constexpr std::array<IntgTwoWideCut, 5> kCoopCuts{{{2, 2}, {2, 1}, {1, 3}, {1, 2}, {0, 4}}};
constexpr std::array<IntgTwoWideCut, 6> kChinaPostCuts{{{3, 1}, {2, 2}, {2, 1}, {1, 3}, {1, 2}, {0, 4}}};

// In edge units, 1/64 sample: a COOP digit stands between spaces narrower than two modules.
constexpr int32_t kMostNeighbourSpace = 640;

int ReadDigit(IntgScanTracker& t, const Code& code, std::span<const IntgTwoWideCut> cuts) {
  const auto read = IntgReadTwoWide(std::span(t.edges).first(static_cast<size_t>(t.edgeCount)), t.firstEdge, cuts);
  if (!read) return -1;
  t.decodeMargin = read->margin;
  const uint8_t digit = code.digitByCode[static_cast<size_t>(read->code)];
  return digit == kNoDigit ? -1 : digit;
}

// ---- Side tests ----

// The side tracker's character edges at the level the code tests on; false when there are none.
bool ReadSide(IntgScanTracker& side, bool secondLevelOnly) {
  if (!IntgTrackerStep(side, true)) return false;
  if (secondLevelOnly) {
    side.levelIndex = 1;
    side.levelCount = 2;
  }
  return IntgTrackerStep(side, false);
}

// Widths in thousandths of the digit's span d, bounds included.
bool Within(int32_t width, int32_t d, int32_t low, int32_t high) {
  const int64_t w = 1000 * static_cast<int64_t>(width);
  return w >= static_cast<int64_t>(low) * d && w <= static_cast<int64_t>(high) * d;
}

struct Permille {
  int32_t low;
  int32_t high;
};
constexpr Permille kThreeModules{340, 450};
constexpr Permille kTwoModules{140, 290};
constexpr Permille kFourModules{420, 670};

// The start's three spans before the digit, ending at its first edge, and the quiet zone before them.
IntgSideCheck CheckStartPattern(IntgScanTracker& side, bool secondLevelOnly, Permille spans, int32_t quietScale) {
  if (!ReadSide(side, secondLevelOnly)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  if (k < 5 || k + 5 >= side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const int32_t d = e(5) - e(-1);
  for (const int end : {-2, -1, 0}) {
    if (!Within(e(end) - e(end - 2), d, spans.low, spans.high)) return IntgSideCheck::NotFound;
  }
  const int32_t z = e(-4) - e(-5);
  return quietScale * z >= 6 * (e(5) - e(-4)) ? IntgSideCheck::Confirmed : IntgSideCheck::NotFound;
}

// The stop's three spans after the digit, a, b and c from its last edge, and the quiet zone after them.
struct StopSpans {
  int32_t d, a, b, c;
};
template <typename Fits>
IntgSideCheck CheckStopPattern(IntgScanTracker& side, bool secondLevelOnly, Fits&& fits) {
  if (!ReadSide(side, secondLevelOnly)) return IntgSideCheck::NotFound;
  const int k = side.firstEdge;
  // The quiet zone's far edge included.
  if (k < 0 || k + 10 >= side.edgeCount) return IntgSideCheck::NotFound;
  const auto e = [&](int i) { return side.edges[static_cast<size_t>(k + i)]; };
  const StopSpans s{e(6) - e(0), e(7) - e(5), e(8) - e(6), e(9) - e(7)};
  if (!fits(s)) return IntgSideCheck::NotFound;
  const int32_t z = e(10) - e(9);
  return 15 * z >= 6 * (e(9) - e(0)) ? IntgSideCheck::Confirmed : IntgSideCheck::NotFound;
}

// ---- Text ----

bool LengthAllowed(const IntgTemplateState& s, int digits) {
  if (digits == 1) return s.Option(five_element_option::kOneDigitBit);
  if (digits == 2) return s.Option(five_element_option::kTwoDigitsBit);
  return true;
}

bool WriteDigits(IntgTemplateState& s) {
  if (!IntgTemplateVoteColumns(s)) return false;
  if (!LengthAllowed(s, s.stopColumn - s.startColumn + 1)) return false;
  s.textLength = 0;
  for (int col = s.startColumn; col <= s.stopColumn; ++col) {
    const int v = s.Lattice().Result(col).value;
    if (v < 0 || v > 9 || !s.Put(static_cast<uint8_t>('0' + v))) return false;
  }
  return true;
}

void Report(IntgTemplateState& s, const Code& code, uint8_t modifier) {
  IntgTemplateReport report;
  report.letter = kLetter;
  report.modifier = modifier;
  report.exactCorners = IntgEngineSettings().Bit(IntgSetting::LatticeCornersOther, code.latticeCornerBit);
  report.first = {.slot = 0,
                  .moduleCount = kModules,
                  .extendBy = -code.startModules,
                  .traceSteps = 2 * kModules,
                  .sameValueOnly = true};
  report.last = {.slot = 2,
                 .moduleCount = kModules,
                 .useEnd = true,
                 .extendEnd = true,
                 .extendBy = code.stopModules,
                 .traceSteps = 2 * kModules,
                 .sameValueOnly = true};
  IntgTemplateReportText(s, report);
}

bool AssembleCoop(IntgTemplateState& s) {
  if (!WriteDigits(s)) return false;
  const uint32_t check = static_cast<uint32_t>(s.options) & five_element_option::kCheckBits;
  if (check != 0) {
    // The check digit must stand after at least one data digit.
    if (s.textLength < 2 || !EndsWithMod10Check(ByteView(s.Data(), static_cast<size_t>(s.textLength)))) return false;
    if (s.Option(five_element_option::kStripCheckBit)) --s.textLength;
  }
  constexpr std::array<uint8_t, 4> kModifierByCheck{'5', '6', '7', '7'};
  Report(s, kCoop, kModifierByCheck[check]);
  return true;
}

bool AssembleChinaPost(IntgTemplateState& s) {
  if (!WriteDigits(s)) return false;
  Report(s, kChinaPost, '9');
  return true;
}

// ---- Members ----

constexpr IntgTemplateLine Line(int lead, int samples, int rangeStart, int rangeCount, float moduleFraction) {
  return {lead, samples, rangeStart, rangeCount, kModules, kDigitEdges, moduleFraction, true};
}
constexpr float kModuleFraction = 1.0f / kModules;

constexpr IntgTemplateMember Member(float sideModuleFraction) {
  return {
      .columns = kColumns,
      .stepFraction = 1.0f / (5 * kModules),
      .main = Line(25, 100, 20, 20, kModuleFraction),
      .startSide = Line(90, 150, 0, 70, sideModuleFraction),
      .stopSide = Line(10, 145, 0, 67, sideModuleFraction),
      .firstRoundPerColumn = 5,
      .keepEdgePoints = true,
      .cell = IntgTemplateDistancePriority,
  };
}

constexpr IntgTemplateMember CoopMember() {
  IntgTemplateMember m = Member(0.0f);  // the COOP side trackers leave the module size unmeasured
  m.read = IntgX5ReadDigit;
  m.checkStart = IntgX5CheckStart;
  m.checkStop = IntgX5CheckStop;
  m.assemble = AssembleCoop;
  return m;
}

constexpr IntgTemplateMember ChinaPostMember() {
  IntgTemplateMember m = Member(kModuleFraction);
  m.read = IntgX9ReadDigit;
  m.checkStart = IntgX9CheckStart;
  m.checkStop = IntgX9CheckStop;
  m.assemble = AssembleChinaPost;
  return m;
}

const IntgTemplateMember kCoopMember = CoopMember();
const IntgTemplateMember kChinaPostMember = ChinaPostMember();

void Decode(IntgDecodeContext& ctx, const IntgTemplateMember& member, const Code& code, bool fromStart,
            int32_t options) {
  const IntgTemplateOutcome outcome = IntgTemplateDecode(ctx, member, fromStart, options);
  if (!outcome.reported && outcome.tracked &&
      IntgEngineSettings().Bit(IntgSetting::UndecodableReportsOther, code.undecodableBit)) {
    IntgLatticeToQuad(ctx, IntgTemplateWork().tracker, fromStart ? 0 : 1);
  }
}

}  // namespace

int IntgX5ReadDigit(IntgScanTracker& t) {
  const int digit = ReadDigit(t, kCoop, kCoopCuts);
  if (digit < 0) return -1;
  const int k = t.firstEdge;
  if (k < 1 || k + kDigitEdges >= t.edgeCount) return -1;  // a neighbour that cannot be measured
  const auto e = [&](int i) { return t.edges[static_cast<size_t>(i)]; };
  if (e(k) - e(k - 1) >= kMostNeighbourSpace || e(k + 6) - e(k + 5) >= kMostNeighbourSpace) return -1;
  return digit;
}

int IntgX9ReadDigit(IntgScanTracker& t) { return ReadDigit(t, kChinaPost, kChinaPostCuts); }

IntgSideCheck IntgX5CheckStart(IntgTemplateState&, IntgScanTracker& side) {
  constexpr int32_t kQuietScale = 15;
  return CheckStartPattern(side, true, kThreeModules, kQuietScale);
}

IntgSideCheck IntgX9CheckStart(IntgTemplateState&, IntgScanTracker& side) {
  constexpr int32_t kQuietScale = 12;
  return CheckStartPattern(side, false, kTwoModules, kQuietScale);
}

IntgSideCheck IntgX5CheckStop(IntgTemplateState&, IntgScanTracker& side) {
  // Space and narrow bar, narrow bar and wide space, wide space and wide bar.
  return CheckStopPattern(side, true, [](const StopSpans& s) {
    const int32_t half = s.a >> 1;
    return Within(s.a, s.d, kTwoModules.low, kTwoModules.high) &&
           Within(s.b, s.d, kThreeModules.low, kThreeModules.high) && s.b > s.a && 10 * s.b >= 24 * half &&
           Within(s.c, s.d, kFourModules.low, kFourModules.high) && s.c > s.b && 10 * s.c >= 28 * half;
  });
}

IntgSideCheck IntgX9CheckStop(IntgTemplateState&, IntgScanTracker& side) {
  // Space and wide bar, wide bar and space, space and narrow bar.
  return CheckStopPattern(side, false, [](const StopSpans& s) {
    const int32_t half = s.c >> 1;
    return Within(s.a, s.d, kThreeModules.low, kThreeModules.high) &&
           Within(s.b, s.d, kThreeModules.low, kThreeModules.high) &&
           Within(s.c, s.d, kTwoModules.low, kTwoModules.high) && s.a > s.c && s.b > s.c && 10 * s.a >= 24 * half &&
           10 * s.b >= 24 * half;
  });
}

void IntgDecodeX5(IntgDecodeContext& ctx, bool fromStart) {
  Decode(ctx, kCoopMember, kCoop, fromStart, ctx.params->x5Options);
}

void IntgDecodeX9(IntgDecodeContext& ctx, bool fromStart) {
  Decode(ctx, kChinaPostMember, kChinaPost, fromStart, ctx.params->x9Options);
}

}  // namespace kestro
