/*
 * Reads a Codabar symbol from a segment, trying it forwards and then backwards. CharacterWalk
 * classifies the characters one by one, moves on into following segments where the symbol
 * continues, and delivers the text with its start and stop characters. ApplyOptions then checks
 * lengths and the check character and trims the text. It has to come last because its tests rely
 * on both end characters still being there.
 */
#include "decoders/symbology/linear/codabar.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "decoders/fastlinear/line/widths.h"
#include "decoders/fastlinear/symbols/readers.h"

namespace kestro::fld {
namespace {

using enum FldProperty;
using codabar::IsStartStop;
using codabar::kCharacterElements;

// A character and the gap that follows it.
constexpr int kPitch = kCharacterElements + 1;
constexpr uint8_t kJoint = 'D';  // the stop and the start at which two symbols are joined
constexpr uint8_t kNoCharacter = 0;

// The last character has no gap of its own, so n characters take 8n - 1 elements: 4 characters
// have 31, and 31 % 8 = 7.
bool HoldsWholeCharacters(const Segment& segment) { return segment.count % kPitch == kCharacterElements; }

uint8_t ReadCharacter(const Elements& character, const Settings& settings) {
  // No element may take more than two fifths of the character. At a width of 100, an element of 40
  // passes and one of 41 is refused.
  if (settings.TestsElementWidths() &&
      5 * WidestElement(character, kCharacterElements) > 2 * character.Span(0, kCharacterElements)) {
    return kNoCharacter;
  }
  // Bars and spaces get separate thresholds, because ink spread widens the one and narrows the
  // other.
  const WidthRange bars = AlternateRange(character, 4);
  const WidthRange spaces = AlternateRange(character.From(1), 3);
  unsigned pattern = Classify(character, kCharacterElements, {bars.Middle(), spaces.Middle()}).pattern;
  // Three wide bars go with three narrow spaces, which a threshold between them would still split.
  if (std::popcount(pattern & codabar::kBarBits) == 3) {
    // Spaces that differ this much are not all narrow. With a bar middle of 9 the limit is 5, so a
    // spread of 6 is refused.
    if (spaces.Spread() > (bars.Middle() + 1) / 2) return kNoCharacter;
    // The space bits are mere noise here and would miss the entry in the table.
    pattern &= codabar::kBarBits;
  }
  const int value = codabar::kValueByPattern[pattern];
  return value == kNoValue ? kNoCharacter : codabar::kAlphabet[value];
}

// What lies between this segment's quiet zone and the next, if that can be Codabar.
std::optional<Segment> NextSegment(const Segment& segment) {
  // The first element beyond the segment is the quiet zone, so the next segment starts one further
  // on.
  const Elements next = segment.Beyond().From(1);
  const int lastElement = next.Count() - 1;
  // The limit scales with the bars ahead: if the first 17 elements span 320, a space wider than 70
  // ends the segment.
  const int quietWidth = 7 * next.Span(0, std::min(17, lastElement)) / 32;
  Segment found{next, 1};
  while (found.count < lastElement && next.Width(found.count) <= quietWidth) found.count += 2;
  // The count stays odd, so the loop looks at spaces alone. Running past the last element means
  // that no space closes the segment.
  if (found.count > lastElement || !HoldsWholeCharacters(found)) return std::nullopt;
  return found;
}

// Follows the line from one start or stop character to the other. That leads into further segments when a gap between
// characters is as wide as a quiet zone, or when two symbols are joined.
class CharacterWalk {
 public:
  CharacterWalk(const Settings& settings, bool reversed) : settings_(settings), reversed_(reversed) {}

  std::optional<Symbol> From(Segment segment) const {
    const uint8_t first = CharacterOf(segment, 0);
    if (!IsStartStop(first)) return std::nullopt;
    Symbol symbol{.letter = FldCodeLetter::Codabar, .aimCode = 'F', .extent = ExtentOf(segment)};
    Text& text = symbol.text;
    text.Push(first);

    // The first character is already in the text, so the first round skips it.
    for (int skipped = 1; AppendCharacters(segment, skipped, text);) {
      const bool stopped = IsStartStop(text.back());
      const auto next = NextSegment(segment);
      // A stop character ends the symbol unless the next segment is joined to it.
      if (stopped && !(next && Joins(text.back(), *next))) return InReadingOrder(symbol, segment);
      if (!next) break;
      if (stopped) {
        // Drops the stop at the joint, and the start that follows is skipped below. A12D and D34B
        // thus become A1234B. After a mere wide gap nothing is skipped, since the next segment
        // begins with data.
        text.Pop();
        symbol.aimModifier = '1';
      }
      skipped = stopped ? 1 : 0;
      segment = *next;
    }
    return std::nullopt;
  }

