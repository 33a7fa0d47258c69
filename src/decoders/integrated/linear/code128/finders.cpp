/*
 * Finds Code 128 start and stop patterns in the edges of a scan line and decodes each registered
 * candidate on the spot. The line scans slide a window over the crossings and compare
 * bar-and-space pairs with the pattern's span; the backward scans run the same tests through a
 * mirrored window. The fine scan has only a few peaks and judges by their strength and the order
 * of their distances. All routes meet in Register, and the decoder reads the end character again,
 * so a test here is a filter and not a proof.
 */
#include "decoders/integrated/linear/code128/finders.h"

#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code128/decode.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'C';
constexpr uint8_t kWrapperModifier = 0;
constexpr uint8_t kFineScanModifier = '-';

// A pair (a bar and its space, or a space and its bar) in quarter modules, inclusive.
struct PairBound {
  int32_t lo;
  int32_t hi;
};
// Three quarters of a module either way: Nominal(5) is 17..23, or 4.25 to 5.75 modules.
// Neighbouring sizes overlap (2 modules is 5..11, 3 is 9..15), so a pattern is told by all its
// pairs together.
constexpr PairBound Nominal(int modules) { return {4 * modules - 3, 4 * modules + 3}; }

constexpr int kStopModules = 13;
constexpr int kStartModules = 11;
// Sums of neighbours in the stop 2 3 3 1 1 1 2: 2+3, 3+3, 3+1, 1+1, 1+1, 1+2. A pair runs between
// two edges of the same kind, so bars that are evenly too thick or thin leave it unchanged.
constexpr std::array<PairBound, 6> kStopPairs{Nominal(5), Nominal(6), Nominal(4), Nominal(2), Nominal(2), Nominal(3)};
constexpr std::array<PairBound, 2> kStartCommonPairs{Nominal(3), Nominal(2)};
constexpr std::array<std::array<PairBound, 3>, 3> kStartRows{{
    {Nominal(5), Nominal(5), Nominal(3)},  // A
    {Nominal(3), Nominal(3), Nominal(5)},  // B
    {Nominal(3), Nominal(5), Nominal(5)},  // C
}};

// The short variant's guard pair, any pair of its character, and the five together.
constexpr PairBound kShortGuardPair{6, 10};
constexpr PairBound kShortCharacterPair{6, 30};
// The inner four elements count twice and the outer two once, so the sum is 22 modules less the
// first and last element: 2 1 2 2 2 2 gives 18 modules, or 72 quarters.
constexpr PairBound kShortCharacterPairs{58, 82};

// Both limits are exclusive: 13 modules need at least 13 positions and 11 need 11, one for each
// module.
constexpr int32_t kLeastStopSpan = 12;
constexpr int32_t kLeastStartSpan = 10;
constexpr int32_t kLeastQuiet = 6;           // positions
constexpr int32_t kQuietModules = 6;         // of the pattern's modules
constexpr int32_t kLeastShortQuiet = 5;      // exclusive
constexpr int32_t kShortWindowModules = 13;  // the guard and one character

// The walks' windows, in crossings.
constexpr int kStopWindow = 9;
constexpr int kMirroredStopWindow = 10;
constexpr int kStartWindow = 8;
constexpr int kShortWindow = 10;

// Cross-multiplies instead of dividing, so nothing is rounded, and in 64 bits, so nothing
// overflows. For a stop over 26 positions the scale is 52: a pair of 10 gives 520, between 17 * 26
// = 442 and 23 * 26 = 598, and passes as 5 modules.
bool Within(int32_t pair, int32_t scale, PairBound b, int32_t span) {
  const int64_t v = int64_t{pair} * scale;
  return v >= int64_t{b.lo} * span && v <= int64_t{b.hi} * span;
}

// Asks for light as wide as 6 of the pattern's own modules: a stop of 13 modules over 26 positions
// needs 12, since 12 * 13 = 6 * 26.
bool QuietEnough(int32_t quiet, int32_t span, int32_t modules) {
  return quiet >= kLeastQuiet && int64_t{quiet} * modules >= int64_t{kQuietModules} * span;
}

bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

void Register(IntgDecodeContext& ctx, int32_t start, int32_t end, IntgCode128Mode mode, uint8_t modifier,
              bool fromSubEngine) {
  // The order of the operands matters: RegisterOnly leaves out the decode but must not leave out
  // the registration.
  if (IntgRegisterLinearCandidate(ctx, start, end, kLetter, modifier) && DecodeAllowed()) {
    IntgDecodeCode128Candidate(ctx, mode, fromSubEngine);
  }
}

bool Bit(int32_t word, int bit) { return ((static_cast<uint32_t>(word) >> bit) & 1) != 0; }

// The stop pattern, with the light after it: window At(-9)..At(-2), the quiet zone At(-2)..At(-1).
void TestStop(const IntgEdgeWindow& e, IntgDecodeContext& ctx, int32_t options) {
  const int32_t span = e.Width(-9, -2);
  if (span <= kLeastStopSpan) return;
  if (!Bit(options, code128_option::kNoQuietZonesBit) && !QuietEnough(e.Width(-2, -1), span, kStopModules)) return;
  for (int i = 0; i < static_cast<int>(kStopPairs.size()); ++i) {
    const int end = -7 + i;
    if (!Within(e.Width(end - 2, end), 4 * kStopModules, kStopPairs[static_cast<size_t>(i)], span)) return;
  }
  // The stop's first six elements read like an eleven-module character.
  Register(ctx, e.Position(-9), e.Position(-3), IntgCode128Mode::FromStop, kWrapperModifier, false);
}

// A start pattern, with the light before it: quiet zone At(-8)..At(-7), window At(-7)..At(-1).
void TestStart(const IntgEdgeWindow& e, IntgDecodeContext& ctx, int32_t options) {
  const int32_t span = e.Width(-7, -1);
  if (span <= kLeastStartSpan) return;
  if (!Bit(options, code128_option::kNoQuietZonesBit) && !QuietEnough(e.Width(-8, -7), span, kStartModules)) return;
  constexpr int32_t kScale = 4 * kStartModules;
  if (!Within(e.Width(-7, -5), kScale, kStartCommonPairs[0], span) ||
      !Within(e.Width(-6, -4), kScale, kStartCommonPairs[1], span)) {
    return;
  }
  bool fits = false;
  // One row has to fit as a whole; mixing pairs from two rows would admit patterns that are no
  // start.
  for (const auto& row : kStartRows) {
    if (Within(e.Width(-5, -3), kScale, row[0], span) && Within(e.Width(-4, -2), kScale, row[1], span) &&
        Within(e.Width(-3, -1), kScale, row[2], span)) {
      fits = true;
      break;
    }
  }
  // Which start it is the decoder reads again.
  if (fits) Register(ctx, e.Position(-7), e.Position(-1), IntgCode128Mode::FromStart, kWrapperModifier, false);
}

// The short variant's guard (a one-module bar and space) and first character: quiet zone At(-10)..At(-9).
void TestShort(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const int32_t quiet = e.Width(-10, -9);
  const int32_t window = e.Width(-9, -1);
  // The guard's 2 modules and the character's 11 make up the 13 of this window, so 26 positions
  // ask for 12 of light. No option waives the quiet zone here.
  if (quiet <= kLeastShortQuiet || window <= kLeastStopSpan ||
      int64_t{quiet} * kShortWindowModules < int64_t{kQuietModules} * window) {
    return;
  }
  const int32_t w = e.Width(-7, -1);  // the character
  constexpr int32_t kScale = 4 * kStartModules;
  // The guard is measured in modules of the character after it: 6..10 quarters are 1.5 to 2.5 of
  // them.
  if (!Within(e.Width(-9, -7), kScale, kShortGuardPair, w)) return;
  int32_t sum = 0;
  for (int end = -5; end <= -1; ++end) {
    const int32_t pair = e.Width(end - 2, end);
    if (!Within(pair, kScale, kShortCharacterPair, w)) return;
    sum += pair;
  }
  if (Within(sum, kScale, kShortCharacterPairs, w)) {
    Register(ctx, e.Position(-7), e.Position(-1), IntgCode128Mode::ShortVariant, kWrapperModifier, false);
  }
}

