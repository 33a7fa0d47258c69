/*
 * Turns a span of bars and spaces into Code 39 text or one of its variants, and looks for Trioptic
 * symbols at a given edge entry. Both check that the character widths agree, then share one reader
 * that tries the two directions, resets ctx.result and fills its message. Code 39 text becomes a
 * TLC39 number, a Code 32 number or a plain message, in that order of preference. It is labelled
 * before that choice, because the later steps overwrite or extend the label.
 */
#include "decoders/corvexa/linear/code39/code39.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/code39/characters.h"
#include "decoders/symbology/linear/code32.h"
#include "decoders/symbology/linear/code39.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro {
namespace {

using enum MenuTag;
using code39::kCharacterElements;

// Nine elements and the gap to the next character. The last character has no gap, so n characters
// take 10n - 1 elements, and adding 1 before dividing gives n: 49 elements are 5 characters.
constexpr int kPitch = kCharacterElements + 1;

// Bits of the AIM modifier.
constexpr uint8_t kCheckVerified = 1;
// The bits are or-ed into '0', whose low bits are clear: a check that is verified and stripped
// makes '3', and Full ASCII on top of that '7'.
constexpr uint8_t kCheckStripped = 2;
constexpr uint8_t kFullAscii = 4;

// 0 for no character.
uint8_t ReadCharacter(CvxCode39Characters& characters, CvxElements elements) {
  const int value = characters.CvxCode39Char(elements);
  return value == kNoValue ? 0 : code39::kAlphabet[value];
}

struct Framing {
  uint8_t delimiter;
  int wideElementPenalty;
};

// Writes the characters between two equal delimiters into the message, and notes direction and size.
std::optional<Framing> ReadBetweenDelimiters(CorvexaContext& ctx, CvxSpan span, std::string_view delimiters) {
  const int count = (span.Elements() + 1) / kPitch;
  for (const bool reversed : {false, true}) {
    const CvxElements symbol(ctx.line.edges, span, reversed);
    // Reading a character also feeds the width ratio and the penalties, so each direction starts
    // with a fresh object.
    CvxCode39Characters characters(ctx.menu[Security]);
    const uint8_t delimiter = ReadCharacter(characters, symbol);
    if (delimiters.find(static_cast<char>(delimiter)) == delimiters.npos) continue;
    if (ReadCharacter(characters, symbol.From((count - 1) * kPitch)) != delimiter) continue;

    ctx.result.Reset();
    for (int index = 1; index < count - 1; ++index) {
      const uint8_t character = ReadCharacter(characters, symbol.From(index * kPitch));
      // Both delimiters have matched, so the other direction is not tried. The former result is
      // already gone.
      if (character == 0) return std::nullopt;
      ctx.result.message.Put(character);
    }
    ctx.linear.reversed = reversed;
    ctx.linear.modules = characters.Modules(count);
    ctx.linear.widthPenalty += characters.RescuePenalty();
    return Framing{delimiter, characters.WideElementPenalty()};
  }
  return std::nullopt;
}

bool IsTlc39Number(ByteView text) { return text.size() == 6 && std::ranges::all_of(text, IsDigit); }

// The linkage flag of TLC39 is a 'T' behind the stop character. Anything close behind may be one.
bool MayHaveLinkageFlag(const CorvexaContext& ctx) {
  const CvxElements behind(ctx.line.edges, ctx.linear.LastEntry(), ctx.linear.reversed);
  // Negative indices reach back over the stop character. If that is 48 wide, a space under 96
  // counts as close. With no further edge, a flag cannot be ruled out.
  if (!behind.Has(0) || behind[0] < 2 * behind.Width(-kCharacterElements, kCharacterElements)) return true;
  CvxCode39Characters characters(ctx.menu[Security]);
  return behind.Has(kPitch) && ReadCharacter(characters, behind.From(1)) == 'T';
}

void MakeTlc39(CorvexaContext& ctx) {
  constexpr int kVotesWhenAlone = 10;  // time for the stacked component to turn up
  const bool stackedComponentStored = ctx.appended.kind == CvxSetKind::Tlc39 && ctx.appended.Has(1);
  if (stackedComponentStored || MayHaveLinkageFlag(ctx)) {
    ctx.result.append = CvxAppend::Tlc39Linear;
  } else {
    ctx.result.voteLevel = kVotesWhenAlone;
  }
}

bool MakeCode32(MxResult& result) {
  // The message is replaced only once the conversion has worked; on failure MakePlainMessage still
  // needs it whole.
  const auto digits = code32::ToDigits(result.message.Written());
  if (!digits) return false;
  result.message.Clear();
  result.message.Put(*digits);
  result.letter = CvxLetter::Code32;
  result.aim = {'X', '0'};
  return true;
}

bool ApplyCheckCharacter(CorvexaContext& ctx) {
  constexpr int kVerifyAndStrip = 1;
  MxResult& result = ctx.result;
  if (!ctx.menu.On(Code39Check)) return true;
  if (!code39::EndsWithCheck(result.message.Written())) return false;
  result.aim.modifier |= kCheckVerified;
  if (ctx.menu[Code39Check] == kVerifyAndStrip) {
    CvxDropLast(result.message, 1);
    result.aim.modifier |= kCheckStripped;
  }
  return true;
}

bool MakePlainMessage(CorvexaContext& ctx) {
  TextWriter& message = ctx.result.message;
  // This must come before pairs are collapsed, since the check character covers the characters as
  // printed: "+A" counts as two there, but ends up as 'a'.
  if (!ApplyCheckCharacter(ctx)) return false;
  const bool continued = ctx.menu.On(Code39Append) && message.Text().starts_with(' ');
  if (continued) message.Erase(0);
  if (ctx.menu.On(Code39FullAscii)) {
    const size_t length = full_ascii::CollapsePairs(message.Written());
    if (length < message.Size()) ctx.result.aim.modifier |= kFullAscii;
    message.Truncate(length);
  }
  if (continued) {
    ctx.result.append = CvxAppend::Continued;
    return true;
  }
  // The limits apply after stripping and collapsing. The asterisks added below do not count, and
  // continued parts have already left.
  if (!ctx.menu.Allows(ctx.result.Length(), Code39Min, Code39Max)) return false;
  if (ctx.menu.On(Code39SendStartStop)) {
    message.Insert(0, "*");
    message.Put('*');
  }
  return true;
}

}  // namespace