 private:
  uint8_t CharacterOf(const Segment& segment, int index) const {
    const Segment character{segment.elements.From(index * kPitch), kCharacterElements};
    // The walk goes from left to right in either case, so for a reversed symbol the elements
    // within each character are turned round, and InReadingOrder turns the text.
    return ReadCharacter(reversed_ ? character.Reversed().elements : character.elements, settings_);
  }

  // Only the last may be a start or stop character.
  bool AppendCharacters(const Segment& segment, int skipped, Text& text) const {
    const int last = segment.count / kPitch;
    for (int i = skipped; i <= last; ++i) {
      const uint8_t character = CharacterOf(segment, i);
      if (character == kNoCharacter || (IsStartStop(character) && i < last) || !text.Push(character)) return false;
    }
    // Fails when nothing was appended. Otherwise a segment with a single start character would
    // count as its own stop.
    return skipped <= last;
  }

  bool Joins(uint8_t stop, const Segment& next) const {
    return settings_.IsOn(CodabarConcatenation) && stop == kJoint && CharacterOf(next, 0) == kJoint;
  }

  Symbol InReadingOrder(Symbol symbol, const Segment& lastSegment) const {
    // The symbol may have ended in a later segment than the one it began in.
    symbol.extent.last = ExtentOf(lastSegment).last;
    if (reversed_) {
      std::ranges::reverse(symbol.text);
      std::swap(symbol.extent.first, symbol.extent.last);
    }
    return symbol;
  }

  // Held by reference, so the settings must outlive the walk.
  const Settings& settings_;
  bool reversed_;
};

bool ApplyOptions(Symbol& symbol, const Settings& settings) {
  Text& text = symbol.text;
  const int length = text.Count();
  // The limits count neither start nor stop. The walk delivers at least these two, so the
  // difference is not negative.
  if (!settings.AllowsLength(length - 2, CodabarMinLength, CodabarMaxLength)) return false;
  // A joint character left at either end means that the other half of a joined pair was not read.
  if (settings.IsOn(CodabarConcatenation) && (text.front() == kJoint || text.back() == kJoint)) return false;

  symbol.moduleCount = 11 * length - 1;
  // Short symbols need more agreeing reads. A valid check character lowers the number again below.
  symbol.requiredReads = length < 5 ? 4 : 2;
  if (const uint32_t check = settings[CodabarCheck]; check != 0) {
    const bool strips = check == kVerifyAndStrip;
    // With start and stop alone there is no check character to strip, and Erase would remove the
    // start.
    if (!codabar::HasValidCheck(text) || (strips && length < 3)) return false;
    // The check character stands just before the stop: index 4 in A1234B.
    if (strips) text.Erase(length - 2);
    symbol.aimModifier = strips ? '4' : '2';
    symbol.requiredReads = length < 3 ? 2 : 1;
  }
  if (!settings.IsOn(CodabarSendStartStop)) {
    text.Pop();
    text.Erase(0);
  }
  return true;
}

}  // namespace

std::optional<Symbol> ReadCodabar(const Segment& segment, const Settings& settings) {
  if (!HoldsWholeCharacters(segment) || !settings.IsOn(CodabarEnable)) return std::nullopt;
  // Half the mean width of a character with its gap. For 31 elements that are 400 wide, this is
  // 400 / 8 = 50, and the quiet zones on both sides must be wider.
  const int halfCharacter = segment.Width() / (2 * (segment.count + 1) / kPitch);
  if (std::min(segment.Beyond().LengthAhead(), segment.Reversed().Beyond().LengthAhead()) <= halfCharacter) {
    return std::nullopt;
  }
  for (const bool reversed : {false, true}) {
    auto symbol = CharacterWalk(settings, reversed).From(segment);
    if (symbol && ApplyOptions(*symbol, settings)) return symbol;
  }
  return std::nullopt;
}

}  // namespace kestro::fld
