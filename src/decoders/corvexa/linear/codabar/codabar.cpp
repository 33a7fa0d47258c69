/*
 * Reads one Codabar symbol, or several joined ones, from the span in ctx.linear. The walk takes
 * characters in the order of the line and moves on to a further span where a symbol continues or
 * joins its neighbour; a symbol that lies backwards is turned round afterwards. Length, free
 * joints and the check character are tested while start and stop are still in the message, and
 * those two come off last.
 */
#include "decoders/corvexa/linear/codabar/codabar.h"

#include <bit>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/two_widths.h"
#include "decoders/symbology/linear/codabar.h"

namespace kestro {
namespace {

using enum MenuTag;
using codabar::IsStartStop;
using codabar::kCharacterElements;

// Seven elements and the gap behind them, so n characters take 8n - 1 elements.
constexpr int kPitch = kCharacterElements + 1;
constexpr uint8_t kNoCharacter = 0;
constexpr uint8_t kJoint = 'D';  // the stop and start at which two symbols join

// Cast from the menu value, so the order has to follow the setting.
enum class Concatenation { Off, Allowed, Required };

// The character between an entry and the seventh after it.
uint8_t CvxCodabarChar(const CorvexaContext& ctx, int entry, bool reversed) {
  const CvxElements character(ctx.line.edges, CvxSpan{entry, entry + kCharacterElements}, reversed);
  const int width = character.Width(0, kCharacterElements);
  // Above level 1 an element may take at most two fifths of its character: 40 of 100 passes, 41
  // does not.
  if (ctx.menu[Security] > 1 && 5 * CvxWidestElement(character, kCharacterElements) > 2 * width) return kNoCharacter;

  const CvxWidthSplit bars = CvxSplitNarrowWide(character, 4);
  const CvxWidthSplit spaces = CvxSplitNarrowWide(character.From(1), 3);
  unsigned pattern = CvxWidePattern(character, kCharacterElements, bars.threshold, spaces.threshold);
  if (std::popcount(pattern & codabar::kBarBits) > 1) {
    if (spaces.spread > (bars.threshold + 1) / 2) return kNoCharacter;
    pattern &= codabar::kBarBits;  // all spaces are narrow, so their split means nothing
  }
  const int value = codabar::kValueByPattern[pattern];
  return value == kNoValue ? kNoCharacter : codabar::kAlphabet[value];
}

// The next stretch of whole characters between two wide spaces, behind the entry.
std::optional<CvxSpan> CvxCodabarNextSpan(const EdgeList& edges, int behind) {
  constexpr int kWindow = 17;
  std::optional<int> start;
  // Steps of two keep to one colour, so a stretch can only start on the colour that follows the
  // entry.
  for (int end = behind + 1 + kWindow; end < edges.Count(); end += 2) {
    // If 17 elements measure 320, a space must exceed 70 to bound the stretch.
    const int quiet = 7 * edges.Width(end - kWindow, kWindow) / 32;
    if (edges.Width(end - kWindow - 1) > quiet) start = end - kWindow;
    // The end of the line serves as a quiet zone too.
    const bool ends = end + 2 >= edges.Count() || edges.Width(end) > quiet;
    // From a start at 24, ends at 41, 43 and 45 leave remainders of 1, 3 and 5; 47 leaves 7, which
    // is three whole characters.
    if (start && ends && (end - *start) % kPitch == kCharacterElements) return CvxSpan{*start, end};
  }
  return std::nullopt;
}

// The room runs from the outer edges to the ends of the line: five characters over 500 units need
// more than 50 on either side.
bool HasRoomAtBothEnds(const EdgeList& edges, CvxSpan span) {
  const int characters = (span.Elements() + 1) / kPitch;
  const int halfCharacter = edges.Width(span.start, span.Elements()) / (2 * characters);
  return edges[span.start] > halfCharacter && edges.Length() - edges[span.end] > halfCharacter;
}

// Writes the characters in the order of the line, across a gap that passed for a quiet zone and on into a
// concatenated symbol.
class LineWalk {
 public:
  LineWalk(CorvexaContext& ctx, bool reversed) : ctx_(ctx), reversed_(reversed), span_(ctx.linear.span) {}

  // From the character behind the first one.
  bool ReadToStop() {
    for (entry_ = span_.start + kPitch;;) {
      const uint8_t character = CvxCodabarChar(ctx_, entry_, reversed_);
      const bool endsSpan = entry_ + kCharacterElements == span_.end;
      // A start or stop character may only stand at the end of a span.
      if (character == kNoCharacter || (IsStartStop(character) && !endsSpan)) return false;
      // Neither joint is written, so A12D beside D34B gives A1234B. With no partner to enter, the
      // D is written as an ordinary stop.
      if (character == kJoint && EnterNextSymbol()) continue;
      ctx_.result.message.Put(character);
      if (IsStartStop(character)) return true;
      entry_ += kPitch;
      if (endsSpan && !EnterRestOfSymbol()) return false;
    }
  }