bool CvxDecodeCode39(CorvexaContext& ctx) {
  constexpr int kUnevennessPerVote = 16;
  const CvxSpan span = ctx.linear.span;
  const int count = (span.Elements() + 1) / kPitch;
  if (count < 2) return false;
  // 0 means that the widths disagree. Other values pass but add to the width penalty: 40 adds 40 /
  // 16 = 2.
  const int unevenness = CvxCharWidthsAgree(ctx, span.start, kCharacterElements, count);
  if (unevenness == 0) return false;
  const auto framing = ReadBetweenDelimiters(ctx, span, "*");
  if (!framing) return false;
  ctx.linear.widthPenalty += unevenness / kUnevennessPerVote + framing->wideElementPenalty;

  MxResult& result = ctx.result;
  CvxLabelRead(result, CvxLetter::Code39, {'A', '0'}, result.Length() < 5 && !ctx.menu.On(Code39Check) ? 5 : 1);
  if (ctx.menu.On(Tlc39On) && IsTlc39Number(result.message.Written())) {
    MakeTlc39(ctx);
    return true;
  }
  if ((ctx.menu.On(Code32On) && MakeCode32(result)) || MakePlainMessage(ctx)) return true;
  CvxClearSymbolFlags(ctx);
  return false;
}

void CvxDecodeTrioptic(CorvexaContext& ctx, int entry) {
  constexpr int kCharacters = 8;
  constexpr int kHalf = 3;
  const CvxSpan span{entry - (kCharacters * kPitch - 1), entry};
  // Eight characters take 79 elements, so an even entry gives an odd start, where bars begin:
  // entry 80 gives start 1.
  if (span.start < 1 || !CvxCheckAimWindow(ctx, span)) return;
  if (!CvxCharWidthsAgree(ctx, span.start, kCharacterElements, kCharacters)) return;
  const auto framing = ReadBetweenDelimiters(ctx, span, "*$");
  if (!framing) return;

  const std::span<uint8_t> text = ctx.result.message.Written();
  // Six characters lie between the delimiters, so "456123" becomes "123456".
  if (framing->delimiter == '$') std::ranges::rotate(text, text.begin() + kHalf);  // the halves are printed swapped
  ctx.linear.span = span;
  CvxLabelRead(ctx.result, CvxLetter::Trioptic, {'X', '0'}, 3);
}

}  // namespace kestro