int32_t Options(const IntgDecodeContext& ctx) { return ctx.params->code128Options; }

}  // namespace

void IntgScanCode128Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  const int32_t options = Options(ctx);
  // Turning plain symbols off ends only the search for stops: a stack is entered from its start A,
  // so starts are still sought.
  if (!Bit(options, code128_option::kPlainOffBit)) {
    IntgWalkEdges(edgesEnd, pairs, kStopWindow,
                  [&](const int16_t* p) { TestStop(IntgEdgeWindow::Forward(p), ctx, options); });
  }
  IntgWalkEdges(edgesEnd, pairs, kStartWindow,
                [&](const int16_t* p) { TestStart(IntgEdgeWindow::Forward(p), ctx, options); });
}

void IntgScanCode128Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  const int32_t options = Options(ctx);
  if (!Bit(options, code128_option::kPlainOffBit)) {
    IntgWalkEdges(edgesEnd, pairs, kMirroredStopWindow,
                  [&](const int16_t* p) { TestStop(IntgEdgeWindow::Mirrored(p, kMirroredStopWindow), ctx, options); });
  }
  // The size given to the mirrored window has to be the one given to the walk.
  IntgWalkEdges(edgesEnd, pairs, kStartWindow,
                [&](const int16_t* p) { TestStart(IntgEdgeWindow::Mirrored(p, kStartWindow), ctx, options); });
}

void IntgScanCode128ShortForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kShortWindow, [&](const int16_t* p) { TestShort(IntgEdgeWindow::Forward(p), ctx); });
}

void IntgScanCode128ShortBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kShortWindow,
                [&](const int16_t* p) { TestShort(IntgEdgeWindow::Mirrored(p, kShortWindow), ctx); });
}

namespace {

// The fine scan's test: which edges must be strong, which widths must order, and where the pattern ends.
enum class WidthTest { A, B, C, D, E };

struct FineRow {
  int endEdge;
  IntgCode128Mode mode;  // the near end is the start of a start pattern, or the end of a stop
  uint8_t allStrong;     // edge 0 in bit 6 down to edge 6 in bit 0
  uint8_t oneStrong;
  WidthTest test;
};

// In the first row 67 is binary 1000011, so edges 0, 5 and 6 must all be strong, and 36 is
// 0100100, so edge 1 or 4 must be too. Rows do not exclude each other: one set of peaks can
// register under several.
constexpr std::array<FineRow, 6> kFineRows{{
    {7, IntgCode128Mode::FromStop, 67, 36, WidthTest::A},
    {6, IntgCode128Mode::FromStart, 70, 40, WidthTest::B},
    {6, IntgCode128Mode::FromStart, 64, 46, WidthTest::B},
    {5, IntgCode128Mode::FromStop, 76, 48, WidthTest::C},
    {4, IntgCode128Mode::FromStart, 64, 56, WidthTest::D},
    {4, IntgCode128Mode::FromStart, 88, 32, WidthTest::E},
}};

constexpr int kFineEdges = 7;
constexpr int32_t kLeastFineSpan = 5;  // line positions between the two ends

// w[i] is the distance from edge i to edge i + 1. Only order counts, and equal widths pass: start
// A, 2 1 1 4 1 2, meets test B by 1 <= 2, 1 <= 4 and 1 <= 2.
bool Passes(WidthTest test, const std::array<int32_t, 6>& w) {
  switch (test) {
    case WidthTest::A:
      return w[2] <= w[0] && w[2] <= w[4] && w[1] <= w[5] && w[3] <= w[5];
    case WidthTest::B:
      return w[2] <= w[0] && w[1] <= w[3] && w[1] <= w[5];
    case WidthTest::C:
      return w[0] <= w[2] && w[0] <= w[1] && w[0] <= w[3];
    case WidthTest::D:
      return w[2] <= w[0] && w[3] <= w[1] && w[2] <= w[1];
    case WidthTest::E:
      return w[3] <= w[2] && (w[0] == w[2] || w[1] <= std::min(w[0], w[2]));
  }
  return false;
}

// The line position at which the fine scan's window begins.
int32_t SegmentBase(const IntgDecodeContext& ctx) {
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      return ctx.segment.start.x;
    case IntgLineDirection::Vertical:
      return ctx.segment.start.y;
    default:
      return ctx.segment.start.y - ctx.line.origin.y;  // steps from the diagonal's origin
  }
}

}  // namespace

