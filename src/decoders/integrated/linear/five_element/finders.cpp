// The scan wrappers: a start or stop pattern beside its quiet zone and the digit next to it. Each test is written for
// reading forwards; the backward wrappers run it on the mirrored window.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/five_element/five_element.h"
#include "decoders/integrated/linear/lattice/two_wide.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kCoopModifier = '5';
constexpr uint8_t kChinaPostModifier = '9';
constexpr int kWindow = 12;
constexpr int32_t kLeastQuiet = 12;      // exclusive
constexpr int32_t kLeastDigitSpan = 19;  // exclusive, from the digit's last edge back over ten elements

// The character and the pattern beside it: registered as the character's span in reading order.
struct Find {
  int first;  // window entries
  int last;
  bool fromStart;
};

bool Framed(const IntgEdgeWindow& e, int quietFrom) {
  return e.Width(quietFrom, quietFrom + 1) > kLeastQuiet && e.Width(-11, -2) > kLeastDigitSpan;
}

// ---- COOP 2 of 5 ----

// The code of four span classes with the first span most significant, as the wrappers class them.
constexpr int ReadingCode(unsigned pattern) {
  const auto wide = [pattern](int element) { return static_cast<int>((pattern >> (4 - element)) & 1); };
  int code = 0;
  for (int j = 0; j < 4; ++j) code = 3 * code + wide(j) + wide(j + 1);
  return code;
}
constexpr auto kCoopReadingCodes = [] {
  std::array<int, two_of_five::kCoopPatterns.size()> codes{};
  for (size_t d = 0; d < codes.size(); ++d) codes[d] = ReadingCode(two_of_five::kCoopPatterns[d]);
  return codes;
}();
static_assert(kCoopReadingCodes[0] == 63 && kCoopReadingCodes[1] == 5 && kCoopReadingCodes[9] == 39);

// Each span of the digit against the reference r: two wide elements above high / 8 of r, one above low / 8.
struct SpanClassing {
  int32_t high;
  int32_t low;
};
constexpr SpanClassing kAgainstStart{5, 3};  // r: the start's two spans, 6 modules
constexpr SpanClassing kAgainstStop{10, 6};  // r: the stop's bar and wide space, 3 modules

// The four spans whose last edges are given, in reading order.
bool CoopDigitFits(const IntgEdgeWindow& e, const std::array<int, 4>& spanEnds, int32_t r, SpanClassing classing) {
  int code = 0;
  for (const int end : spanEnds) {
    const int32_t eight = 8 * e.Width(end - 2, end);
    code = 3 * code + (eight > classing.high * r ? 2 : (eight > classing.low * r ? 1 : 0));
  }
  return std::find(kCoopReadingCodes.begin(), kCoopReadingCodes.end(), code) != kCoopReadingCodes.end();
}

// Quiet zone -12..-11, the start (wide bar, space, wide bar) and the space after it, then the digit -7..-2.
std::optional<Find> CoopStart(const IntgEdgeWindow& e) {
  if (!Framed(e, -12)) return std::nullopt;
  const int32_t q = e.Width(-12, -11);
  const int32_t r = e.Width(-11, -9) + e.Width(-10, -8);
  if (7 * q < 6 * r) return std::nullopt;
  const int32_t bar1 = e.Width(-11, -10), space1 = e.Width(-10, -9), bar2 = e.Width(-9, -8), s = e.Width(-8, -7);
  if (3 * bar2 > 4 * bar1 || 3 * bar1 > 4 * bar2) return std::nullopt;
  if (4 * std::min(bar1, bar2) < 5 * std::max(space1, s)) return std::nullopt;
  if (!CoopDigitFits(e, {-5, -4, -3, -2}, r, kAgainstStart)) return std::nullopt;
  return Find{-7, -2, true};
}

// The digit -11..-6, the stop (space, narrow bar, wide space, wide bar) to -2, then the quiet zone.
std::optional<Find> CoopStop(const IntgEdgeWindow& e) {
  if (!Framed(e, -2)) return std::nullopt;
  const int32_t q = e.Width(-2, -1);
  const int32_t r = e.Width(-5, -3);
  if (6 * r > 4 * q || 5 * r > 4 * e.Width(-4, -2)) return std::nullopt;
  if (!CoopDigitFits(e, {-9, -8, -7, -6}, r, kAgainstStop)) return std::nullopt;
  return Find{-11, -6, false};
}

