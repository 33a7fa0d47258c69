/*
 * Interprets Code 128 values one after another under the code set in force, and writes characters
 * to the message while function characters set the modifier, append and menu flags. Shifts and
 * FNC4 act on what follows them, so the values must come in reading order.
 */
#include "decoders/corvexa/linear/code128/data.h"

#include <utility>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"

namespace kestro {
namespace {

using code128::CodeSet;
using Kind = code128::Meaning::Kind;

// An opening with charactersInB reads that many characters in set B before set C takes over.
struct Opening {
  CodeSet set;
  bool fnc1 = false;
  int charactersInB = 0;
};

// By CvxCode128Start.
constexpr std::array<Opening, 7> kOpenings{{
    {CodeSet::A},
    {CodeSet::B},
    {CodeSet::C},
    {CodeSet::B, true},
    {CodeSet::C, true},
    {CodeSet::C, false, 1},
    {CodeSet::C, false, 2},
}};

// FNC4 once flips the high bit of the next character; twice in a row, of all that follow.
struct Extension {
  bool latched = false;
  bool shifted = false;

  // A shift inside a latched stretch cancels the high bit for one character. After two FNC4, 'a'
  // (0x61) becomes 0xE1; one more FNC4 leaves the next 'a' at 0x61.
  uint8_t Apply(int character) { return character | (latched != std::exchange(shifted, false) ? 0x80 : 0); }
};

void PassOnFunction(CorvexaContext& ctx, int number) {
  if (ctx.menu.On(MenuTag::Code128SendFunctions)) ctx.result.message.Put(kCvxFnc1Byte + number - 1);
}

void CvxCode128Fnc1(CorvexaContext& ctx) {
  const ByteView text = ctx.result.message.Written();
  // FNC1 marks the symbol only at the very start or behind one letter or two digits; elsewhere it
  // is a separator and becomes the substitute character.
  const bool afterApplicationIndicator = (text.size() == 1 && (IsUpper(text[0]) || IsLower(text[0]))) ||
                                         (text.size() == 2 && IsDigit(text[0]) && IsDigit(text[1]));
  if (!text.empty() && !afterApplicationIndicator) {
    ctx.result.message.Put(ctx.menu[MenuTag::Fnc1Substitute]);
    return;
  }
  ctx.result.aim.modifier |= text.empty() ? kCvxFnc1First : kCvxFnc1Second;
  PassOnFunction(ctx, 1);
}

void CvxCode128Fnc2(CorvexaContext& ctx) {
  ctx.result.append = ctx.menu.On(MenuTag::Code128Append) ? CvxAppend::Continued : CvxAppend::None;
  PassOnFunction(ctx, 2);
}

void CvxCode128Fnc3(CorvexaContext& ctx) {
  ctx.result.menuFlag = true;
  PassOnFunction(ctx, 3);
}

void CvxCode128Fnc4(CorvexaContext& ctx, Extension& extension) {
  PassOnFunction(ctx, 4);
  // When function characters are passed on, the receiver gets the FNC4 byte and the text keeps its
  // plain codes.
  if (ctx.menu.On(MenuTag::Code128SendFunctions) || !ctx.menu.On(MenuTag::Code128Option)) return;
  // The first FNC4 sets only the shift; a second one directly after it finds the shift set, flips
  // the latch and clears the shift.
  extension.latched ^= extension.shifted;
  extension.shifted = !extension.shifted;
}

void CvxCode128SegmentBreak(CorvexaContext& ctx) {
  if (ctx.result.message.Empty()) {
    ctx.result.aim.modifier |= kCvxLeadingBreak;
  } else {
    ctx.result.NextSegment();
  }
}

void ApplyFunction(CorvexaContext& ctx, int number, Extension& extension) {
  if (number == 1) CvxCode128Fnc1(ctx);
  if (number == 2) CvxCode128Fnc2(ctx);
  if (number == 3) CvxCode128Fnc3(ctx);
  if (number == 4) CvxCode128Fnc4(ctx, extension);
}

}  // namespace

void CvxCode128Data(CorvexaContext& ctx, std::span<const int> values, CvxCode128Start start) {
  const Opening& opening = kOpenings[static_cast<size_t>(start)];
  if (opening.fnc1) CvxCode128Fnc1(ctx);
  CodeSet latchedSet = opening.set;
  CodeSet shiftedSet = CodeSet::B;
  int shiftedLeft = opening.charactersInB;
  Extension extension;
  bool endsInLatch = false;

  for (const int value : values) {
    // CvxCode128ReadSpan refuses such values among the data, so they can only come from a reader
    // that filled the store itself. Skipping them uses up no shifted character.
    if (value >= code128::kStartA) {
      if (value == code128::kStartA) CvxCode128SegmentBreak(ctx);
      continue;
    }
    const code128::Meaning meaning = code128::MeaningOf(value, shiftedLeft > 0 ? shiftedSet : latchedSet);
    // Counted down before the switch, or a Shift would lose its one character at once.
    shiftedLeft = std::max(shiftedLeft - 1, 0);
    endsInLatch = meaning.kind == Kind::Latch;
    switch (meaning.kind) {
      case Kind::Character:
        ctx.result.message.Put(extension.Apply(meaning.value));
        break;
      case Kind::DigitPair:
        // Both digits are written, so value 7 gives "07".
        ctx.result.message.Put('0' + meaning.value / 10);
        ctx.result.message.Put('0' + meaning.value % 10);
        break;
      case Kind::Function:
        ApplyFunction(ctx, meaning.value, extension);
        break;
      case Kind::Shift:
        shiftedSet = meaning.set;
        shiftedLeft = 1;
        break;
      case Kind::Latch:
        latchedSet = meaning.set;
        break;
    }
  }
  // The linkage flag of ISO/IEC 24723: a 2D component belongs to this symbol.
  if (endsInLatch && (ctx.result.aim.modifier & kCvxFnc1First) != 0 && ctx.menu.On(MenuTag::CompositeOn))
    ctx.result.append = CvxAppend::CompositeLinear;
  // The latched set; a shift still pending does not count.
  ctx.codewords.code128SetAtEnd = latchedSet;
}

}  // namespace kestro
