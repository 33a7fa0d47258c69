/*
 * Decodes Code 128 symbols and the variants built on them. A segment of fitting size is read in
 * either direction: ReadValues turns it into symbol values and verifies start, stop and check,
 * WriteText interprets these as text, and ReadForwards decides from text and settings what kind of
 * symbol it is. The bar widths are judged across the symbol, so one CharacterReader serves all its
 * characters.
 */
#include "decoders/symbology/linear/code128.h"

#include <algorithm>
#include <climits>

#include "decoders/fastlinear/line/widths.h"
#include "decoders/fastlinear/symbols/readers.h"

namespace kestro::fld {
namespace {

using code128::kCharacterElements;
using code128::kCharacterModules;

constexpr EdgeDistanceTable kValues(code128::kPatterns);

// Reads the characters of one symbol. Edge distances say nothing about the bars themselves, so a character is refused
// when its bars are both far from nominal and unlike those of the others.
class CharacterReader {
 public:
  int Read(const Elements& character) {
    const int value = kValues.ValueOf(character);
    if (value == kNoValue) return kNoValue;
    const int width = character.Span(0, kCharacterElements);
    // How much wider the bars are than their nominal share. With a width of 110 and 6 of 11
    // modules in bars, 60 is nominal, so bars that add up to 70 give 10.
    const int spread = AlternateSum(character, 3) - width * BarModules(code128::kPatterns[value]) / kCharacterModules;
    leastSpread_ = std::min(leastSpread_, spread);
    mostSpread_ = std::max(mostSpread_, spread);
    // Both conditions must hold for a refusal. At a width of 110 the limits are 13 and 22, so a
    // print whose bars are all 25 too wide passes, while a symbol that mixes 0 and 25 does not.
    // The first character is not refused here, since it sets both extremes.
    const bool uneven = mostSpread_ - leastSpread_ > width / 8;
    const bool large = mostSpread_ > width / 5 || leastSpread_ < -width / 5;
    return uneven && large ? kNoValue : value;
  }

 private:
  // The first character replaces both start values before they are subtracted, so the difference
  // cannot overflow.
  int leastSpread_ = INT_MAX;
  int mostSpread_ = INT_MIN;
};

// The start character and the data characters of a symbol whose check character is right.
std::optional<Values> ReadValues(const Segment& segment) {
  // The stop has one bar more than the other characters, which the division drops: 25 elements are
  // 4 characters.
  const int characters = segment.count / kCharacterElements;
  const auto character = [&](int index) { return segment.elements.From(index * kCharacterElements); };
  CharacterReader reader;
  const int start = reader.Read(character(0));
  // Both ends are read before the data, so most unsuitable segments are dropped early. The stop is
  // read twice, since the backward reading takes in the final bar that the forward one leaves out.
  if (!code128::IsStart(start) || reader.Read(segment.Reversed().elements) != code128::kReversedStop ||
      reader.Read(character(characters - 1)) != code128::kStop ||
      !CharacterWidthsAgree(segment.elements, characters, kCharacterElements)) {
    return std::nullopt;
  }

  Values values;
  values.Push(start);
  for (int i = 1; i < characters - 1; ++i) {
    const int value = reader.Read(character(i));
    // Start and stop values are refused inside the symbol, as is a symbol too long for the list.
    if (value == kNoValue || value >= code128::kStartA || !values.Push(value)) return std::nullopt;
  }
  const int check = values.back();
  // The check value is computed over the start and the data, so the check character has to be out
  // of the list first.
  values.Pop();
  if (check != code128::CheckValue(values)) return std::nullopt;
  return values;
}

void WriteText(const Values& values, Text& text) {
  using Kind = code128::Meaning::Kind;
  code128::Interpreter interpreter(code128::SetOfStart(values[0]));
  // The start value has already chosen the code set. Values that merely switch sets match none of
  // the kinds below and write nothing.
  for (const int value : std::span(values).subspan(1)) {
    const code128::Meaning meaning = interpreter.Next(value);
    if (meaning.kind == Kind::Character) text.Push(meaning.value);
    // Function numbers begin at 1, so FNC1 maps to kFldFnc1 itself.
    if (meaning.kind == Kind::Function) text.Push(kFldFnc1 + meaning.value - 1);
    if (meaning.kind == Kind::DigitPair) {
      // A pair always gives two digits, so 5 becomes 05.
      text.Push('0' + meaning.value / 10);
      text.Push('0' + meaning.value % 10);
    }
  }
}

bool IsIsbt(const Text& text) { return text.size() > 3 && (text[0] == '=' || text[0] == '&'); }

// A GS1-128 symbol, which begins with FNC1, has limits of its own.
bool AllowsLength(const Text& text, const Settings& settings) {
  using enum FldProperty;
  // The leading FNC1 counts towards the length.
  if (!text.empty() && text[0] == kFldFnc1) return settings.AllowsLength(text.size(), Gs1128MinLength, Gs1128MaxLength);
  return settings.AllowsLength(text.size(), Code128MinLength, Code128MaxLength);
}

std::optional<Symbol> ReadForwards(const Segment& segment, const Settings& settings) {
  using enum FldProperty;
  const auto values = ReadValues(segment);
  if (!values) return std::nullopt;

  // Every character has 11 modules and the final bar adds 2, so 25 elements give 4 * 11 + 2 = 46.
  Symbol symbol{.letter = FldCodeLetter::Code128,
                .aimCode = 'C',
                .extent = ExtentOf(segment),
                .moduleCount = segment.count / kCharacterElements * kCharacterModules + 2};
  WriteText(*values, symbol.text);
  symbol.requiredReads = symbol.text.size() < 3 ? 2 : 1;

  // The order of the cases matters. A Codablock F row or a withheld ISBT text is accepted before
  // Code128Enable and the length limits are looked at, so neither applies to it.
  if (settings.IsOn(CodablockFRows) && code128::IsCodablockRow(*values)) {
    // The number of values, start included, travels as one extra character at the end: 12 values
    // append an M.
    symbol.text.Push('A' + values->Count());
    symbol.letter = FldCodeLetter::CodablockRow;
    symbol.aimCode = 'O';
    symbol.aimModifier = '4';
    symbol.withheld = Withheld::StackedRow;
  } else if (settings.IsOn(Code128WithholdIsbt) && IsIsbt(symbol.text)) {
    symbol.withheld = Withheld::Appended;
  } else if (!settings.IsOn(Code128Enable) || !AllowsLength(symbol.text, settings)) {
    return std::nullopt;
  }
  return symbol;
}

}  // namespace

std::optional<Symbol> ReadCode128(const Segment& segment, const Settings& settings) {
  constexpr int kMinCharacters = 3;
  // Start, check and stop are the least that ReadValues can take apart, which makes 19 elements.
  if (segment.count % kCharacterElements != 1 || segment.count / kCharacterElements < kMinCharacters) {
    return std::nullopt;
  }
  return ReadEitherWay(segment, [&](const Segment& oriented) { return ReadForwards(oriented, settings); });
}

}  // namespace kestro::fld