// ---- China Post 2 of 5 ----

bool WithinTwice(int32_t a, int32_t b) { return std::max(a, b) <= 2 * std::min(a, b); }

// The five elements from first: exactly two wider than threshold / scale.
bool TwoWide(const IntgEdgeWindow& e, int first, int32_t threshold, int32_t scale) {
  int wide = 0;
  for (int i = first; i < first + 5; ++i) {
    if (scale * e.Width(i, i + 1) > threshold) ++wide;
  }
  return wide == 2;
}

// Quiet zone -12..-11, the start (narrow bar, space, narrow bar) and the space after it, then the digit -7..-2.
std::optional<Find> ChinaPostStart(const IntgEdgeWindow& e) {
  if (!Framed(e, -12)) return std::nullopt;
  const int32_t q = e.Width(-12, -11);
  if (6 * (e.Width(-11, -9) + e.Width(-10, -8)) > 4 * q) return std::nullopt;
  const int32_t bar1 = e.Width(-11, -10), space1 = e.Width(-10, -9), bar2 = e.Width(-9, -8), s = e.Width(-8, -7);
  if (!WithinTwice(bar1, bar2) || !WithinTwice(space1, s) || !WithinTwice(bar1 + space1, bar2 + s)) {
    return std::nullopt;
  }
  if (!TwoWide(e, -7, 3 * e.Width(-11, -7), 8)) return std::nullopt;
  return Find{-7, -2, true};
}

// The digit -11..-6, the stop (space, wide bar, space, narrow bar) to -2, then the quiet zone.
std::optional<Find> ChinaPostStop(const IntgEdgeWindow& e) {
  if (!Framed(e, -2)) return std::nullopt;
  const int32_t q = e.Width(-2, -1);
  const int32_t r = e.Width(-4, -2);
  if (6 * r > 2 * q || 5 * r > 4 * e.Width(-5, -3)) return std::nullopt;
  if (!TwoWide(e, -11, 3 * r, 4)) return std::nullopt;
  return Find{-11, -6, false};
}

// ---- The walk ----

using FindTest = std::optional<Find> (*)(const IntgEdgeWindow& e);
using Decoder = void (*)(IntgDecodeContext& ctx, bool fromStart);

void Scan(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, FindTest test, bool mirrored,
          uint8_t modifier, Decoder decode) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) {
    const auto e = mirrored ? IntgEdgeWindow::Mirrored(p, kWindow) : IntgEdgeWindow::Forward(p);
    const auto find = test(e);
    if (!find ||
        !IntgRegisterLinearCandidate(ctx, e.Position(find->first), e.Position(find->last), kLetter, modifier)) {
      return;
    }
    if (IntgEngineSettings()[IntgSetting::RegisterOnly] == 0) decode(ctx, find->fromStart);
  });
}

}  // namespace

void IntgScanX5StartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, CoopStart, false, kCoopModifier, IntgDecodeX5);
}
void IntgScanX5StopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, CoopStop, false, kCoopModifier, IntgDecodeX5);
}
void IntgScanX5StartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, CoopStart, true, kCoopModifier, IntgDecodeX5);
}
void IntgScanX5StopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, CoopStop, true, kCoopModifier, IntgDecodeX5);
}
void IntgScanX9StartForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ChinaPostStart, false, kChinaPostModifier, IntgDecodeX9);
}
void IntgScanX9StopForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ChinaPostStop, false, kChinaPostModifier, IntgDecodeX9);
}
void IntgScanX9StartBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ChinaPostStart, true, kChinaPostModifier, IntgDecodeX9);
}
void IntgScanX9StopBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, ChinaPostStop, true, kChinaPostModifier, IntgDecodeX9);
}

void IntgInstallFiveElement(IntgLinearScanWrappers& wrappers) {
  wrappers.x5 = {IntgScanX5StartForward, IntgScanX5StopForward, IntgScanX5StartBackward, IntgScanX5StopBackward};
  wrappers.x9 = {IntgScanX9StartForward, IntgScanX9StopForward, IntgScanX9StartBackward, IntgScanX9StopBackward};
}

}  // namespace kestro
