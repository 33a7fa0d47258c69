// Interleaved 2 of 5 (ISO/IEC 16390), with ITF-14 and the postal check digit.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/two_of_five/digits.h"
#include "decoders/corvexa/linear/two_of_five/two_of_five.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {
namespace {

using enum MenuTag;

// Fourteen digits make seven pairs and 4 + 70 + 3 = 77 elements; dividing by ten gives the seven
// pairs back.
constexpr int kStartElements = 4;
constexpr int kPairElements = 10;
constexpr int kStopElements = 3;

enum class CheckMode { None, Strip, Send, PostalStrip, PostalSend };

// The outermost bars are not looked at: the quiet zones distort them.
bool HasStartAndStop(CvxElements firstPair, int pairs) {
  constexpr unsigned kWideBarNarrowSpace = 0b10;
  const CvxElements lastPair = firstPair.From((pairs - 1) * kPairElements);
  const auto bars = [](CvxElements pair) { return CvxTwoOfFiveThreshold(pair); };
  const auto spaces = [](CvxElements pair) { return CvxTwoOfFiveThreshold(pair.From(1)); };
  // Bars and spaces get separate thresholds, taken from the neighbouring pair, because ink spread
  // widens bars at the cost of spaces. From(-3) skips the first bar of the start, and a count of
  // two leaves out the last bar of the stop.
  return CvxWidePattern(firstPair.From(-3), 3, spaces(firstPair), bars(firstPair)) == 0 &&
         CvxWidePattern(lastPair.From(kPairElements), 2, bars(lastPair), spaces(lastPair)) == kWideBarNarrowSpace;
}

// Writes the digits and notes direction and size.
bool CvxI25Pairs(CorvexaContext& ctx, int pairs, bool reversed) {
  const CvxSpan span = ctx.linear.span;
  const CvxElements firstPair = CvxElements(ctx.line.edges, span, reversed).From(kStartElements);
  if (!HasStartAndStop(firstPair, pairs)) return false;
  ctx.linear.widthPenalty = 0;
  // Entries count along the line, not in reading order, so in a reversed symbol the stop comes
  // first.
  const int firstEntry = span.start + (reversed ? kStopElements : kStartElements);
  if (!CvxCharWidthsAgree(ctx, firstEntry, kPairElements, pairs)) return false;

  // A failed forward attempt may have written some digits already; the reversed one must begin
  // empty.
  ctx.result.Reset();
  CvxWideRatio ratio;
  for (int index = 0; index < pairs; ++index) {
    const CvxElements pair = firstPair.From(index * kPairElements);
    // With wide elements of three modules a pair is 4 * 3 + 6 = 18 wide, and the limit is 4.5
    // modules. An element beyond it is too wide to belong to a digit.
    if (ctx.menu[Security] > 1 && CvxWidestElement(pair, kPairElements) > pair.Width(0, kPairElements) / 4)
      return false;
    if (!CvxTwoOfFiveBars(pair, ratio, ctx.result.message)) return false;
    if (!CvxTwoOfFiveBars(pair.From(1), ratio, ctx.result.message)) return false;
  }
  ctx.linear.reversed = reversed;
  // In hundredths of a module, a pair has four wide and six narrow elements; the guards add one
  // wide and six narrow. Seven pairs at 300 percent give (7 * 1800 + 300) / 100 + 6 = 135.
  ctx.linear.modules = (pairs * (4 * ratio.Percent() + 600) + ratio.Percent()) / 100 + 6;
  return true;
}

// A piece of a symbol can look like a shorter one, so the line must go on well beyond either end.
bool HasQuietZones(const CorvexaContext& ctx) {
  const EdgeList& edges = ctx.line.edges;
  const auto [start, end] = ctx.linear.span;
  // Needs the modules that CvxI25Pairs has just set; they are at least 12, so the division holds.
  // A symbol 405 wide with 135 modules needs more than 30 up to each end of the line, and more
  // than 15 in the element next to it.
  const int tenModules = 10 * edges.Width(start, end - start) / ctx.linear.modules;
  return edges[start] > tenModules && edges.Length() - edges[end] > tenModules &&
         edges.Width(start - 1) > tenModules / 2 && edges.Width(end) > tenModules / 2;
}

// Lets an ITF-14 pass for GS1-128.
bool EmulateGs1(CorvexaContext& ctx) {
  TextWriter& message = ctx.result.message;
  const int emulation = ctx.menu[Gs1Emulation];
  // The range test relies on the order of the emulation settings. A symbol that passes skips the
  // check digit mode and the length limits.
  if (emulation < kCvxGs1AsCode128 || emulation > kCvxGs1IdentifierOnly) return false;
  if (message.Size() != 14 || !EndsWithMod10Check(message.Written())) return false;
  if (emulation != kCvxGs1IdentifierOnly) message.Insert(0, "01");
  CvxLabelRead(ctx.result, CvxLetter::Interleaved2of5, {'C', '1'}, 1);
  return true;
}

// Answers the AIM modifier.
std::optional<uint8_t> ApplyCheckDigit(TextWriter& message, CheckMode mode) {
  if (mode == CheckMode::None) return '0';
  // The order of CheckMode matters: the postal modes come last.
  if (!EndsWithMod10Check(message.Written(), mode >= CheckMode::PostalStrip ? kPostalWeights : kGs1Weights)) {
    return std::nullopt;
  }
  if (mode == CheckMode::Send || mode == CheckMode::PostalSend) return '1';
  CvxDropLast(message, 1);
  return '3';
}

int VoteLevel(const CorvexaContext& ctx) {
  // With one length allowed, a shorter piece of the symbol cannot pass, so one vote is enough.
  // Otherwise short or unchecked messages need more.
  if (ctx.menu[InterleavedMin] == ctx.menu[InterleavedMax]) return 1;
  const bool checked = ctx.menu.On(InterleavedCheck);
  if (ctx.result.Length() < 10) return checked ? 3 : 10;
  return checked ? 1 : 2;
}

}  // namespace

bool CvxDecodeI25(CorvexaContext& ctx) {
  const int pairs = ctx.linear.span.Elements() / kPairElements;
  if (pairs < 1 || !(CvxI25Pairs(ctx, pairs, false) || CvxI25Pairs(ctx, pairs, true))) return false;
  if (!HasQuietZones(ctx)) return false;
  if (EmulateGs1(ctx)) return true;

  const auto modifier = ApplyCheckDigit(ctx.result.message, static_cast<CheckMode>(ctx.menu[InterleavedCheck]));
  // The limits apply to the length left after a check digit has been dropped.
  if (!modifier || !ctx.menu.Allows(ctx.result.Length(), InterleavedMin, InterleavedMax)) return false;
  CvxLabelRead(ctx.result, CvxLetter::Interleaved2of5, {'I', *modifier}, VoteLevel(ctx));
  return true;
}

}  // namespace kestro