void IntgCode128PatternTest(std::span<const IntgFinePeak> peaks, int32_t strengthThreshold, int direction,
                            IntgDecodeContext& ctx) {
  const int count = static_cast<int>(peaks.size());
  if (count < kFineEdges) return;
  const int32_t strong = (strengthThreshold * 3) >> 2;
  uint8_t mask = 0;
  for (int i = 0; i < kFineEdges; ++i) {
    if (std::abs(peaks[static_cast<size_t>(i)].value) > strong) mask |= static_cast<uint8_t>(1U << (6 - i));
  }
  const auto at = [&](int i) { return std::abs(peaks[static_cast<size_t>(i)].index); };
  std::array<int32_t, 6> w{};
  for (int i = 0; i < 6; ++i) w[static_cast<size_t>(i)] = at(i + 1) - at(i);
  const int32_t base = SegmentBase(ctx);
  for (const FineRow& row : kFineRows) {
    // Only count peaks were given: a row that needs one more is passed over.
    if (row.endEdge >= count) continue;
    if ((mask & row.allStrong) != row.allStrong || (mask & row.oneStrong) == 0 || !Passes(row.test, w)) continue;
    const bool start = row.mode == IntgCode128Mode::FromStart;
    // Seen from its end, a stop opens with its closing two-module bar, between edges 0 and 1.
    // Leaving that out keeps the eleven-module character, as in TestStop.
    const int32_t v = start ? at(0) : at(1);
    // Peak indices are in quarter positions. With base 100, direction -1 and edges at 18 and 62,
    // the near end is 100 - (4 + 3) = 93 and the far end 93 - 11 = 82.
    const int32_t nearEnd = base + direction * (v / 4 + 3);
    const int32_t farEnd = nearEnd + direction * ((at(row.endEdge) - v) / 4);
    if (std::abs(nearEnd - farEnd) <= kLeastFineSpan) continue;
    // Register takes the ends in reading order: a start begins at the near end, a stop finishes
    // there.
    if (start) {
      Register(ctx, nearEnd, farEnd, row.mode, kFineScanModifier, true);
    } else {
      Register(ctx, farEnd, nearEnd, row.mode, kFineScanModifier, true);
    }
  }
}

void IntgDecodeCode128Candidate(IntgDecodeContext& ctx, IntgCode128Mode mode, bool fromSubEngine) {
  // Cleared before each decode, so that a link noted for an earlier candidate does not reach the
  // composite reader.
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeCode128(ctx, mode, fromSubEngine);
  // Called whether or not the decode gave a result, so the reader has to judge from ctx; with none
  // installed the step is skipped.
  if (const auto composite = IntgEntries().decodeLinkedComposite; composite != nullptr) composite(ctx);
}

void IntgInstallCode128(IntgLinearScanWrappers& wrappers) {
  wrappers.code128 = {IntgScanCode128Forward, IntgScanCode128Backward};
  wrappers.code128Short = {IntgScanCode128ShortForward, IntgScanCode128ShortBackward};
  IntgEntries().code128FinePeaks = IntgCode128PatternTest;
}

}  // namespace kestro
