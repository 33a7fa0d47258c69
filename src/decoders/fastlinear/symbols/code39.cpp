/*
 * Reads Code 39 symbols and the formats that share its characters. ReadCharacters yields the
 * printed text, ReadForwards sorts out TLC39, Codablock A and Code 32 by settings and content, and
 * FinishText applies the remaining options. The order of these steps counts, because the special
 * formats and the check character are judged on the printed characters, before any pair is
 * collapsed or a character removed.
 */
#include "decoders/symbology/linear/code39.h"

#include <algorithm>

#include "decoders/fastlinear/symbols/code39_character.h"
#include "decoders/fastlinear/symbols/readers.h"
#include "decoders/symbology/linear/code32.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro::fld {
namespace {

using enum FldProperty;
using code39::kCharacterElements;

constexpr int kPitch = kCharacterElements + 1;

// The characters between start and stop, as they are printed.
std::optional<Symbol> ReadCharacters(const Segment& segment, const Settings& settings) {
  // The last character has no gap after it, hence the 1: 29 elements are 3 characters.
  const int count = (segment.count + 1) / kPitch;
  Symbol symbol{.letter = FldCodeLetter::Code39, .aimCode = 'A', .extent = ExtentOf(segment)};
  int ratioSum = 0;
  for (int i = 0; i < count; ++i) {
    const auto character = ReadCode39Character(segment.elements.From(i * kPitch), settings.MakesFullEffort());
    const bool atEnd = i == 0 || i == count - 1;
    // The start/stop character must stand at both ends and nowhere between them.
    if (!character || (character->value == code39::kStartStop) != atEnd) return std::nullopt;
    if (!atEnd) symbol.text.Push(code39::kAlphabet[character->value]);
    ratioSum += character->ratio;
  }
  if (!CharacterWidthsAgree(segment.elements, count, kCharacterElements)) return std::nullopt;

  // The mean ratio of wide to narrow in hundredths, rounded to the nearest.
  const int ratio = (ratioSum + count / 2) / count;
  // A character has 3 wide and 6 narrow elements and a narrow gap. At a ratio of 250 that is 14.5
  // modules, so 4 characters make 58, less the gap after the last.
  symbol.moduleCount = count * (3 * ratio + 700) / 100 - 1;
  // A short text without a check character is easily misread, so it takes 5 reads.
  symbol.requiredReads = symbol.text.size() < 5 && !settings.IsOn(Code39Check) ? 5 : 1;
  return symbol;
}

// A TLC39 symbol announces its 2D part with a lone 'T' beyond the quiet zone.
bool SeemsLinked(const Segment& segment, const Settings& settings) {
  const Elements beyond = segment.Beyond();
  if (beyond.Count() <= 1) return false;
  // A gap narrower than two characters is taken as a link without looking for the flag.
  if (beyond.Width(0) < 2 * segment.elements.Span(0, kCharacterElements)) return true;
  const auto flag = ReadCode39Character(beyond.From(1), settings.MakesFullEffort());
  return flag && code39::kAlphabet[flag->value] == 'T';
}

bool ConvertToCode32(Symbol& symbol) {
  // The symbol stays unchanged when the text is no Code 32, so the caller can go on with it as
  // Code 39.
  const auto digits = code32::ToDigits(symbol.text);
  if (!digits) return false;
  symbol.text.Assign(*digits);
  symbol.letter = FldCodeLetter::Code32;
  symbol.aimCode = 'X';
  return true;
}

bool VerifyCheck(Symbol& symbol, uint32_t mode) {
  if (mode == 0) return true;
  if (!code39::EndsWithCheck(symbol.text)) return false;
  // The modifier adds up: 1 for a verified check character, 2 more when it is stripped, and 4 in
  // FinishText for full ASCII.
  symbol.aimModifier += 1;
  if (mode == kVerifyAndStrip) {
    symbol.text.Pop();
    symbol.aimModifier += 2;
  }
  return true;
}

bool FinishText(Symbol& symbol, const Settings& settings) {
  Text& text = symbol.text;
  // The leading space marks a text to be joined with others, and is not part of the data.
  if (settings.IsOn(Code39Append) && AsText(text).starts_with(' ')) {
    text.Erase(0);
    symbol.withheld = Withheld::Appended;
  }
  if (settings.IsOn(Code39FullAscii)) {
    // Pairs are collapsed in place, so the text is cut to the new length afterwards. A shorter
    // text shows that there was at least one pair.
    const size_t length = full_ascii::CollapsePairs(text);
    if (length < text.size()) symbol.aimModifier += 4;
    text.Resize(length);
  }
  // Withheld parts skip the length limits and get no asterisks.
  if (symbol.withheld != Withheld::No) return true;
  if (!settings.AllowsLength(text.size(), Code39MinLength, Code39MaxLength)) return false;
  if (settings.IsOn(Code39SendStartStop)) {
    // Added after the length test, so the asterisks do not count.
    text.Insert(0, AsBytes("*"));
    text.Push('*');
  }
  return true;
}

std::optional<Symbol> ReadForwards(const Segment& segment, const Settings& settings) {
  auto symbol = ReadCharacters(segment, settings);
  // The comparison of front and back below needs at least one character.
  if (!symbol || symbol->text.empty()) return std::nullopt;
  const Text& text = symbol->text;

  // Six digits may be the linear part of a TLC39 symbol, so they are tried neither as Code 32 nor
  // for a check character.
  if (settings.IsOn(Tlc39Enable) && text.size() == 6 && std::ranges::all_of(text, IsDigit)) {
    if (SeemsLinked(segment, settings)) {
      symbol->withheld = Withheld::Tlc39;
    } else {
      symbol->requiredReads = 10;  // so that the flag is not overlooked
    }
  } else {
    if (settings.IsOn(CodablockARows) && text.front() == text.back()) symbol->withheld = Withheld::StackedRow;
    // A converted symbol is complete, so the check, length and asterisk options do not apply to
    // it.
    if (settings.IsOn(Code32Enable) && ConvertToCode32(*symbol)) return symbol;
    if (!VerifyCheck(*symbol, settings[Code39Check])) return std::nullopt;
  }
  return FinishText(*symbol, settings) ? symbol : std::nullopt;
}

}  // namespace

std::optional<Symbol> ReadCode39(const Segment& segment, const Settings& settings) {
  // Whole characters leave a remainder of 9, which also rules out a count of 0.
  if (segment.count % kPitch != kCharacterElements || !settings.IsOn(Code39Enable)) return std::nullopt;
  return ReadEitherWay(segment, [&](const Segment& oriented) { return ReadForwards(oriented, settings); });
}

}  // namespace kestro::fld