  int End() const { return span_.end; }
  bool Concatenated() const { return concatenated_; }

 private:
  bool EnterNextSymbol() {
    if (!ctx_.menu.On(CodabarConcatenate)) return false;
    const auto next = CvxCodabarNextSpan(ctx_.line.edges, span_.end);
    if (!next || CvxCodabarChar(ctx_, next->start, reversed_) != kJoint) return false;
    span_ = *next;
    entry_ = next->start + kPitch;
    return concatenated_ = true;
  }

  // It must follow at once, or characters would be lost.
  bool EnterRestOfSymbol() {
    const auto next = CvxCodabarNextSpan(ctx_.line.edges, span_.end);
    if (!next || next->start != entry_) return false;
    span_ = *next;
    return true;
  }

  CorvexaContext& ctx_;
  bool reversed_;
  CvxSpan span_;
  int entry_ = 0;
  bool concatenated_ = false;
};

// Writes the message with start and stop, notes direction and extent, and answers the AIM modifier.
std::optional<uint8_t> ReadCharacters(CorvexaContext& ctx) {
  const int start = ctx.linear.span.start;
  // If the first character is no start or stop when read forwards, the symbol may lie backwards;
  // the second read has to confirm it.
  const bool reversed = !IsStartStop(CvxCodabarChar(ctx, start, false));
  const uint8_t first = CvxCodabarChar(ctx, start, reversed);
  if (!IsStartStop(first)) return std::nullopt;
  ctx.result.Reset();
  ctx.result.message.Put(first);
  LineWalk walk(ctx, reversed);
  if (!walk.ReadToStop()) return std::nullopt;

  if (reversed) CvxReverseMessage(ctx.result.message);
  ctx.linear.reversed = reversed;
  // The walk may have left the first span, and the aim window is tested against the whole extent.
  ctx.linear.span.end = walk.End();
  // Eleven modules a character with its gap, less the gap after the last: 39 elements are 5
  // characters, so 54.
  ctx.linear.modules = 11 * ((ctx.linear.span.Elements() + 1) / kPitch) - 1;
  return walk.Concatenated() ? '1' : '0';
}

bool ApplyCheckCharacter(CorvexaContext& ctx) {
  constexpr int kVerifyAndStrip = 1;
  MxResult& result = ctx.result;
  if (!ctx.menu.On(CodabarCheck)) return true;
  if (result.Length() < 3 || !codabar::HasValidCheck(result.message.Written())) return false;
  const bool strip = ctx.menu[CodabarCheck] == kVerifyAndStrip;
  // The check character stands just before the stop.
  if (strip) result.message.Erase(result.message.Size() - 2);
  result.aim.modifier = strip ? '4' : '2';
  // A valid check lowers the number of further reads asked for, unless stripping leaves only start
  // and stop.
  result.voteLevel = result.Length() < 3 ? 2 : 1;
  return true;
}

// A symbol with a free joint may be one half of a pair.
bool AwaitPartner(CorvexaContext& ctx) {
  const ByteView text = ctx.result.message.Written();
  if (text.front() != kJoint && text.back() != kJoint) return true;
  const auto concatenation = static_cast<Concatenation>(ctx.menu[CodabarConcatenate]);
  // Holds the lone half back, so that a line crossing both symbols can still deliver the pair.
  if (concatenation == Concatenation::Allowed) ctx.result.minimumAgeMs = ctx.menu[ConcatenationMs];
  return concatenation != Concatenation::Required;
}

}  // namespace

bool CvxDecodeCodabar(CorvexaContext& ctx) {
  if (!ctx.menu.On(CodabarOn) || ctx.linear.span.Elements() < kPitch + kCharacterElements) return false;
  if (!HasRoomAtBothEnds(ctx.line.edges, ctx.linear.span)) return false;
  MxResult& result = ctx.result;
  const auto modifier = ReadCharacters(ctx);
  // Start and stop do not count towards the limits, but a check character does, as it is still
  // there.
  if (!modifier || !ctx.menu.Allows(result.Length() - 2, CodabarMin, CodabarMax)) return false;

  CvxLabelRead(result, CvxLetter::Codabar, {'F', *modifier}, result.Length() < 5 ? 4 : 2);
  // These come after the labelling because the check replaces its modifier and vote level. A later
  // refusal must also undo the holding back that AwaitPartner may have set.
  if (!AwaitPartner(ctx) || !ApplyCheckCharacter(ctx) || !CvxCheckAimWindow(ctx, ctx.linear.span)) {
    CvxClearSymbolFlags(ctx);
    return false;
  }
  if (!ctx.menu.On(CodabarSendStartStop)) {
    CvxDropLast(result.message, 1);
    result.message.Erase(0);
  }
  return true;
}

}  // namespace kestro
